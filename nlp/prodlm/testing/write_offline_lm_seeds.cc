// Seed writer of offline_lm_fuzzer: models made by the LM builder for every
// table kind, map constraint and direction, with both padding factors, and
// string-keyed maps, each behind the target's padding byte (odd: 1, even: 8).
#include <map>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "tools/lm_builder/approx_map_writer.h"
#include "tools/lm_builder/lm_builder.h"
#include "tools/lm_builder/segment_writer.h"
#include "util/fuzzing/seed_files.h"

namespace {

std::string PaddingByte(int padding) { return std::string(1, padding == 1 ? '\1' : '\0'); }

bool WriteSeeds(const std::string& dir) {
  std::vector<lm_builder::IdNgram> ngrams;
  for (uint32_t a = 2; a < 10; ++a) {
    ngrams.push_back({{a}, static_cast<float>(a)});
    ngrams.push_back({{a, a + 1}, 1.0f, 0.5f});
    ngrams.push_back({{a, a + 1, a + 2}, 0.5f});
  }
  bool ok = true;
  int index = 0;
  for (auto kind : {lm_builder::TableKind::kBloomier1, lm_builder::TableKind::kBloomier2,
                    lm_builder::TableKind::kBloomier3, lm_builder::TableKind::kBloomier4,
                    lm_builder::TableKind::kUnary, lm_builder::TableKind::kTest}) {
    for (int padding : {1, 8}) {
      for (int constraint : {0, 1, 2}) {
        lm_builder::LmBuildOptions options;
        options.padding_factor = padding;
        options.map.tables.kind = kind;
        options.map.tables.tables_per_set = constraint == 1 ? 2 : 1;
        options.map.constraint_type = constraint;
        options.map.direction = constraint == 2 ? 0 : 1;
        std::string segment;
        lm_builder::LmBuildReport report;
        if (!lm_builder::BuildFromIds(ngrams, options, &segment, &report)) return false;
        ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("lm_", index++),
                                       PaddingByte(padding) + segment);
      }
    }
  }
  const std::map<std::string, long long> entries = {{"", 1}, {"a", -2}, {"hello", 3}};
  for (int padding : {1, 8}) {
    lm_builder::SegmentWriter out(padding);
    lm_builder::TableOptions tables;
    lm_builder::TableStats stats;
    if (!lm_builder::WriteApproxMap(entries, 77, tables, &out, &stats)) return false;
    ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("approx_map_", padding),
                                   PaddingByte(padding) + out.bytes());
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
