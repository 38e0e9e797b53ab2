// Writes the seeds of preproc_components_options_fuzzer into the folder
// argv[1]: a selector byte (0 add-period, 1 spelling, 2 lower-casing, 3
// decompounding) and an option text, the decompounder's with a model made
// by the compound-model writer.
#include <string>
#include <vector>

#include "nlp/components/component_utilities.h"
#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"
#include "util/fuzzing/seed_files.h"

namespace {

bool WriteSeeds(const std::string& dir) {
  nlp::CompoundVocabulary vocab = nlp::fixtures::MakeCompoundVocabulary(
      5, 3, 20, {{"haus", 10}, {"t\xC3\xBCr", 10}}, {"rathaus"});
  vocab.mutable_morphemes()->add_linking_morphemes("s");
  vocab.mutable_morphemes()->add_separable_prefixes("ge/");
  std::string model_spec = "model_spec";
  AppendRawOptionValue(nlp::fixtures::WriteCompoundModel({vocab}), &model_spec);

  const std::vector<std::string> seeds = {
      std::string(1, '\0') + "max_sent_len=30:use_wpm_tokens=true:mode=annotate",
      std::string(1, '\0') + "max_sent_len=4:ignore_punct_sequences=1:skip_operation=f",
      std::string(1, '\1') + "mode=annotate",
      std::string(1, '\1') + "mode=TOKENIZE",
      std::string(1, '\2') + "activate_languages=en,de,tr",
      std::string(1, '\2'),
      std::string(1, '\3') + model_spec,
      std::string(1, '\3') + model_spec + ":activate_languages=de:use_suffix_annotations=true",
  };
  bool ok = true;
  for (size_t i = 0; i < seeds.size(); ++i) {
    ok &= util::fuzzing::WriteSeed(dir, "seed_" + std::to_string(i), seeds[i]);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
