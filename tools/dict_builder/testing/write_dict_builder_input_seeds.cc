// Seeds of dict_builder_input_fuzzer: the checked-in phrase tables and
// target texts of the builder's tests (the Japanese table builds with the
// two-byte coding) and compound word lists (the head of the German parts
// list that the demo's dictionary uses), each behind its reader byte.
//   write_dict_builder_input_seeds <seed dir>
#include <string>

#include "base/file/file_helpers.h"
#include "util/fuzzing/seed_files.h"

namespace {

bool WriteSeeds(const std::string& dir) {
  const std::string data = std::string(LV_SOURCE_ROOT) + "/tools/dict_builder/testdata/";
  const struct {
    const char* file;
    char reader;
  } seeds[] = {{"de_en_table.tsv", 0}, {"en_es_table.tsv", 0}, {"ja_en_table.tsv", 0},
               {"en_ja_table.tsv", 0},   {"de_en_text.txt", 1},  {"ja_en_text.txt", 1}};
  for (const auto& seed : seeds) {
    std::string bytes;
    if (!file::ReadFileToString(data + seed.file, &bytes) ||
        !util::fuzzing::WriteSeed(dir, seed.file, std::string(1, seed.reader) + bytes)) {
      return false;
    }
  }
  // The first lines of the German compound parts list, as
  // tools/compound_model/gen_german_compound_parts.py writes it.
  std::string parts;
  if (!file::ReadFileToString(std::string(LV_SOURCE_ROOT) +
                                  "/nlp/morphology/compound_splitting/testing/data/"
                                  "german_compound_parts.txt",
                              &parts)) {
    return false;
  }
  size_t length = 0;
  for (int line = 0; line < 200 && length < parts.size(); ++line) {
    const size_t newline = parts.find('\n', length);
    length = newline == std::string::npos ? parts.size() : newline + 1;
  }
  parts.resize(length);
  if (!util::fuzzing::WriteSeed(dir, "german_compound_parts", std::string(1, 2) + parts)) {
    return false;
  }
  // A table line the reader refuses, text that is not UTF-8, inputs that
  // start with a byte-order mark, and compound word lists (the second with
  // a line the reader refuses).
  return util::fuzzing::WriteSeed(dir, "bad_score", std::string(1, 0) + "haus\thouse\t2\n") &&
         util::fuzzing::WriteSeed(dir, "bad_text", std::string(1, 1) + "the \xff house\n") &&
         util::fuzzing::WriteSeed(dir, "marked_table",
                                  std::string(1, 0) + "\xEF\xBB\xBFhaus\thouse\t0.5\n") &&
         util::fuzzing::WriteSeed(dir, "marked_text",
                                  std::string(1, 1) + "\xEF\xBB\xBFthe house\n") &&
         util::fuzzing::WriteSeed(dir, "compound_words",
                                  std::string(1, 2) + "# parts\nhund\nhaus\r\nt\xC3\xBCr\n") &&
         util::fuzzing::WriteSeed(dir, "bad_compound_words", std::string(1, 2) + "haus t\xC3\xBCr\n");
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
