// Seeds of state_fuzzer: writer-made dictionaries holding every segment
// kind the dictionary state reads, with the flags byte in front. The
// neural seed carries the small trained model of the source tree.
#include <sstream>
#include <string>
#include <vector>

#include "base/logging.h"

#include "i18n/languages/language_enum.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/container_validation.h"
#include "translating/native_app/dictionary/dict_segments.h"
#include "translating/native_app/dictionary/ocr_cache.h"
#include "translating/native_app/dictionary/fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/testing/build_id_writer.h"
#include "translating/native_app/dictionary/testing/container_writer.h"
#include "translating/native_app/dictionary/testing/demo_dictionaries.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "translating/native_app/dictionary/testing/state_dictionary.h"
#include "translating/native_app/dictionary/testing/synthetic_dictionary.h"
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

// Flag bits of the fuzz target (state_fuzzer.cc).
constexpr uint8_t kRepair = 1, kNeural = 2, kReverse = 4, kCacheGiven = 8;

std::string Seed(uint8_t flags, const fixtures::StateDictionaryOptions& options) {
  return std::string(1, static_cast<char>(flags)) +
         mergeddict::fuzz::JoinFiles(fixtures::BuildStateDictionary(options).Files());
}

// The OCR cache file the loader would build for `dict` (source en).
std::string OcrCacheOf(const fixtures::StateDictionary& dict) {
  const std::vector<std::string> files = dict.Files();
  std::vector<mergeddict::DictBuffer> buffers;
  for (const std::string& f : files) {
    buffers.push_back({reinterpret_cast<const uint8_t*>(f.data()), static_cast<uint32_t>(f.size())});
  }
  std::vector<mergeddict::SegmentEntry> table;
  std::ostringstream quiet;
  CHECK(mergeddict::ValidateContainers(buffers, &table, quiet));
  mergeddict::DictSegments segments;
  CHECK(mergeddict::CollectDictSegments(table, dict.side, &segments));
  CHECK_GE(segments.src_word_lists.size(), 2u);
  std::string cache, error;
  CHECK(mergeddict::WriteOcrCache("en", "es", dict.side, segments.src_encoding,
                                  segments.src_word_lists[0], segments.src_word_lists[1], &cache,
                                  &error))
      << error;
  return cache;
}

// A dictionary with the given cache file as the fourth piece.
std::string SeedWithCache(const fixtures::StateDictionary& dict, const std::string& cache) {
  std::vector<std::string> files = dict.Files();
  files.push_back(cache);
  return std::string(1, static_cast<char>(kRepair | kCacheGiven)) +
         mergeddict::fuzz::JoinFiles(files);
}

// The generated dictionary's segments in one file: phrase, n-gram and
// transliteration lists and a C2C body beside the word lists and table.
std::string SyntheticSeed() {
  const auto synthetic = fixtures::BuildSyntheticDictionary(40, 7);
  fixtures::ContainerWriter writer("en", "es");
  for (const mergeddict::SegmentEntry& entry : synthetic->segments.entries()) {
    writer.AddRawSegment(
        std::string(reinterpret_cast<const char*>(entry.segment), entry.length));
  }
  // One source list cannot make an OCR index: the cache given is the empty
  // one a two-byte Encoding would get (header and End).
  const std::string empty = fixtures::ContainerWriter("en", "es").Finish();
  return std::string(1, static_cast<char>(kRepair | kCacheGiven)) +
         mergeddict::fuzz::JoinFiles({writer.Finish(), empty, empty, empty});
}

