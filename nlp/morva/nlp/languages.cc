#include "nlp/morva/nlp/languages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "absl/strings/ascii.h"
#include "base/logging.h"
#include "i18n/languages/internal/language_table.h"
#include "util/gtl/map_util.h"

namespace morva_nlp {
namespace {

struct LanguageEntry {
  int32_t id;
  std::string name;
  std::string code;
  std::string code3;
  std::string other;
};

using LookupMap = std::map<std::string, Language>;

struct LanguageData {
  std::vector<LanguageEntry> entries;
  LookupMap code_map;
  LookupMap name_map;
};

std::string OrEmpty(const char* s) { return s == nullptr ? std::string() : s; }

LanguageData* BuildLanguageData() {
  static_assert(Languages::kNumEntries == i18n::languages::internal::kNumLanguages,
                "both language tables have the same rows");
  auto data = std::make_unique<LanguageData>();
  data->entries.reserve(Languages::kNumEntries);
  for (int i = 0; i < Languages::kNumEntries; ++i) {
    const auto& row = i18n::languages::internal::kLanguageTable[i];
    data->entries.push_back({i, OrEmpty(row.name), OrEmpty(row.code),
                             OrEmpty(row.code3), OrEmpty(row.other)});
  }
  for (const LanguageEntry& entry : data->entries) {
    const Language id = static_cast<Language>(entry.id);
    if (!entry.code.empty()) {
      gtl::InsertOrDie(&data->code_map, absl::AsciiStrToLower(entry.code), id);
    }
    if (!entry.code3.empty()) {
      gtl::InsertOrDie(&data->code_map, absl::AsciiStrToLower(entry.code3), id);
    }
    if (entry.code.empty() && entry.code3.empty()) {
      CHECK(!entry.other.empty());
      gtl::InsertOrDie(&data->code_map, absl::AsciiStrToLower(entry.other), id);
    }
  }
  for (const LanguageEntry& entry : data->entries) {
    gtl::InsertOrDie(&data->name_map, absl::AsciiStrToLower(entry.name),
                     static_cast<Language>(entry.id));
  }
  gtl::InsertOrDie(&data->name_map, "chinese_t", i18n::languages::CHINESE_T);
  return data.release();
}

// Built on first use, and forced at load time by the initialiser below, so
// that static initialisers of other files may already look languages up.
// The data lives until process exit.
const LanguageData& Data() {
  static const LanguageData* const data = BuildLanguageData();
  return *data;
}

// Where memory is short at load the data is built on the first lookup
// instead (a function-local static whose initialiser threw is built again)
// rather than ending the process from a static initialiser.
const bool kLanguageDataBuiltAtLoad = [] {
  try {
    Data();
  } catch (const std::bad_alloc&) {
  }
  return true;
}();

// Entry index of l; any l outside 0..182, negative values included, fails
// the check "l < kNumEntries".
size_t EntryIndex(uint32_t l) {
  constexpr uint32_t kNumEntries = Languages::kNumEntries;
  CHECK_LT(l, kNumEntries);
  return l;
}

bool Find(const LookupMap& map, absl::string_view query, Language* out) {
  const auto it = map.find(absl::AsciiStrToLower(query));
  if (it == map.end()) {
    *out = i18n::languages::UNKNOWN_LANGUAGE;
    return false;
  }
  *out = it->second;
  return true;
}

}  // namespace

const std::string& Languages::LanguageName(const Language& l) {
  return Data().entries[EntryIndex(l)].name;
}

const std::string& Languages::LanguageCode(const Language& l) {
  const LanguageEntry& entry = Data().entries[EntryIndex(l)];
  if (!entry.code.empty()) return entry.code;
  if (!entry.code3.empty()) return entry.code3;
  return entry.other;
}

bool Languages::LanguageFromName(absl::string_view name, Language* out) {
  return Find(Data().name_map, name, out);
}

bool Languages::LanguageFromCode(absl::string_view code, Language* out) {
  return Find(Data().code_map, code, out);
}

bool Languages::LanguageFromCodeOrName(absl::string_view s, Language* out) {
  return LanguageFromCode(s, out) || LanguageFromName(s, out);
}

}  // namespace morva_nlp
