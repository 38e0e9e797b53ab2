/*
 * Aggregates stack samples in a fixed hash table and moves evicted or final entries into a chain
 * of arena blocks owned by a CpuProfile. Start allocates the table and the profile, Add counts or
 * replaces entries, and Stop flushes every live entry, writes the file, then frees everything.
 * enabled() follows profile_, so Add and Stop do nothing outside a Start/Stop pair.
 */
#include "base/profiledata.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "base/abseil_internal.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/logging.h"
#include "base/sysinfo.h"

using base::abseil::LowLevelAlloc;

ProfileData::CpuProfile::CpuProfile(int64_t period_usec)
    : period_(period_usec), arena_(LowLevelAlloc::NewArena(LowLevelAlloc::kAsyncSignalSafe)) {}

ProfileData::CpuProfile::~CpuProfile() {
  while (newest_ != nullptr) {
    Block* next = newest_->next;
    LowLevelAlloc::Free(newest_);
    newest_ = next;
  }
  LowLevelAlloc::DeleteArena(arena_);
}

void ProfileData::CpuProfile::Append(int32_t count, int32_t depth, const uintptr_t* pcs) {
  // Each record takes depth + 2 words (count, depth, pcs) and never spans blocks, so a new block
  // is pushed when the newest lacks room, leaving its tail unused.
  if (newest_ == nullptr || kBlockWords - newest_->used < depth + 2) {
    auto* block = static_cast<Block*>(LowLevelAlloc::AllocWithArena(sizeof(Block), arena_));
    block->next = newest_;
    block->used = 0;
    newest_ = block;
  }
  uintptr_t* out = newest_->words + newest_->used;
  out[0] = static_cast<uintptr_t>(count);
  out[1] = static_cast<uintptr_t>(depth);
  memcpy(out + 2, pcs, sizeof(uintptr_t) * depth);
  newest_->used += depth + 2;
}

void ProfileData::CpuProfile::ForEachSample(void* arg, SampleCallback callback) const {
  // Blocks are visited newest first and records within a block in append order; weight is count
  // times period, e.g. 3 samples at 10000 us give 30000.
  for (const Block* block = newest_; block != nullptr; block = block->next) {
    for (int32_t i = 0; i < block->used;) {
      const int32_t count = static_cast<int32_t>(block->words[i]);
      const int32_t depth = static_cast<int32_t>(block->words[i + 1]);
      callback(arg, count * period_, count, depth, block->words + i + 2, 0, 0);
      i += depth + 2;
    }
  }
}

ProfileData::~ProfileData() { Stop(); }

bool ProfileData::Start(const char* fname, int32_t frequency) {
  if (enabled()) return false;
  count_ = evictions_ = total_bytes_ = 0;
  // Value-initialized, so every entry starts with count 0, which marks it empty.
  hash_ = new Bucket[kBuckets]();
  CHECK(0 != frequency);
  // Period in microseconds: frequency 100 gives 10000.
  period_ = 1000000 / frequency;
  start_time_ = absl::ToDoubleSeconds(absl::Now() - absl::UnixEpoch());
  fname_ = strdup(fname);
  unlink(fname);
  profile_ = new CpuProfile(period_);
  return true;
}

void ProfileData::Evict(const Entry& entry) {
  profile_->Append(entry.count, entry.depth, entry.stack);
  // Bytes of the stored record, e.g. depth 5 with 8-byte words gives 56.
  total_bytes_ += static_cast<int32_t>(sizeof(uintptr_t)) * (entry.depth + 2);
}

void ProfileData::Add(int depth, const uintptr_t* pcs) {
  if (!enabled()) return;
  if (depth <= 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "depth > 0", "ProfileData::Add depth <= 0");
  }
  if (depth > kMaxStackDepth) depth = kMaxStackDepth;
  uint32_t h = 0;
  for (int i = 0; i < depth; ++i) {
    h = ((h << 8) | (h >> 24)) + static_cast<uint32_t>(pcs[i] * 41);
  }
  ++count_;
  // Each frame rotates the hash left by 8 and adds pc * 41; the mask keeps the low 10 bits, which
  // works only while kBuckets is a power of two.
  Bucket& bucket = hash_[h & (kBuckets - 1)];
  for (Entry& e : bucket.entry) {
    if (e.depth == depth && memcmp(e.stack, pcs, sizeof(uintptr_t) * depth) == 0) {
      ++e.count;
      return;
    }
  }
  Entry* victim = &bucket.entry[0];
  // The first least-counted entry is replaced; empty entries have count 0, so they are used before
  // anything is evicted.
  for (Entry& e : bucket.entry) {
    if (e.count < victim->count) victim = &e;
  }
  if (victim->count != 0) {
    ++evictions_;
    Evict(*victim);
  }
  victim->depth = depth;
  victim->count = 1;
  memcpy(victim->stack, pcs, sizeof(uintptr_t) * depth);
}

namespace {

// Writes to a file until the first failure.
struct ProfileWriter {
  FILE* file;
  bool failed = false;
  void Write(const void* data, size_t n) {
    // After the first short write everything else is skipped and failed stays set, so the caller
    // checks it once at the end.
    if (failed || n == 0) return;
    if (fwrite(data, 1, n, file) != n) failed = true;
  }
  void Words(std::initializer_list<uintptr_t> words) {
    for (uintptr_t w : words) Write(&w, sizeof(w));
  }
};

void WriteSample(void* arg, int64_t, int32_t count, int32_t depth, const uintptr_t* pcs,
                 int64_t, int64_t) {
  auto* writer = static_cast<ProfileWriter*>(arg);
  writer->Words({static_cast<uintptr_t>(count), static_cast<uintptr_t>(depth)});
  writer->Write(pcs, sizeof(uintptr_t) * depth);
}

}  // namespace

void ProfileData::Stop() {
  if (!enabled()) return;
  for (int b = 0; b < kBuckets; ++b) {
    for (const Entry& e : hash_[b].entry) {
      if (e.count > 0) Evict(e);
    }
  }
  delete[] hash_;
  hash_ = nullptr;
  // The name is copied before fname_ is freed because the file is opened afterwards.
  const std::string fname = fname_;
  free(fname_);
  fname_ = nullptr;
  CpuProfile* profile = profile_;
  profile_ = nullptr;
  VLOG(2) << "PROFILE: interrupts/evictions/bytes = " << count_ << "/" << evictions_ << "/"
          << total_bytes_;
  FILE* file = fopen(fname.c_str(), "w");
  if (file != nullptr) {
    ProfileWriter writer{file};
    // Header words, then samples, then the 0, 1, 0 trailer; the memory map follows as text.
    writer.Words({0, 3, 0, static_cast<uintptr_t>(profile->Period()), 0});
    profile->ForEachSample(&writer, WriteSample);
    writer.Words({0, 1, 0});
    char buffer[ProcMapsIterator::kBufferSize];
    char line[ProcMapsIterator::kBufferSize];
    ProcMapsIterator maps(0, buffer);
    uint64_t start, end, offset;
    int64_t inode;
    char *flags, *filename;
    uint32_t dev;
    while (!writer.failed &&
           maps.NextExt(&start, &end, &flags, &offset, &inode, &filename, &dev)) {
      const int n =
          FormatProcMapLine(line, sizeof(line), start, end, flags, offset, inode, filename, dev);
      writer.Write(line, static_cast<size_t>(n));
    }
    // An incomplete or unclosable file is deleted; the profile is freed whether or not the file
    // could be opened.
    if (fclose(file) != 0 || writer.failed) unlink(fname.c_str());
  }
  delete profile;
}
