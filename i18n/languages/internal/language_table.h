// The compiled-in language table: one row per language, indexed by
// i18n::languages::Language (rows 0..182), plus a closing row 183
// {"XX", null, null, "XX"} that no lookup reads. A column is null where the
// language has no such code; every language row has at least one code and
// no code is longer than 8 bytes.
#ifndef I18N_LANGUAGES_INTERNAL_LANGUAGE_TABLE_H_
#define I18N_LANGUAGES_INTERNAL_LANGUAGE_TABLE_H_

namespace i18n {
namespace languages {
namespace internal {

struct LanguageTableRow {
  const char* name;   // enumeration name as stored ("ENGLISH", "ChineseT")
  const char* code;   // ISO 639-1
  const char* code3;  // ISO 639-2
  const char* other;  // a further code or locale tag
};

inline constexpr int kNumLanguages = 183;

extern const LanguageTableRow kLanguageTable[kNumLanguages + 1];

}  // namespace internal
}  // namespace languages
}  // namespace i18n

#endif  // I18N_LANGUAGES_INTERNAL_LANGUAGE_TABLE_H_