bool WriteSeeds(const std::string& dir) {
  std::vector<std::string> seeds;
  fixtures::StateDictionaryOptions plain;
  seeds.push_back(Seed(kRepair, plain));
  fixtures::StateDictionaryOptions reverse;
  reverse.src = "es";
  reverse.trg = "en";
  reverse.two_encodings = true;
  seeds.push_back(Seed(kRepair | kReverse, reverse));

  // Language models (target and source characters), decoder options,
  // compound splitter, reordering, segmentation, C2C and the update patch.
  fixtures::StateDictionaryOptions full;
  vesk::DecoderOptions options;
  options.set_src_lang(i18n::languages::ENGLISH);
  options.set_trg_lang(i18n::languages::SPANISH);
  auto* text = options.add_mode_options();
  text->set_mode(vesk::DecoderModeOptions::TEXT);
  text->set_preproc_todo("upp:lc:decomp_src:reorder_mobile_sort_enes");
  for (float w : {-1.0f, -1.0f, -40.0f}) text->add_lm_weight(w);
  text->set_jump_width(2);
  text->set_beamsize_cardinality(5);
  text->set_beamsize_coverage(5);
  fixtures::ExtraSegment char_lm = fixtures::TargetLanguageModel({"h", "e", "l", "o"});
  char_lm.spec.type = mergeddict::kSegSrcCharLMLangA;
  char_lm.target_side = false;
  const std::string compound_model = nlp::fixtures::WriteCompoundModel(
      {nlp::fixtures::MakeCompoundVocabulary(i18n::languages::ENGLISH, 3, 30,
                                             {{"hello", 10}, {"world", 10}})});
  full.extra = {fixtures::TargetLanguageModel({"hola", "mundo"}),
                char_lm,
                Extra(mergeddict::kSegDecoderOptionsLangA,
                      fixtures::CountedBlob(options.SerializeAsString())),
                Extra(mergeddict::kSegCompoundSplitterModelA,
                      fixtures::PaddedCompoundSplitterPayload(compound_model)),
                Extra(mergeddict::kSegReorderModelLangA,
                      fixtures::SizedPayload(nlp_tovi::mobile::fixtures::WriteReorderingModel(
                          nlp_tovi::mobile::fixtures::MarkerModel()))),
                Extra(mergeddict::kSourceSegmentationLangA, fixtures::U32Payload(1)),
                Extra(mergeddict::kSegC2CLangA,
                      fixtures::C2CPayload({{1, 2}}, {{1, 2}}, {}, {{1, 1}}))};
  const fixtures::StateDictionary plain_dict = fixtures::BuildStateDictionary(plain);
  fixtures::ExtraSegment update = Extra(
      mergeddict::kSegUpdateLangA, plain_dict.from.substr(48 + 32, plain_dict.table_length - 32));
  update.spec.firstnum = 2;
  update.spec.nextnum = plain_dict.src_next;
  full.update = {update};
  seeds.push_back(Seed(kRepair, full));
  // Malformed compound splitter header and a reordering model that is none.
  fixtures::StateDictionaryOptions broken = full;
  broken.extra[3] = Extra(mergeddict::kSegCompoundSplitterModelA,
                          std::string("length=1a:xy\xff\xff\xff\xff"));
  broken.extra[4] = Extra(mergeddict::kSegReorderModelLangA, fixtures::SizedPayload("model"));
  seeds.push_back(Seed(kRepair, broken));

  // The demo dictionaries: a bigram language model with phrase-decoder
  // options, and the trained neural model.
  seeds.push_back(Seed(kRepair, fixtures::PhraseDemoDictionary()));
  fixtures::StateDictionaryOptions neural;
  std::string error;
  if (!fixtures::NeuralDemoDictionary(
          std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small", &neural,
          &error)) {
    return false;
  }
  seeds.push_back(Seed(kRepair | kNeural, neural));
  // Neural segments that are no model.
  fixtures::StateDictionaryOptions fake_neural;
  nlp::NMTDecoderOptions nmt;
  nmt.set_src_lang(i18n::languages::ENGLISH);
  nmt.set_preproc_todo("upp_noseg:lc");
  nmt.set_model_version("seed");
  fake_neural.extra = {
      Extra(mergeddict::kSegSrcWPMModelLangA,
            fixtures::SizedPayload(
                SerializeWordPieceModel(morva_nmt::fixtures::MarkedModel({"h", "w"})))),
      Extra(mergeddict::kSegSrcWPMVocabLangA, fixtures::SizedPayload("v")),
      Extra(mergeddict::kSegTrgWPMVocabLangA, fixtures::SizedPayload("v")),
      Extra(mergeddict::kSegNMTDecOptionsLangA, fixtures::SizedPayload(nmt.SerializeAsString())),
      Extra(mergeddict::kSegNMTGraphLangA, fixtures::SizedPayload("graph"))};
  seeds.push_back(Seed(kRepair | kNeural, fake_neural));
  seeds.push_back(SyntheticSeed());

  // The cache file given: the dictionary's own, a stale one (another
  // dictionary's word lists) and bytes that are no container; the last two
  // take the loader's retry without caches.
  const fixtures::StateDictionary demo = fixtures::BuildStateDictionary(fixtures::PhraseDemoDictionary());
  seeds.push_back(SeedWithCache(plain_dict, OcrCacheOf(plain_dict)));
  seeds.push_back(SeedWithCache(plain_dict, OcrCacheOf(demo)));
  seeds.push_back(SeedWithCache(plain_dict, "not a container, only bytes"));

  // Files carrying build ids, as the builder writes them: one build, and
  // its both file beside another build's from and update files.
  std::vector<std::string> one = plain_dict.Files();
  std::vector<std::string> other = demo.Files();
  fixtures::AddBuildId({&one[0], &one[1], &one[2]});
  fixtures::AddBuildId({&other[0], &other[1], &other[2]});
  seeds.push_back(std::string(1, static_cast<char>(kRepair)) + mergeddict::fuzz::JoinFiles(one));
  seeds.push_back(std::string(1, static_cast<char>(kRepair)) +
                  mergeddict::fuzz::JoinFiles({one[0], other[1], other[2]}));

  return util::fuzzing::WriteNumberedSeeds(dir, seeds);
}

}  // namespace

int main(int argc, char** argv) { return util::fuzzing::SeedWriterMain(argc, argv, WriteSeeds); }
