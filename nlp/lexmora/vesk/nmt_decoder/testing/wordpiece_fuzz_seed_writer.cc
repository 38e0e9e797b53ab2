// Writes the seed corpus of wordpiece_fuzzer into the folder argv[1]: our
// writer's models (good ones and ones the loader must reject) with a few
// texts, in the fuzzer's input layout (mode byte, 16-bit text length, text,
// model).
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "util/fuzzing/seed_files.h"

namespace {

using morva_nmt::fixtures::AddMerge;
using morva_nmt::fixtures::AddSymbol;
using morva_nmt::fixtures::MarkedModel;
using morva_nmt::fixtures::SerializeWordPieceModel;
using morva_nmt::fixtures::WordPieceModelParts;

// Builds several serialised models, each changed from the MarkedModel base in a different way, and
// ends with a two-byte string that the writer did not produce.
std::vector<std::string> Models() {
  WordPieceModelParts merges = MarkedModel({"a", "b", "c", "h", "e", "l", "o"});
  // Both parts of each merge must already be symbols, or AddMerge aborts. This merge adds the
  // joined symbol with id 20, which the next merge uses as its left part.
  AddMerge(&merges, "\xE2\x96\x81", "h", 20);
  AddMerge(&merges, "\xE2\x96\x81h", "e", 21);
  AddMerge(&merges, "l", "o", 10);
  AddMerge(&merges, "a", "b", 11);
  // Merges "ab" with itself, using the id 11 symbol that the previous merge added; the result gets
  // the new symbol "abab" with id 12.
  AddMerge(&merges, "ab", "ab", 12);
  merges.exceptions = {"<tag>"};
  merges.exception_regexes = {"[0-9]+", "(unclosed"};
  merges.opaque_entries = {"\x08\x01", "\xff\xff"};

  WordPieceModelParts separated = MarkedModel({"x", "y", ""});
  separated.unit_separator = "##";

  WordPieceModelParts no_unk = MarkedModel({"a"});
  // Removes the second symbol, the one MarkedModel gives id 1.
  no_unk.symbols.erase(no_unk.symbols.begin() + 1);

  WordPieceModelParts unk_inside = MarkedModel({"a\xE2\x96\x85"});

  WordPieceModelParts missing_symbol = MarkedModel({"a"});
  // A unit whose id, 99, has no symbol.
  missing_symbol.units.emplace_back("z", 99);

  WordPieceModelParts no_separator = MarkedModel({"a"});
  // Clears the separator so that field 6 is not written at all.
  no_separator.unit_separator.reset();

  return {SerializeWordPieceModel(merges),
          SerializeWordPieceModel(separated),
          SerializeWordPieceModel(no_unk),
          SerializeWordPieceModel(unk_inside),
          SerializeWordPieceModel(missing_symbol),
          SerializeWordPieceModel(no_separator),
          "\x0a\xff"};
}

bool WriteSeeds(const std::string& folder) {
  const std::vector<std::string> texts = {"hello abab", "a\xE2\x98\x83\xE2\x98\x83 b", "",
                                          "<tag> 123 xy##x####y", "\xff\xfe lo"};
  int n = 0;
  for (const std::string& model : Models()) {
    for (size_t t = 0; t < texts.size(); ++t) {
      const std::string& text = texts[t];
      std::string seed;
      // The mode byte alternates between 0 and 1 with the text's index.
      seed.push_back(static_cast<char>(t & 1));
      // The text length goes low byte first in 16 bits; every text here is far shorter than 65536
      // bytes.
      seed.push_back(static_cast<char>(text.size() & 0xFF));
      seed.push_back(static_cast<char>(text.size() >> 8));
      seed += text;
      seed += model;
      // Seeds are numbered across all model and text pairs, and the first failed write stops the
      // writer.
      if (!util::fuzzing::WriteSeed(folder, absl::StrCat("seed_", n++), seed)) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
