// Seeds of state_fuzzer: writer-made dictionaries holding every segment
// kind the dictionary state reads, with the flags byte in front.
#include <string>
#include <vector>

#include "i18n/languages/language_enum.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "translating/native_app/dictionary/testing/state_dictionary.h"
#include "util/fuzzing/seed_files.h"

namespace mergeddict = translating::native_app::mergeddict;
namespace fixtures = translating::native_app::mergeddict::fixtures;

namespace {

fixtures::ExtraSegment Extra(uint16_t type, const std::string& payload, uint8_t minor = 0) {
  fixtures::ExtraSegment e;
  e.spec.type = type;
  e.spec.minor = minor;
  e.spec.payload = payload;
  return e;
}

std::string Seed(uint8_t flags, const fixtures::StateDictionaryOptions& options) {
  return std::string(1, static_cast<char>(flags)) +
         mergeddict::fuzz::JoinFiles(fixtures::BuildStateDictionary(options).Files());
}

bool WriteSeeds(const std::string& dir) {
  std::vector<std::string> seeds;
  fixtures::StateDictionaryOptions plain;
  seeds.push_back(Seed(1, plain));
  fixtures::StateDictionaryOptions reverse;
  reverse.src = "es";
  reverse.trg = "en";
  reverse.two_encodings = true;
  seeds.push_back(Seed(1 | 4, reverse));

  // Language model, decoder options, compound splitter, reordering,
  // segmentation, C2C and the update patch.
  fixtures::StateDictionaryOptions full;
  vesk::DecoderOptions options;
  options.set_src_lang(i18n::languages::ENGLISH);
  options.set_trg_lang(i18n::languages::SPANISH);
  auto* text = options.add_mode_options();
  text->set_mode(vesk::DecoderModeOptions::TEXT);
  text->set_preproc_todo("upp:lc");
  full.extra = {fixtures::TargetLanguageModel({"hola", "mundo"}),
                Extra(mergeddict::kSegDecoderOptionsLangA,
                      fixtures::CountedBlob(options.SerializeAsString())),
                Extra(mergeddict::kSegCompoundSplitterModelA,
                      std::string("length=1a:xy\xff\xff\xff\xff")),
                Extra(mergeddict::kSegReorderModelLangA, fixtures::SizedPayload("model")),
                Extra(mergeddict::kSourceSegmentationLangA, fixtures::U32Payload(1)),
                Extra(mergeddict::kSegC2CLangA,
                      fixtures::C2CPayload({{1, 2}}, {{1, 2}}, {}, {{1, 1}}))};
  const fixtures::StateDictionary plain_dict = fixtures::BuildStateDictionary(plain);
  fixtures::ExtraSegment update = Extra(
      mergeddict::kSegUpdateLangA, plain_dict.from.substr(48 + 32, plain_dict.table_length - 32));
  update.spec.firstnum = 2;
  update.spec.nextnum = plain_dict.src_next;
  full.update = {update};
  seeds.push_back(Seed(1, full));

  // Neural segments.
  fixtures::StateDictionaryOptions neural;
  nlp::NMTDecoderOptions nmt;
  nmt.set_src_lang(i18n::languages::ENGLISH);
  nmt.set_preproc_todo("upp_noseg:lc");
  nmt.set_model_version("seed");
  neural.extra = {
      Extra(mergeddict::kSegSrcWPMModelLangA,
            fixtures::SizedPayload(
                SerializeWordPieceModel(morva_nmt::fixtures::MarkedModel({"h", "w"})))),
      Extra(mergeddict::kSegSrcWPMVocabLangA, fixtures::SizedPayload("v")),
      Extra(mergeddict::kSegTrgWPMVocabLangA, fixtures::SizedPayload("v")),
      Extra(mergeddict::kSegNMTDecOptionsLangA, fixtures::SizedPayload(nmt.SerializeAsString())),
      Extra(mergeddict::kSegNMTGraphLangA, fixtures::SizedPayload("graph"))};
  seeds.push_back(Seed(1 | 2, neural));

  bool ok = true;
  for (size_t i = 0; i < seeds.size(); ++i) {
    ok &= util::fuzzing::WriteSeed(dir, "seed_" + std::to_string(i), seeds[i]);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) { return util::fuzzing::SeedWriterMain(argc, argv, WriteSeeds); }
