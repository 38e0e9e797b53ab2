// Texts of the normaliser fuzz seeds: markup, named and numeric character
// references (good, unterminated, out of range), bidirectional controls,
// full-width markup forms, compatibility and combining characters, case
// folding and ill-formed UTF-8.
#ifndef I18N_ICU_HELPERS_TESTING_NORMALIZER_SEED_TEXTS_H_
#define I18N_ICU_HELPERS_TESTING_NORMALIZER_SEED_TEXTS_H_

#include <string>
#include <vector>

namespace kelpicu::fixtures {

inline std::vector<std::string> NormalizerSeedTexts() {
  return {
      "<b>Caf&eacute; &amp; cr&#232;me</b> &lt;tag&gt; &#x41;&#65;&#0;&#x110000;&#128;",
      "&notit; &amp &copy2 &#xZZ; &#; & &AElig;&#x1F600;",
      "\xE2\x80\xAB" "abc\xE2\x80\xAC &#x202E;x&#8294;y \xE2\x81\xA6z\xE2\x81\xA9",
      "\xEF\xBC\x9C" "a\xEF\xBC\x9E \xEF\xBC\x86 \xEF\xBC\x82q\xEF\xBC\x82 \xEF\xBC\x87",
      "\xEF\xAC\x81 \xE2\x84\xAB A\xCC\x8A \xE1\xBA\x9E Stra\xC3\x9F" "e \xE2\x91\xA0 \xE3\x8C\x80",
      "\xC3\x28 \xE2\x82 \xF0\x9F\x98 \xFF\xFE <\xC0\xAF> &#xD800;",
      std::string("nul\0inside <a href=\"x\">&quot;</a>", 33),
  };
}

}  // namespace kelpicu::fixtures

#endif  // I18N_ICU_HELPERS_TESTING_NORMALIZER_SEED_TEXTS_H_
