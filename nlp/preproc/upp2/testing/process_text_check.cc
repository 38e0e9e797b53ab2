/*
 * Runs a text through the preprocessor singleton and checks that each token is a non-empty,
 * in-order slice of that text on character boundaries. It then repeats the run on the Normalize
 * output. CharacterStarts marks the allowed boundaries, and CheckTokens compares the tokens
 * against them. WriteProcessTextSeeds writes fuzz seeds in the layout the fuzz target reads, with
 * byte 0 as the language.
 */
#include "nlp/preproc/upp2/testing/process_text_check.h"

#include <cstdint>
#include <vector>

#include "absl/strings/str_cat.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "util/fuzzing/seed_files.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace universal_preprocessor {
namespace fixtures {
namespace {

// Marks every byte index where a character starts, plus the end. An ill-formed byte counts as one
// character, so "a\xffé" (4 bytes) marks 0, 1, 2 and 4.
std::vector<bool> CharacterStarts(absl::string_view text) {
  std::vector<bool> starts(text.size() + 1, false);
  size_t i = 0;
  while (i < text.size()) {
    starts[i] = true;
    char32 cp = 0;
    int32_t n = DecodeRuneN(&cp, text.data() + i, static_cast<int32_t>(text.size() - i));
    i += n <= 0 ? 1 : n;
  }
  starts[text.size()] = true;
  return starts;
}

bool CheckTokens(absl::string_view text, const std::vector<UniversalPreprocToken>& tokens,
                 std::string* error) {
  const std::vector<bool> starts = CharacterStarts(text);
  int32_t previous_end = 0;
  for (const UniversalPreprocToken& token : tokens) {
    const std::string where = absl::StrCat(" token [", token.begin, ", ", token.end, ")");
    // Comparing begin with previous_end, which starts at 0, also rejects a negative begin before
    // it indexes starts. A begin equal to the previous end is allowed, so adjacent tokens pass.
    if (token.begin < previous_end || token.end <= token.begin ||
        token.end > static_cast<int32_t>(text.size())) {
      *error = absl::StrCat("out of order or range:", where);
      return false;
    }
    if (!starts[token.begin] || !starts[token.end]) {
      *error = absl::StrCat("not on character starts:", where);
      return false;
    }
    if (token.text != text.substr(token.begin, token.end - token.begin)) {
      *error = absl::StrCat("text is not the slice:", where);
      return false;
    }
    previous_end = token.end;
  }
  return true;
}

}  // namespace

bool CheckProcessText(int language, absl::string_view text, std::string* error) {
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  const std::string todo = upp->AvailableTodo(UniversalPreprocessor2::GetDefaultTodo());
  std::vector<UniversalPreprocToken> out;
  upp->ProcessText(language, todo, text, &out);
  if (!CheckTokens(text, out, error)) return false;

  std::string normalized(text);
  OffsetMap offsets;
  // Odd languages pass true as the last argument and even ones pass false, so both settings get
  // exercised.
  upp->Normalize(language, &normalized, &offsets, (language & 1) == 1);
  // Tokens of the normalised text are only compared once it is structurally valid UTF-8.
  if (!UniLib::IsStructurallyValid(normalized.data(), static_cast<int32_t>(normalized.size()))) {
    *error = "Normalize left ill-formed UTF-8";
    return false;
  }
  upp->ProcessText(language, todo, normalized, &out);
  if (!CheckTokens(normalized, out, error)) {
    *error = absl::StrCat("after Normalize: ", *error);
    return false;
  }
  return true;
}

bool WriteProcessTextSeeds(const std::string& folder) {
  struct Seed {
    const char* name;
    uint8_t language;
    std::string text;
  };
  std::vector<Seed> seeds = {
      {"english", 0, "Mr. Smith paid $3.50 at 12:30, see www.example.com or a@b.org."},
      {"german", 5, "Dr. Müller kam am 3. Mai usw. \u201Eja\u201C"},
      {"arabic", 6, "\u0645\u0631\u062D\u0628\u0627 \u0661\u0662\u0663\u060C abc"},
      {"thai", 19, "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22. 123"},
      {"japanese", 26, "\u6771\u4EAC\u3068\uFF76\uFF9E 2019\u5E745\u6708"},
      {"burmese", 103, "\u1019\u103C\u1014\u103A\u1019\u102C\u1004\u103C\u1005\u1040\u104B"},
      {"hawaiian", 164, "Aloha \u02BBoe, e\u0301 m\u0101lama"},
      {"malayalam", 41, "\u0D2A\u0D28\u0D4D\u200D \u0D7B"},
      {"markup", 0, "x<br>y <a href=\"u v\">w</a> <b>"},
      {"hashtags", 0, "#tag @handle #123 U.S. word. 12. (555)123-4567"},
      {"nul", 0, std::string("a\0b \0", 5)},
      {"surrogates", 0, "\xED\xA0\x80\xED\xBF\xBF x"},
      {"invalid", 0, "\xff\xfe\xc3 \xe3\x81 \xf0\x9f\x98"},
      {"long_token", 0, std::string(65536, 'a')},
      {"long_mixed", 26, [] {
         // Repeats the piece until the text reaches at least 65536 bytes.
         std::string s;
         while (s.size() < 65536) s += "\u4E2Dx1\u0E01";
         return s;
       }()},
  };
  for (const Seed& seed : seeds) {
    // The language goes in as one byte ahead of the text, and the fuzz target reduces it modulo
    // 183.
    const std::string bytes = std::string(1, static_cast<char>(seed.language)) + seed.text;
    // Stops at the first seed that cannot be written.
    if (!util::fuzzing::WriteSeed(folder, seed.name, bytes)) return false;
  }
  return true;
}

}  // namespace fixtures
}  // namespace universal_preprocessor
}  // namespace nlp
