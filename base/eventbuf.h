// Event buffer: a ring of timestamped entries (a format string with four
// int32 arguments, or an owned text) with a text dump. The global buffer is
// created only by the module initialiser "global_eventbuf_initialized",
// whose size setting is 0; nothing in this library adds entries.
#ifndef BASE_EVENTBUF_H_
#define BASE_EVENTBUF_H_

#include <cstdint>
#include <string>

#include "absl/synchronization/mutex.h"

class EventBuffer {
 public:
  struct Entry {
    int64_t time;         // cycle clock; 0 with a null text: empty entry
    const char* text;     // format string, or owned text
    bool owned;           // text is owned (freed with the entry)
    int32_t args[4];
  };

  explicit EventBuffer(int32_t count);
  ~EventBuffer();
  EventBuffer(const EventBuffer&) = delete;
  EventBuffer& operator=(const EventBuffer&) = delete;

  // Empties every entry and restarts the clock.
  void Clear();

  // Appends "Cycles/Sec: <rate>\n", then one line per non-empty entry among
  // the last n ("E <cycles since start> <text>\n"), newest or oldest first.
  void Dump(std::string* out, int32_t n, bool newest_first);

  // Stores an entry at the next index (for tests and future writers).
  void AddForTesting(int64_t time, const char* format, int32_t a0, int32_t a1, int32_t a2,
                     int32_t a3);
  int64_t start_time() const { return start_time_; }

 private:
  void EmptyEntry(Entry* entry);

  Entry* entries_;
  int32_t count_;
  int32_t next_ = 0;
  absl::Mutex* mutex_;
  int64_t start_time_ = 0;
};

// Replaces the global event buffer by a new one of count entries.
void CreateGlobalEventBuffer(int32_t count);

// Dump of every entry of the global buffer, newest first, or
// "(no event buffer)".
std::string GlobalEventBufferText();

// Logs the global buffer's dump when one exists (a process callback).
void DumpGlobalEventBuffer();

#endif  // BASE_EVENTBUF_H_
