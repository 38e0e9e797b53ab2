// Writes the seed corpus of wordpiece_vocab_check_fuzzer into the folder
// argv[1]: our writer's models with vocabularies that fit them and ones
// that miss a piece, and the trained model's own pair (in the fuzzer's
// layout: 4-byte little-endian model length, model, vocabulary).
#include <string>
#include <vector>

#include "base/file/file_helpers.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "util/fuzzing/seed_files.h"

namespace {

namespace fx = morva_nmt::fixtures;

constexpr char kBow[] = "\xE2\x96\x81";

std::string Input(const std::string& model, const std::string& vocab) {
  std::string input(4, '\0');
  for (int i = 0; i < 4; ++i) input[i] = static_cast<char>((model.size() >> (8 * i)) & 0xFF);
  return input + model + vocab;
}

bool Write(const std::string& dir) {
  fx::WordPieceModelParts merges = fx::MarkedModel({"a", "b"});
  fx::AddMerge(&merges, kBow, "a", 4);
  const std::string model = fx::SerializeWordPieceModel(merges);
  const std::string head = "<s>\n</s>\n<unk>\n";
  fx::WordPieceModelParts unit_without_symbol = merges;
  unit_without_symbol.units.emplace_back("c", 9);
  std::vector<std::string> seeds = {
      Input(model, head + kBow + "\na\nb\n" + kBow + "a\n"),
      Input(model, head + kBow + "\na\nb\n"),
      Input(model, "<s>\n</s>\n"),
      Input(fx::SerializeWordPieceModel(unit_without_symbol), head + "a\nb\nc\n"),
  };
  std::string trained_model, trained_vocab;
  const std::string trained =
      std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small/";
  if (!file::ReadFileToString(trained + "src_wordpiece_model.pb", &trained_model) ||
      !file::ReadFileToString(trained + "src_vocab.txt", &trained_vocab)) {
    return false;
  }
  seeds.push_back(Input(trained_model, trained_vocab));
  return util::fuzzing::WriteNumberedSeeds(dir, seeds);
}

}  // namespace

int main(int argc, char** argv) { return util::fuzzing::SeedWriterMain(argc, argv, Write); }
