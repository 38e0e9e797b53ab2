// Seed writer of the spec-list fuzz targets: spec lists assembled with the
// option writers (QuoteOptionValue, AppendRawOptionValue), naming the fake
// preprocessing components that the pipeline target registers, with
// reserved options, quoted values and raw values holding separators.
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "nlp/components/component_utilities.h"
#include "util/fuzzing/seed_files.h"

namespace {

bool WriteSeeds(const std::string& dir) {
  std::string raw = "PreprocFakeOptions/o:model";
  AppendRawOptionValue(std::string("a,b\0:\"", 6), &raw);
  const std::vector<std::string> lists = {
      "PreprocFakeUpper/up",
      "PreprocFakeUpper/up,PreprocFakeMark/mark",
      absl::StrCat("PreprocFakeOptions/o:mode=", QuoteOptionValue("annotate:all, \"x\"")),
      raw + ",PreprocFakeUpper/up",
      "PreprocFakeSplit/s:iteration=2:itinerary=1:is_sequential=true,PreprocFakeMark/mark",
      "PreprocFakeArbitrary/a:jobname=j:k=v:flag,,PreprocFakeUpper",
      absl::StrJoin({"PreprocFakeUpper/x", "PreprocFakeMark/x", "PreprocNothing/n"}, ","),
  };
  bool ok = true;
  for (size_t i = 0; i < lists.size(); ++i) {
    ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("spec_list_", i), lists[i]);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
