// Writes the seed corpus of postprocessor_selector_fuzzer into the folder
// given as argv[1] (created when missing): realistic translations for every
// post-processor family, the pipeline's special tokens, and ill-formed bytes.
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "i18n/languages/language_enum.h"
#include "nlp/postproc/legacy/testing/postproc_fuzz_input.h"
#include "util/fuzzing/seed_files.h"

namespace {

using nlp::legacy_postproc::fixtures::EncodePostprocFuzzInput;
using nlp::legacy_postproc::fixtures::PostprocFuzzInput;
using namespace i18n::languages;  // NOLINT

// A literal with every byte, NULs included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N counts the literal's closing NUL, so N - 1 keeps every byte, embedded NULs and the bytes
  // after them included, where a const char* constructor would stop at the first NUL.
  return std::string(literal, N - 1);
}

// flags has the bit layout of the encoded header byte: 1 skip_capitalization, 2 title_case, 4
// polynesian, so 3 sets the first two.
PostprocFuzzInput Seed(int language, std::string translation, std::string source,
                       int flags = 0) {
  PostprocFuzzInput input;
  input.language = language;
  input.skip_capitalization = (flags & 1) != 0;
  input.title_case = (flags & 2) != 0;
  input.polynesian = (flags & 4) != 0;
  input.translation = std::move(translation);
  input.source = std::move(source);
  return input;
}

bool WriteSeeds(const std::string& dir) {
  // Seeds with flag 4 also run the Polynesian component; the last two give a lone special
  // character with an empty source, and empty input that encodes to the two header bytes plus the
  // NUL.
  const std::vector<PostprocFuzzInput> seeds = {
      Seed(ENGLISH, "he said \" i do n't know \" . the boys ' toys cost 3 / 4 ( 50 % ) ;",
           "Il a dit"),
      Seed(ENGLISH, "l' homme #--# it 's the ' 90s - a -- b ¿ que ? ¡ si !", "X"),
      Seed(ROMANIAN, "\u015Fi \u0162ara", "Si", 1),
      Seed(AFRIKAANS, "dit is ' n boek", "It"),
      Seed(TURKISH, "istanbul \t ankara", "A"),
      Seed(CHINESE, "\u4F60 \u597D , hello world \" \u4F60 \" -- 100 % ~", "Hi"),
      Seed(JAPANESE, "\u3042 , \u3044 \u00B7 ( x )", "A"),
      Seed(KOREAN, "그 는 학생 이다 . \" 나 \" ( 집 ) - -- « 그 » \uFF1F", "He"),
      Seed(ARABIC, "هذا@ كتاب @، @ @@ x,y;z ? 100%\tb@", "Is"),
      Seed(HINDI, "\u0928\u092E\u0938\u094D\u0924\u0947 .", "Hi"),
      Seed(MARATHI, "a .", "A"),
      Seed(KAZAKH, "\" a \" b \" c\t\" d '", "x"),
      Seed(THAI, "\u0E01 \u0E02. ฯลฯ ฯ แต่ hello \" a \" world \u0E01", "x"),
      Seed(KHMER, "\u1780 \u1781 .", "x"),
      Seed(LAOTHIAN, "\u0E81 \u0E82 .", "x"),
      Seed(BURMESE, "\u1000 .", "x"),
      Seed(HAWAIIAN, "ka'a 'ole 'a'ole 'aloha'e ''a ' 'xyz", "x", 4),
      Seed(SAMOAN, "'o 'ole", "x", 4),
      Seed(ENGLISH, Bytes("\xFF\xFE \xC3 \xE2\x80 ' \xF0\x9F\x98\x80 \x80"), "\xC3"),
      Seed(CHINESE, Bytes("\xE4\xBD \xA0 / \xD9\xA3 / \xD9"), ""),
      Seed(KOREAN, Bytes("\xEA\xB0 \" \xED\x9E\xA3"), "", 3),
      Seed(ARABIC, "@", ""),
      Seed(ENGLISH, "", ""),
  };
  // &= does not short-circuit, so each seed is written even after one fails, and the result is
  // false if any write failed.
  bool ok = true;
  for (size_t i = 0; i < seeds.size(); ++i) {
    // Files are named by position, so reordering the list renames the seeds.
    ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("seed_", i),
                                   EncodePostprocFuzzInput(seeds[i]));
  }
  return ok;
}

}  // namespace

// WriteSeeds is passed as the callback that receives the target folder.
int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
