/*
 * Decides whether a VLOG statement is on by matching its source file against a process-wide list
 * of module patterns and caching the answer in the statement's site word. SetVLOGLevel adds or
 * updates entries under a spin lock and bumps the generation; VLogSiteIsOn compares the word's low
 * 16 bits with the generation and, when they differ, ResolveVLogSite walks the list without a lock
 * and rewrites the word. ParseVModuleSetting feeds each pair of vmodule_setting through
 * SetVLOGLevel.
 */
#include "base/vlog_is_on.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>

#include "base/abseil_internal.h"
#include "base/logging.h"

namespace base {
namespace vlog_internal {

// Starting at 1 keeps a fresh site word, whose low 16 bits are 0, from passing as current.
std::atomic<int32_t> vlog_generation{1};
const int32_t default_vlog_level = 0;

}  // namespace vlog_internal

namespace {

// Entries are added at the head and never unlinked, so a reader walking without the lock never
// meets a removed node; level is atomic because SetVLOGLevel rewrites it while readers load it.
struct VModuleEntry {
  std::string pattern;
  std::atomic<int32_t> level;
  VModuleEntry* next;
};

using vlog_internal::default_vlog_level;
using vlog_internal::kNoMatch;
using vlog_internal::vlog_generation;
std::atomic<VModuleEntry*> vmodule_list{nullptr};
base::abseil::SpinLock vmodule_lock(absl::kConstInit,
                                           base::abseil::kScheduleKernelOnly);

// For "x/modnamefoo-inl.h" the base is "modnamefoo-inl.h", the dot leaves 14 characters, dropping
// "-inl" gives module "modnamefoo" (10), and path_len 12 covers "x/modnamefoo".
int32_t ResolveVLogSite(int32_t* site, int32_t old_word, const char* file) {
  const int saved_errno = errno;
  const char* base = strrchr(file, '/');
  base = base ? base + 1 : file;
  const char* dot = strchr(base, '.');
  size_t module_len = dot ? static_cast<size_t>(dot - base) : strlen(base);
  if (module_len >= 4 && memcmp(base + module_len - 4, "-inl", 4) == 0) module_len -= 4;
  const size_t path_len = static_cast<size_t>(base - file) + module_len;
  const int32_t g = vlog_generation.load(std::memory_order_relaxed) & 0xFFFF;

  int32_t level = kNoMatch;
  for (VModuleEntry* e = vmodule_list.load(std::memory_order_acquire); e != nullptr;
       e = e->next) {
    const bool has_slash = e->pattern.find('/') != std::string::npos;
    const bool match =
        has_slash ? VModuleGlobMatch(e->pattern.data(), e->pattern.size(), file, path_len)
                  : VModuleGlobMatch(e->pattern.data(), e->pattern.size(), base, module_len);
    if (match) {
      level = e->level.load(std::memory_order_relaxed);
      break;
    }
  }
  // A miss stores -32768 in the level half; a hit shifts the level up, so only its low 16 bits
  // survive.
  const uint32_t new_word = level == kNoMatch
                                ? (0x80000000u | static_cast<uint32_t>(g))
                                : ((static_cast<uint32_t>(level) << 16) | static_cast<uint32_t>(g));
  // The swap succeeds only if the word still holds what the caller read; a word another thread
  // refreshed meanwhile is kept, and the level found here is returned either way.
  __atomic_compare_exchange_n(site, &old_word, static_cast<int32_t>(new_word), false,
                              __ATOMIC_RELAXED, __ATOMIC_RELAXED);
  errno = saved_errno;
  return level;
}

}  // namespace

bool VLogSiteIsOn(int32_t* site, int verbosity, const char* file) {
  const int32_t w = __atomic_load_n(site, __ATOMIC_RELAXED);
  const int32_t g = vlog_generation.load(std::memory_order_relaxed);
  int32_t level;
  if (((w ^ g) & 0xFFFF) == 0) {
    level = w >> 16;
  } else {
    level = ResolveVLogSite(site, w, file);
  }
  if (level == kNoMatch) level = default_vlog_level;
  return level >= verbosity;
}

bool VModuleGlobMatch(const char* pattern, size_t pattern_len, const char* text,
                      size_t text_len) {
  size_t i = 0;
  while (true) {
    if (i == pattern_len) return i == text_len;
    if (i == text_len) {
      for (size_t j = i; j < pattern_len; ++j) {
        if (pattern[j] != '*') return false;
      }
      return true;
    }
    const char p = pattern[i];
    // Pattern and text advance together while characters agree or the pattern has '?'; a text '*'
    // is matched only by '?' or '*', never by a literal.
    if ((p == text[i] && p != '*') || p == '?') {
      ++i;
      continue;
    }
    if (p == '*') {
      if (i + 1 == pattern_len) return true;
      // Each start tries the rest of the pattern against a later suffix, as "*b" against "ab"
      // succeeds from start 1.
      for (size_t start = i; start < text_len; ++start) {
        if (VModuleGlobMatch(pattern + i + 1, pattern_len - i - 1, text + start,
                             text_len - start)) {
          return true;
        }
      }
      return false;
    }
    return false;
  }
}

int SetVLOGLevel(const char* module_pattern, int level) {
  int result = default_vlog_level;
  const size_t len = strlen(module_pattern);
  base::abseil::SpinLockHolder lock(&vmodule_lock);
  bool found = false;
  for (VModuleEntry* e = vmodule_list.load(std::memory_order_relaxed); e != nullptr;
       e = e->next) {
    if (e->pattern == module_pattern) {
      if (!found) {
        result = e->level.load(std::memory_order_relaxed);
        found = true;
      }
      // Every entry equal to the pattern takes the new level, while the level returned is the
      // first such entry's old one.
      e->level.store(level, std::memory_order_relaxed);
    } else if (!found &&
               VModuleGlobMatch(e->pattern.data(), e->pattern.size(), module_pattern, len)) {
      result = e->level.load(std::memory_order_relaxed);
      found = true;
    }
  }
  if (!found) {
    // The head is searched first, so the newest entry wins; the release store publishes the built
    // entry to the readers' acquire loads.
    VModuleEntry* entry = new VModuleEntry{module_pattern, {level},
                                           vmodule_list.load(std::memory_order_relaxed)};
    vmodule_list.store(entry, std::memory_order_release);
  }
  vlog_generation.fetch_add(1);
  if (VLOG_IS_ON(1)) {
    ABSL_RAW_LOG(INFO, "Set VLOG level for \"%s\" to %d", module_pattern, level);
  }
  return result;
}

std::string vmodule_setting = "";

void ParseVModuleSetting() {
  const int saved_errno = errno;
  const char* p = vmodule_setting.c_str();
  while (true) {
    const char* equals = strchr(p, '=');
    if (equals == nullptr) break;
    // "=%d": optional blanks and sign, then digits.
    char* end = nullptr;
    errno = 0;
    const long value = strtol(equals + 1, &end, 10);
    if (end != equals + 1 && errno == 0 && value >= INT_MIN && value <= INT_MAX) {
      const std::string name(p, static_cast<size_t>(equals - p));
      SetVLOGLevel(name.c_str(), static_cast<int>(value));
    }
    // The next pair starts after the first comma following '=', so in "parsee,parsef=2" the name
    // is "parsee,parsef".
    const char* comma = strchr(equals, ',');
    if (comma == nullptr) break;
    p = comma + 1;
  }
  errno = saved_errno;
}

}  // namespace base
