/*
 * Builds the seed corpus of the neural-model fuzz target. A SeedModel holds options, a random
 * model and two vocabularies, and Bytes() packs them with JoinFuzzInput. NmtFuzzSeeds adds the
 * valid seeds first. It then adds one broken seed per mutation, each made from a fresh SeedModel
 * of n 3, s 5, v 5 and seed 7, changed by a single lambda.
 */
#include "nlp/lexmora/vesk/nmt_decoder/testing/nmt_seed_models.h"

#include <cstring>
#include <limits>

#include "absl/strings/str_cat.h"
#include "nlp/lexmora/vesk/nmt_decoder/model_image.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/model_image_writer.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/nmt_fuzz_input.h"

namespace morva_nmt {
namespace fixtures {
namespace {

struct SeedModel {
  nlp::NMTDecoderOptions options;
  RawModel model;
  std::string src_vocab;
  std::string trg_vocab;
  bool shared = false;
  // The number of bytes cut from the end of the written image.
  size_t cut = 0;

  // The vocabularies have exactly s and v lines here, since every size used is at least 3.
  SeedModel(int n, int s, int v, uint32_t seed, bool shared_vocab)
      : model(RandomModel({n, s, v}, seed)),
        src_vocab(VocabText(s)),
        trg_vocab(VocabText(v)),
        shared(shared_vocab) {
    options.set_num_lstms(2);
    options.set_num_nodes(n);
    options.set_src_vocab_size(s);
    options.set_trg_vocab_size(v);
    options.set_max_length_factor(2.0f);
    options.set_num_buckets(4);
    options.set_min_length(2);
    options.set_log_length_factor(0.5f);
    options.set_batch_size(8);
  }

  std::string Bytes() const {
    FuzzParts parts;
    parts.options = options.SerializeAsString();
    parts.src_vocab = src_vocab;
    parts.trg_vocab = trg_vocab;
    parts.shared_vocab = shared;
    parts.image = WriteModelImage(model);
    // Cutting 1 byte from a padded image leaves the last block one byte short of its padding; cut
    // must not exceed the image size.
    parts.image.resize(parts.image.size() - cut);
    return JoinFuzzInput(parts);
  }
};

}  // namespace

std::vector<std::pair<std::string, std::string>> NmtFuzzSeeds() {
  std::vector<std::pair<std::string, std::string>> seeds;
  seeds.emplace_back("valid_n2_s5_v5", SeedModel(2, 5, 5, 1, false).Bytes());
  // The shared seed still holds a target vocabulary, but JoinFuzzInput writes the shared marker
  // with no bytes in its place.
  seeds.emplace_back("valid_n3_s6_v4_shared", SeedModel(3, 6, 4, 2, true).Bytes());
  seeds.emplace_back("valid_n5_s7_v9", SeedModel(5, 7, 9, 3, false).Bytes());
  {
    SeedModel m(4, 6, 6, 4, false);
    SetAllToZeroPoint(&m.model);
    seeds.emplace_back("valid_zero_points", m.Bytes());
  }
  {
    // Valid but extreme: the length limit and the bucket number must be
    // capped before any conversion to int.
    SeedModel m(2, 5, 5, 5, false);
    // 3e38 is near the float maximum and 1e-44 is a subnormal value. A batch size of -1 is also
    // expected to be accepted.
    m.options.set_max_length_factor(3e38f);
    m.options.set_log_length_factor(1e-44f);
    m.options.set_batch_size(-1);
    seeds.emplace_back("valid_extreme_factors", m.Bytes());
  }

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Every broken seed starts from the same valid model, so each differs from a valid input by
  // exactly its one mutation.
  const auto broken = [&](const std::string& name, auto mutate) {
    SeedModel m(3, 5, 5, 7, false);
    mutate(&m);
    seeds.emplace_back(absl::StrCat("bad_", name), m.Bytes());
  };
  broken("lstms", [](SeedModel* m) { m->options.set_num_lstms(1); });
  broken("buckets", [](SeedModel* m) { m->options.clear_num_buckets(); });
  broken("negative_size", [](SeedModel* m) {
    m->model[kEncEmb].override_size = true;
    // A negative size field in the first block.
    m->model[kEncEmb].size_field = -32;
  });
  broken("huge_size", [](SeedModel* m) {
    m->model[kDecEmb].override_size = true;
    // The largest int32 size field, far beyond the image's length.
    m->model[kDecEmb].size_field = std::numeric_limits<int32_t>::max();
  });
  broken("nan_range", [nan](SeedModel* m) { m->model[kAttenU].max = nan; });
  broken("inf_range", [](SeedModel* m) {
    m->model[kSoftmaxB].min = -std::numeric_limits<float>::infinity();
  });
  // Puts 0 into one byte, the value RandomModel never draws for restricted blocks.
  broken("zero_byte", [](SeedModel* m) { m->model[kDecLstm1Trans].data[3] = 0; });
  broken("truncated_padding", [](SeedModel* m) { m->cut = 1; });
  // One extra data byte. Because the size field follows data.size(), the header agrees with the
  // data, but the block is longer than its shape's count.
  broken("trailing_byte", [](SeedModel* m) { m->model[kSoftmaxB].data.push_back(1); });
  // Six lines where the source vocabulary size is 5.
  broken("vocab_too_long", [](SeedModel* m) { m->src_vocab = VocabText(6); });
  // Five lines for v 5, with "a" in the third line where "<unk>" would be.
  broken("vocab_no_unk", [](SeedModel* m) { m->trg_vocab = "<s>\n</s>\na\nb\nc\n"; });
  return seeds;
}

}  // namespace fixtures
}  // namespace morva_nmt
