// Seed writer of sentence_splitter_fuzzer: one language byte (an index into
// the target's language list) and a text exercising that language's rules.
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "util/fuzzing/seed_files.h"

namespace {

// Writes one file per entry, named text_ followed by the entry's position in the list. Each file
// holds the language byte and then the text. The last text is built with an explicit length of 24
// so that the bytes after its embedded NUL are kept; the C-string constructor would stop at the
// NUL.
bool WriteSeeds(const std::string& dir) {
  // Indexes: 0 English, 1 German, 2 Japanese, 3 Chinese, 4 traditional
  // Chinese, 5 Thai, 6 Korean, 7 Amharic, 8 Armenian, 9 Khmer, 10 unknown.
  const std::vector<std::pair<char, std::string>> texts = {
      {0, "Mr. Smith went to Washington. He said \"Stop. Now!\" (See p. 12.) Done?"},
      {0, "J. R. R. wrote 3.5 books... Really?! Yes.\n\nNext paragraph.  "},
      {1, "Das ist z.B. gut. Am 3. Mai kam er. \xE2\x80\x9EWirklich?\xE2\x80\x9C Ja."},
      {2, "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xE3\x80\x82\xE3\x80\x8C\xE3\x81\xAF\xE3\x81\x84"
          "\xE3\x80\x82\xE3\x80\x8D\xE6\x98\x8E\xE6\x97\xA5\xEF\xBC\x81"},
      {3, "\xE4\xBD\xA0\xE5\xA5\xBD\xE3\x80\x82\xEF\xBC\x88\xE6\x98\xAF\xE3\x80\x82\xEF\xBC\x89"
          "\xE5\x86\x8D\xE8\xA7\x81\xEF\xBC\x9F"},
      {4, "\xE4\xBD\xA0\xE5\xA5\xBD\xE3\x80\x82\xE5\x86\x8D\xE8\xA6\x8B\xEF\xBC\x81"},
      {5, "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5 "
          "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A \xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\x99"
          "\xE0\xB8\x99\xE0\xB8\xB5\xE0\xB9\x89 hello. world."},
      {6, "\xEC\x95\x88\xEB\x85\x95\xE2\x80\xA6 \xEB\x84\xA4. \xEC\xA2\x8B\xEC\x95\x84\xEC\x9A\x94!"},
      {7, "\xE1\x88\xB0\xE1\x88\x8B\xE1\x88\x9D:: \xE1\x8A\xA0\xE1\x8B\x8E::"},
      {8, "\xD4\xB2\xD5\xA1\xD6\x80\xD5\xA5\xD6\x82: \xD4\xBB\xD5\xB6\xD5\xB9\xD5\xA5\xD5\xBD:"},
      {9, "\xE1\x9E\x9F\xE1\x9E\xBD\xE1\x9E\x9F\xE1\x9F\x92\xE1\x9E\x8F\xE1\x9E\xB8 "
          "\xE1\x9E\x94\xE1\x9E\xB6\xE1\x9E\x91\xE1\x9F\x94"},
      {10, std::string("bad \xFF\xC3 bytes. \0 NUL. end", 24)},
  };
  bool ok = true;
  for (size_t i = 0; i < texts.size(); ++i) {
    // The non-short-circuiting &= lets every later seed be attempted after a failed write, while
    // the result stays false.
    ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("text_", i),
                                   std::string(1, texts[i].first) + texts[i].second);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // SeedWriterMain wants exactly the seed directory as argument, exits with 2 otherwise, and turns
  // the result of WriteSeeds into 0 or 1.
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
