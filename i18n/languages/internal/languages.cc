#include "i18n/languages/internal/languages.h"

#include <cstdint>

#include "absl/container/flat_hash_map.h"
#include "base/logging.h"
#include "i18n/languages/internal/language_table.h"
#include "util/gtl/presized_hash_table.h"

namespace i18n {
namespace languages {
namespace {

using internal::kLanguageTable;
using internal::kNumLanguages;

inline unsigned char AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A'))
                                : c;
}

// Case-insensitive (ASCII) hash and equality for the name map; keys are
// views of the compiled-in names, so the map copies no text.
struct NameHash {
  size_t operator()(absl::string_view s) const {
    uint32_t h = 5381;
    for (char c : s) h = h * 33 + AsciiLower(static_cast<unsigned char>(c));
    return h;
  }
};

struct NameEq {
  bool operator()(absl::string_view a, absl::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (AsciiLower(static_cast<unsigned char>(a[i])) !=
          AsciiLower(static_cast<unsigned char>(b[i]))) {
        return false;
      }
    }
    return true;
  }
};

using NameMap = absl::flat_hash_map<absl::string_view, Language, NameHash, NameEq>;
using CodeMap = absl::flat_hash_map<uint64_t, Language>;

constexpr size_t kMaxCodeLength = 8;

// Packs a code of at most 8 bytes into one integer, folding ASCII case and
// reading '_' as '-'. Returns false for a code that cannot be a key (too
// long, or holding a NUL byte, which would pack like a shorter code).
bool PackCode(absl::string_view code, uint64_t* key) {
  if (code.size() > kMaxCodeLength) return false;
  uint64_t packed = 0;
  for (char ch : code) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0) return false;
    if (c == '_') c = '-';
    packed = (packed << 8) | AsciiLower(c);
  }
  *key = packed;
  return true;
}

// The maps view compiled-in names and take all their memory when they are
// constructed (see presized_hash_table.h), so filling them cannot throw; a
// map whose construction throws is built again by the next call. They are
// never destroyed, so that threads still running at exit may use them.
const NameMap& GetNameMap() {
  static const NameMap* const map = [] {
    auto* m = new NameMap(gtl::PresizedHashTable<NameMap>(kNumLanguages + 4));
    for (int l = 0; l < kNumLanguages; ++l) {
      const char* name = kLanguageTable[l].name;
      const auto result = m->emplace(name, static_cast<Language>(l));
      CHECK(result.second) << "The name " << name << " is already defined as "
                           << result.first->first;
    }
    m->emplace("HATIAN_CREOLE", HAITIAN_CREOLE);
    m->emplace("QUECHAU", QUECHUA);
    m->emplace("UNKNOWN_LANGUAGE", UNKNOWN_LANGUAGE);
    m->emplace("CHINESE_T", CHINESE_T);
    return m;
  }();
  return *map;
}

void AddCode(CodeMap* map, const char* code, Language l) {
  if (code == nullptr || code[0] == '\0') return;
  uint64_t key = 0;
  CHECK(PackCode(code, &key)) << "Bad language code " << code;
  const auto result = map->emplace(key, l);
  CHECK(result.second) << "The code " << code << " is already defined";
}

const CodeMap& GetCodeMap() {
  static const CodeMap* const map = [] {
    auto* m = new CodeMap(gtl::PresizedHashTable<CodeMap>(3 * kNumLanguages + 3));
    for (int l = 0; l < kNumLanguages; ++l) {
      const internal::LanguageTableRow& row = kLanguageTable[l];
      AddCode(m, row.code, static_cast<Language>(l));
      AddCode(m, row.code3, static_cast<Language>(l));
      AddCode(m, row.other, static_cast<Language>(l));
    }
    AddCode(m, "lif", LIMBU);
    AddCode(m, "mul", TG_UNKNOWN_LANGUAGE);
    AddCode(m, "und", UNKNOWN_LANGUAGE);
    return m;
  }();
  return *map;
}

bool IsLanguage(Language l) {
  return static_cast<uint32_t>(l) < static_cast<uint32_t>(kNumLanguages);
}

}  // namespace

const char* LanguageName(Language l) {
  if (!IsLanguage(l)) return "invalid_language";
  return kLanguageTable[l].name;
}

const char* LanguageCode(Language l) {
  if (!IsLanguage(l)) return " invalid_language_code";
  const internal::LanguageTableRow& row = kLanguageTable[l];
  if (row.code != nullptr) return row.code;
  if (row.code3 != nullptr) return row.code3;
  if (row.other != nullptr) return row.other;
  return " invalid_language_code";
}

bool LanguageFromName(absl::string_view name, Language* out) {
  const NameMap& map = GetNameMap();
  const auto it = map.find(name);
  if (it == map.end()) {
    *out = UNKNOWN_LANGUAGE;
    return false;
  }
  *out = it->second;
  return true;
}

bool LanguageFromCode(absl::string_view code, Language* out) {
  const CodeMap& map = GetCodeMap();
  uint64_t key = 0;
  if (PackCode(code, &key)) {
    const auto it = map.find(key);
    if (it != map.end()) {
      *out = it->second;
      return true;
    }
  }
  *out = UNKNOWN_LANGUAGE;
  return false;
}

bool LanguageFromCodeOrName(absl::string_view s, Language* out) {
  return LanguageFromCode(s, out) || LanguageFromName(s, out);
}

}  // namespace languages
}  // namespace i18n
