// Writes the seeds of embedding_network_fuzzer into the folder argv[1]
// (created): valid networks (float and quantized embeddings, with and
// without a hidden layer) with their feature texts, a replacement feature
// text, and a few broken models.
#include <string>

#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"
#include "util/fuzzing/seed_files.h"

using namespace nlp_tovi::mobile;
using namespace nlp_tovi::mobile::fixtures;

namespace {

// Layout: two-byte little-endian length of fel, then fel, then the serialized network. A 72-byte
// fel starts with bytes 72, 0; an empty fel gives 0, 0. Only the low 16 bits of the length are
// kept.
std::string Seed(const std::string& fel, const EmbeddingNetworkProto& proto) {
  std::string seed;
  seed.push_back(static_cast<char>(fel.size() & 0xFF));
  seed.push_back(static_cast<char>(fel.size() >> 8));
  return seed + fel + proto.SerializeAsString();
}

// Two spaces of 257x4 and 20x2, each with 2 slots, give 12 inputs; seed 7 makes every call with
// the same arguments produce the same weights. The spec's feature text has two ';'-separated
// groups of two features, matching the two names, the dims "4;2" and the columns.
EmbeddingNetworkProto TwoSpaces(nlp_tovi::QuantizationType type, bool hidden) {
  NetworkShape shape;
  shape.rows = {257, 20};
  shape.cols = {4, 2};
  shape.slots = {2, 2};
  if (hidden) shape.hidden = {6};
  shape.classes = 3;
  shape.embedding_type = type;
  EmbeddingNetworkProto proto = RandomNetwork(shape, 7);
  SetSpecParameter(&proto, "fuzz_features",
                   "offset(-1).word-byte word-byte(-1);"
                   "hashed-char-ngrams(size=2,id_dim=19,use_outside=true) "
                   "offset(1).hashed-char-ngrams(include_terminators=true,id_dim=20)");
  SetSpecParameter(&proto, "fuzz_embedding_names", "bytes;ngrams");
  SetSpecParameter(&proto, "fuzz_embedding_dims", "4;2");
  return proto;
}

// Broken models are derived from valid ones by a single edit each, so every seed fails in one
// known way.
bool WriteSeeds(const std::string& dir) {
  const nlp_tovi::QuantizationType kNone = nlp_tovi::QuantizationType::NONE;
  const nlp_tovi::QuantizationType kUint8 = nlp_tovi::QuantizationType::UINT8;
  const nlp_tovi::QuantizationType kUint4 = nlp_tovi::QuantizationType::UINT4;

  EmbeddingNetworkProto short_floats = TwoSpaces(kNone, true);
  // Drops one hidden float, leaving 12*6 - 1 = 71 values for a 12x6 matrix.
  short_floats.mutable_hidden(0)->mutable_float_values()->RemoveLast();
  EmbeddingNetworkProto too_many_spaces = TwoSpaces(kNone, false);
  // A third slot count with only two embedding matrices.
  too_many_spaces.add_embedding_num_features(1);

  // Seed texts: empty, a valid replacement, an unbalanced one, and one whose first group has three
  // features where the model has two slots.
  const struct {
    const char* name;
    std::string bytes;
  } seeds[] = {
      {"float_hidden", Seed("", TwoSpaces(kNone, true))},
      {"uint8_no_hidden", Seed("", TwoSpaces(kUint8, false))},
      {"uint4_hidden", Seed("", TwoSpaces(kUint4, true))},
      {"replaced_fel", Seed("word-byte(2) offset(-2).word-byte;hashed-char-ngrams(size=1,id_dim=20)",
                            TwoSpaces(kUint8, true))},
      {"fel_error", Seed("offset(1 { word-byte }", TwoSpaces(kNone, false))},
      {"fel_base_past_space", Seed("word-byte word-byte word-byte;word-byte", TwoSpaces(kNone, true))},
      {"short_floats", Seed("", short_floats)},
      {"too_many_spaces", Seed("", too_many_spaces)},
  };
  bool ok = true;
  // Uses &= so every seed is still written after a failure, while the result reports any failure.
  for (const auto& seed : seeds) ok &= util::fuzzing::WriteSeed(dir, seed.name, seed.bytes);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Delegates argument handling to SeedWriterMain, passing WriteSeeds as the writer.
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
