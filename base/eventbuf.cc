/*
 * Keeps a fixed ring of timestamped entries behind a per-buffer mutex and renders them as text,
 * and manages one optional process-wide buffer guarded by its own mutex. Entries go in at next_,
 * which wraps modulo the count, so new entries overwrite the oldest; Dump walks the ring relative
 * to next_. CreateGlobalEventBuffer makes or replaces the process-wide buffer. The module
 * initialiser calls it only for a positive size, and the size here is 0, but it also registers
 * DumpGlobalEventBuffer as a process callback. Every read or replacement of global_buffer happens
 * under global_buffer_mutex.
 */
#include "base/eventbuf.h"

#include <cstdlib>
#include <cstring>

#include "absl/base/const_init.h"
#include "base/abseil_internal.h"
#include "base/logging.h"
#include "base/harbecinit.h"
#include "base/process_state.h"
#include "base/timer.h"

namespace {

// Size of the global buffer made by the module initialiser; 0 here.
int32_t global_eventbuf_size = 0;

// Constant-initialised, so it can be used from the module initialiser and from process callbacks.
ABSL_CONST_INIT absl::Mutex global_buffer_mutex(absl::kConstInit);
EventBuffer* global_buffer = nullptr;

// With the size at 0 no buffer is made here; the dump callback is registered anyway and does
// nothing until a buffer exists.
void GlobalEventBufferInit() {
  if (global_eventbuf_size > 0) CreateGlobalEventBuffer(global_eventbuf_size);
  RegisterProcessCallback(DumpGlobalEventBuffer, 0, 0);
}

base::ModuleInitializer global_eventbuf_initializer("module", "global_eventbuf_initialized",
                                                     GlobalEventBufferInit);

}  // namespace

// Entries are value-initialised (zero time, null text) before Clear runs; Clear locks mutex_, so
// mutex_ must be set before that call.
EventBuffer::EventBuffer(int32_t count)
    : entries_(new Entry[count]()), count_(count), mutex_(new absl::Mutex) {
  Clear();
}

EventBuffer::~EventBuffer() {
  // Owned texts are freed before the array itself is deleted.
  for (int32_t i = 0; i < count_; ++i) EmptyEntry(&entries_[i]);
  delete[] entries_;
  delete mutex_;
}

void EventBuffer::EmptyEntry(Entry* entry) {
  // Owned text is released with free, so it must come from a malloc-family allocation; afterwards
  // the entry is in the empty form that Dump skips.
  if (entry->owned) free(const_cast<char*>(entry->text));
  *entry = Entry{0, nullptr, false, {0, 0, 0, 0}};
}

void EventBuffer::Clear() {
  absl::MutexLock lock(mutex_);
  next_ = 0;
  for (int32_t i = 0; i < count_; ++i) EmptyEntry(&entries_[i]);
  // Restarting start_time_ makes later dumps print cycles counted from this Clear.
  start_time_ = base::abseil::CycleClock::Now();
}

void EventBuffer::AddForTesting(int64_t time, const char* format, int32_t a0, int32_t a1,
                                int32_t a2, int32_t a3) {
  absl::MutexLock lock(mutex_);
  // A zero-count buffer has no slot, and next_ % 0 would be undefined, so adds are dropped.
  if (count_ <= 0) return;
  EmptyEntry(&entries_[next_]);
  entries_[next_] = Entry{time, format, false, {a0, a1, a2, a3}};
  // Wrapping reuses the oldest slot once every slot is full: with count 3 the fourth add goes to
  // slot 0 and leaves next_ at 1.
  next_ = (next_ + 1) % count_;
}

void EventBuffer::Dump(std::string* out, int32_t n, bool newest_first) {
  absl::MutexLock lock(mutex_);
  // Read once per process on the first Dump and reused by every buffer after that.
  static const int32_t cycles_per_usec = GetCycleClockRates().cycles_per_usec;
  StringAppendF(out, "Cycles/Sec: %lld\n", static_cast<long long>(cycles_per_usec) * 1000000);
  if (count_ <= 0) return;
  // n is clamped to count_; an n of 0 or less prints only the rate line.
  const int32_t shown = n < count_ ? n : count_;
  for (int32_t k = 0; k < shown; ++k) {
    // Newest first steps back from next_ - 1; oldest first starts shown slots before next_. Adding
    // count_ keeps the operand non-negative, because shown and k never exceed count_.
    const int32_t index = newest_first ? (count_ + next_ - 1 - k) % count_
                                       : (count_ + next_ - shown + k) % count_;
    const Entry& entry = entries_[index];
    // Slots that were never written or were cleared are skipped; an entry with time 0 and a null
    // text is never printed.
    if (entry.time == 0 && entry.text == nullptr) continue;
    StringAppendF(out, "E %lld ", static_cast<long long>(entry.time - start_time_));
    if (entry.owned) {
      out->append(entry.text);
    } else if (entry.text != nullptr) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
      // The stored text is the printf format and always receives all four int arguments; a format
      // that uses fewer ignores the rest.
      StringAppendF(out, entry.text, entry.args[0], entry.args[1], entry.args[2],
                    entry.args[3]);
#pragma GCC diagnostic pop
    }
    out->append("\n");
  }
}

void CreateGlobalEventBuffer(int32_t count) {
  absl::MutexLock lock(&global_buffer_mutex);
  // The old buffer is deleted under the mutex before the new one is made, so no dump, which also
  // takes this mutex, can see a deleted buffer.
  delete global_buffer;
  global_buffer = nullptr;
  LOG(INFO) << "New global event buffer: " << count << " entries";
  global_buffer = new EventBuffer(count);
}

std::string GlobalEventBufferText() {
  absl::MutexLock lock(&global_buffer_mutex);
  std::string text;
  if (global_buffer == nullptr) {
    text = "(no event buffer)";
  } else {
    // INT32_MAX is clamped to the count, so the whole ring is dumped.
    global_buffer->Dump(&text, INT32_MAX, true);
  }
  return text;
}

void DumpGlobalEventBuffer() {
  {
    absl::MutexLock lock(&global_buffer_mutex);
    // Checked, and the lock released, before GlobalEventBufferText runs, because that function
    // takes the same absl::Mutex again and absl::Mutex is not reentrant.
    if (global_buffer == nullptr) return;
  }
  LOG(INFO) << "Global EventBuffer:\n" << GlobalEventBufferText() << "\nDone";
}
