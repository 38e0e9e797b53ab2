/*
 * Builds the three container files of one translation direction from a short list of word pairs:
 * the words are coded with ClassLatinEncoding, split into word lists whose firstnum and nextnum
 * chain the numbering, and written with one AlignedContainerWriter per file, later segments naming
 * earlier ones by the checksum Add returns. The returned StateDictionary also keeps the coded-word
 * id maps and the translation table's checksum and length, so tests can compare them with what the
 * loader reports. TargetLanguageModel builds a unigram model segment to pass in as an extra.
 */
#include "translating/native_app/dictionary/testing/state_dictionary.h"

#include <algorithm>
#include <set>

#include "base/logging.h"
#include "nlp/prodlm/testing/lm_builder.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"

namespace translating::native_app::mergeddict::fixtures {
namespace {

// Widths packed into the table's widths word; each translation entry takes kW1 + kW2 = 32 bits,
// room for MakeEntry's score at bit 23 above the target id.
constexpr int kW0 = 10, kW1 = 16, kW2 = 16, kW3 = 8, kW4 = 4;
// Target ids start here, so every target reference in a table entry is 100 or more.
constexpr uint32_t kTargetFirst = 100;

}  // namespace

StateDictionary BuildStateDictionary(const StateDictionaryOptions& options) {
  // With at least two pairs, halving below leaves the shared list at least one word.
  CHECK_GE(options.translations.size(), 2u);
  StateDictionary dict;
  // E.g. en to es gives side 0, since "en" < "es"; es to en gives side 1.
  dict.side = options.trg < options.src ? 1 : 0;
  const uint16_t src_bit = static_cast<uint16_t>(dict.side);
  const uint16_t trg_bit = static_cast<uint16_t>(1 - dict.side);
  const std::string lower = std::min(options.src, options.trg);
  const std::string higher = std::max(options.src, options.trg);
  const EncodingSpec enc = ClassLatinEncoding();

  std::vector<std::string> src_words, trg_words;
  std::set<std::string> seen_targets;
  for (const auto& [s, t] : options.translations) {
    src_words.push_back(CodeLatin(enc, s));
    // Targets are deduplicated, so a target shared by several sources gets one id; each source
    // word is pushed once per pair.
    if (seen_targets.insert(CodeLatin(enc, t)).second) trg_words.push_back(CodeLatin(enc, t));
  }
  // With the six default pairs, three words go to the shared list and three to the source-only
  // list.
  const size_t half = options.one_source_list ? src_words.size() : src_words.size() / 2;
  const WordListBuild w1 =
      BuildWordList({src_words.begin(), src_words.begin() + half}, 2, &enc);
  const WordListBuild w2 =
      BuildWordList({src_words.begin() + half, src_words.end()}, w1.nextnum, &enc);
  const WordListBuild tl = BuildWordList(trg_words, kTargetFirst, &enc);
  dict.src_ids = w1.ids;
  dict.src_ids.insert(w2.ids.begin(), w2.ids.end());
  dict.trg_ids = tl.ids;
  dict.src_next = w2.nextnum;

  AlignedContainerWriter both(lower, higher);
  SegmentSpec encoding;
  encoding.type = kEncoding;
  encoding.payload = EncodingPayload(enc);
  both.Add(encoding);
  SegmentSpec s1;
  s1.type = kSharedWordsLangA + src_bit;
  s1.firstnum = 2;
  s1.nextnum = w1.nextnum;
  s1.payload = w1.payload;
  const uint32_t sum1 = both.Add(s1);
  SegmentSpec s2;
  s2.type = kSourceOnlyWordsLangA + src_bit;
  s2.depend_src_type = s1.type;
  s2.depend_src = sum1;
  s2.firstnum = w1.nextnum;
  s2.nextnum = w2.nextnum;
  s2.payload = w2.payload;
  // Without a source-only list no s2 is written, so the table's dependency type and checksum fall
  // back to the shared list.
  const uint32_t sum2 = options.one_source_list ? sum1 : both.Add(s2);
  if (options.one_source_list) s2.type = s1.type;
  SegmentSpec t1;
  t1.type = kSharedWordsLangA + trg_bit;
  t1.firstnum = kTargetFirst;
  t1.nextnum = tl.nextnum;
  t1.payload = tl.payload;
  both.Add(t1);
  if (options.two_encodings) both.Add(encoding);
  dict.both = both.Finish();

  // One entry per source id from 2 to src_next - 1, indexed id - 2; ids with no pair keep entry 0.
  std::vector<uint32_t> entries(w2.nextnum - 2, 0);
  for (const auto& [s, t] : options.translations) {
    entries[dict.src_ids.at(CodeLatin(enc, s)) - 2] =
        MakeEntry(dict.trg_ids.at(CodeLatin(enc, t)), 0);
  }
  AlignedContainerWriter from(lower, higher);
  SegmentSpec table;
  table.type = kTranslatesLangA + src_bit;
  table.depend_src_type = s2.type;
  table.depend_src = sum2;
  table.firstnum = 2;
  table.nextnum = w2.nextnum;
  table.payload = TranslatesPayload(PackFieldWidths(kW0, kW1, kW2, kW3, kW4), entries);
  dict.table_checksum = from.Add(table);
  // Add yields only the checksum, so the length comes from encoding the same spec again.
  dict.table_length = static_cast<uint32_t>(BuildSegment(table).size());
  auto flipped = [&](const ExtraSegment& extra) {
    SegmentSpec spec = extra.spec;
    // C2C keeps its stored type (26 or 27) whatever the side.
    if (spec.type != kEncoding && spec.type != kEnd && (spec.type & ~1) != kSegC2CLangA) {
      // Keeps the even LangA base and sets the low bit to the source side, or to the target side
      // for target_side extras.
      spec.type = static_cast<uint16_t>((spec.type & ~1) | (extra.target_side ? trg_bit : src_bit));
    }
    return spec;
  };
  for (const ExtraSegment& extra : options.extra) from.Add(flipped(extra));
  dict.from = from.Finish();

  AlignedContainerWriter update(lower, higher);
  for (const ExtraSegment& extra : options.update) update.Add(flipped(extra));
  dict.update = update.Finish();
  return dict;
}

ExtraSegment TargetLanguageModel(const std::vector<std::string>& words, uint8_t minor) {
  std::vector<nlp::fixtures::NgramEntry> entries;
  for (size_t i = 0; i < words.size(); ++i) {
    nlp::fixtures::NgramEntry e;
    e.words = {words[i]};
    // Costs rise by 0.1 per word: the first word costs 1.0, the third 1.2.
    e.cost = 1.0f + static_cast<float>(i) / 10;
    entries.push_back(e);
  }
  nlp::fixtures::LmBuildOptions options;
  // Minor version 0 takes padding factor 1, any other minor 8.
  options.padding_factor = minor == 0 ? 1 : 8;
  std::string data;
  nlp::fixtures::LmBuildReport report;
  CHECK(nlp::fixtures::BuildFromWords(entries, options, &data, &report));
  ExtraSegment extra;
  extra.spec.type = kTargetLangModelLangA;
  extra.spec.minor = minor;
  extra.spec.payload = data;
  extra.target_side = true;
  return extra;
}

}  // namespace translating::native_app::mergeddict::fixtures
