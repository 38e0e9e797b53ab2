// Seed writer of offline_lm_fuzzer: models made by the LM builder for every
// table kind, map constraint and direction, with both padding factors, and
// string-keyed maps, each behind the target's padding byte (odd: 1, even: 8).
#include <map>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "nlp/approx_map/testing/approx_map_writer.h"
#include "nlp/prodlm/testing/lm_builder.h"
#include "nlp/approx_map/testing/segment_writer.h"
#include "util/fuzzing/seed_files.h"

namespace {

// A padding of 1 gives byte 1, and any other padding gives byte 0.
std::string PaddingByte(int padding) { return std::string(1, padding == 1 ? '\1' : '\0'); }

bool WriteSeeds(const std::string& dir) {
  std::vector<nlp::fixtures::IdNgram> ngrams;
  // For a from 2 to 9, this adds a unigram with a value of a, a bigram (a, a+1) with 1.0 and 0.5,
  // and a trigram (a, a+1, a+2) with 0.5. That makes 24 n-grams, and the largest id is 11.
  for (uint32_t a = 2; a < 10; ++a) {
    ngrams.push_back({{a}, static_cast<float>(a)});
    ngrams.push_back({{a, a + 1}, 1.0f, 0.5f});
    ngrams.push_back({{a, a + 1, a + 2}, 0.5f});
  }
  bool ok = true;
  int index = 0;
  // Six kinds times two paddings times three constraints gives 36 seeds, lm_0 to lm_35, numbered
  // with the constraint varying fastest.
  for (auto kind : {nlp::fixtures::TableKind::kBloomier1, nlp::fixtures::TableKind::kBloomier2,
                    nlp::fixtures::TableKind::kBloomier3, nlp::fixtures::TableKind::kBloomier4,
                    nlp::fixtures::TableKind::kUnary, nlp::fixtures::TableKind::kTest}) {
    for (int padding : {1, 8}) {
      for (int constraint : {0, 1, 2}) {
        nlp::fixtures::LmBuildOptions options;
        options.padding_factor = padding;
        options.map.tables.kind = kind;
        // Only constraint 1 uses two tables per set, and only constraint 2 uses direction 0.
        options.map.tables.tables_per_set = constraint == 1 ? 2 : 1;
        options.map.constraint_type = constraint;
        options.map.direction = constraint == 2 ? 0 : 1;
        std::string segment;
        nlp::fixtures::LmBuildReport report;
        // A failed build returns false at once and skips every remaining seed, whereas a failed
        // write only clears ok.
        if (!nlp::fixtures::BuildFromIds(ngrams, options, &segment, &report)) return false;
        ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("lm_", index++),
                                       PaddingByte(padding) + segment);
      }
    }
  }
  // The keys include the empty string, and the values include a negative one.
  const std::map<std::string, long long> entries = {{"", 1}, {"a", -2}, {"hello", 3}};
  for (int padding : {1, 8}) {
    nlp::fixtures::SegmentWriter out(padding);
    nlp::fixtures::TableOptions tables;
    nlp::fixtures::TableStats stats;
    // The writer's padding matches the byte placed before its output, giving the seeds
    // approx_map_1 and approx_map_8.
    if (!nlp::fixtures::WriteApproxMap(entries, 77, tables, &out, &stats)) return false;
    ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("approx_map_", padding),
                                   PaddingByte(padding) + out.bytes());
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
