// ProfileData: the CPU profiler's sample collector. Identical stacks are
// aggregated in a hash table of 1024 buckets of 4 entries; an entry evicted
// (the least counted of a full bucket) moves into the profile's storage
// blocks. Stop writes the profile file: every word native pointer width
// (so program counters keep their full 64 bits on this host):
//   header 0, 3, 0, period in microseconds, 0; per sample: count, depth,
//   the pcs; trailer 0, 1, 0; then the calling process's memory map as
//   text lines.
// A file that cannot be written completely is deleted. Add runs inside the
// profiling signal handler and allocates only from an async-signal-safe
// arena.
#ifndef BASE_PROFILEDATA_H_
#define BASE_PROFILEDATA_H_

#include <cstdint>

#include "base/abseil_internal.h"

namespace base {

// A collected profile.
class Profile {
 public:
  using SampleCallback = void (*)(void* arg, int64_t weight, int32_t count, int32_t depth,
                                  const uintptr_t* pcs, int64_t zero1, int64_t zero2);
  virtual ~Profile() = default;
  virtual const char* TypeName() const = 0;
  virtual void ForEachSample(void* arg, SampleCallback callback) const = 0;
  virtual int64_t Period() const = 0;
  // Kept so that the interface keeps its order of virtual functions.
  virtual void Reserved() {}
};

}  // namespace base

class ProfileData {
 public:
  static constexpr int kMaxStackDepth = 64;
  static constexpr int kBuckets = 1024;
  static constexpr int kAssociativity = 4;
  static constexpr int kBlockWords = 131072;

  struct Entry {
    int32_t count;
    int32_t depth;
    uintptr_t stack[kMaxStackDepth];
  };
  struct Bucket {
    Entry entry[kAssociativity];
  };

  class CpuProfile : public base::Profile {
   public:
    explicit CpuProfile(int64_t period_usec);
    ~CpuProfile() override;
    const char* TypeName() const override { return "cpu"; }
    void ForEachSample(void* arg, SampleCallback callback) const override;
    int64_t Period() const override { return period_; }

    // Appends count, depth and pcs (signal-safe).
    void Append(int32_t count, int32_t depth, const uintptr_t* pcs);

   private:
    struct Block {
      Block* next;
      int32_t used;
      uintptr_t words[kBlockWords];
    };
    int64_t period_;
    base::abseil::LowLevelAlloc::Arena* arena_;
    Block* newest_ = nullptr;
  };

  ProfileData() = default;
  ~ProfileData();
  ProfileData(const ProfileData&) = delete;
  ProfileData& operator=(const ProfileData&) = delete;

  // Starts collecting for fname at frequency samples per second (not 0);
  // removes an existing file of that name. False when already collecting.
  bool Start(const char* fname, int32_t frequency);
  // Moves the table into the profile and writes the file.
  void Stop();
  bool enabled() const { return profile_ != nullptr; }

  // Records one sample of depth pcs (more than 64 are cut; depth <= 0 is fatal).
  void Add(int depth, const uintptr_t* pcs);

  int32_t count() const { return count_; }
  int32_t evictions() const { return evictions_; }
  int32_t total_bytes() const { return total_bytes_; }

 private:
  void Evict(const Entry& entry);

  Bucket* hash_ = nullptr;
  int32_t count_ = 0;
  int32_t evictions_ = 0;
  int32_t total_bytes_ = 0;
  char* fname_ = nullptr;
  double start_time_ = 0;
  CpuProfile* profile_ = nullptr;
  int32_t period_ = 0;
};

#endif  // BASE_PROFILEDATA_H_
