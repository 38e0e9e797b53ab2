// Writes the seeds of sort_reordering_fuzzer into the folder argv[1]:
// whole writer-made reordering models (with and without a cluster map and
// quantized embeddings) and a few broken images (one whose POS network
// lacks its embedding matrices).
#include <map>
#include <string>

#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"
#include "util/fuzzing/seed_files.h"

using namespace nlp_tovi::mobile;
using namespace nlp_tovi::mobile::fixtures;

namespace {

bool WriteSeeds(const std::string& dir) {
  const std::string marker = WriteReorderingModel(MarkerModel());
  std::map<std::string, std::string> seeds = {
      {"marker", marker},
      {"constant", WriteReorderingModel(ConstantModel(0.0f, 5.0f, 5.0f))},
      {"clusters", WriteReorderingModel(ClusterModel())},
      {"quantized", WriteReorderingModel(QuantizedModel())},
      {"tagger_without_embeddings", WriteReorderingModel(TaggerWithoutEmbeddingsModel())},
      {"truncated", marker.substr(0, marker.size() / 2)},
      {"signature_only", marker.substr(0, 25)},
  };
  for (const auto& [name, bytes] : seeds) {
    if (!util::fuzzing::WriteSeed(dir, name, bytes)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) { return util::fuzzing::SeedWriterMain(argc, argv, WriteSeeds); }
