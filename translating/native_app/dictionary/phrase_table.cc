/*
 * Turns a sentence's source word ids into a phrase table mapping source text to target text and
 * cost. BuildPhraseTable starts a chain at each position from that word's translates entry.
 * AppendNextTrans follows n-gram continuations one word at a time, and AppendTerminalTarg turns
 * each entry it reaches into flat records in one int32 vector. ExtractPhrases decodes the records
 * into text. LookupDictionarySTT answers a whole sentence only when the table holds a
 * whole-sentence target for its joined tokens.
 */
#include "translating/native_app/dictionary/phrase_table.h"


#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "translating/native_app/dictionary/bit_array.h"
#include "translating/native_app/dictionary/diagnostics.h"
#include "translating/native_app/dictionary/list_entries.h"
#include "translating/native_app/dictionary/nearby_lookup.h"
#include "translating/native_app/dictionary/quantized_score.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/word_lists.h"
#include "translating/native_app/dictionary/word_text.h"

namespace translating::native_app::mergeddict {

// The translates segment holding s stores one field per id from its firstnum on, w[1] + w[2] bits
// wide, in a bit array at kParam36Offset. Example: widths 20 and 4 with s = firstnum + 3 read 24
// bits at bit 72. Returns 0 when no segment holds s.
uint32_t TranslatesEntry(const DictSegments& state, uint32_t s) {
  const SegmentEntry* seg = FindContainingSegment(state.translates, s);
  if (seg == nullptr) return 0;
  const std::array<int, 6> w = UnpackFieldWidths(SegmentU32(*seg, kParam40Offset));
  const uint32_t width = w[1] + w[2];
  const BitArray bits = BitArray::AtSegmentOffset(*seg, SegmentU32(*seg, kParam36Offset));
  return ReadBitField(bits, (uint64_t{s} - SegmentFirstNum(*seg)) * width, width);
}

namespace {

// Packs start into the high 16 bits and length into the low 16; ExtractPhrases unpacks them the
// same way.
int32_t SpanWord(int start, int length) {
  return static_cast<int32_t>((static_cast<uint32_t>(start) << 16) |
                              (static_cast<uint32_t>(length) & 0xFFFF));
}

// A record is the span word, the score code, the target count, then the targets.
void AppendRecord(int start, int length, int code, const std::vector<uint32_t>& targets,
                  std::vector<int32_t>* records) {
  records->push_back(SpanWord(start, length));
  records->push_back(code);
  records->push_back(static_cast<int32_t>(targets.size()));
  for (uint32_t t : targets) records->push_back(static_cast<int32_t>(t));
}

}  // namespace

bool AppendTerminalTarg(const DictSegments& state, const std::vector<int32_t>& ids, int start,
                        int length, uint32_t entry, std::vector<int32_t>* records) {
  // A whole-sentence code is kept only when the span covers every id.
  const bool whole = start == 0 && static_cast<size_t>(length) == ids.size();
  const uint32_t t = EntryTarget(entry);
  const int code = EntryScoreCode(entry);
  // Targets 0 and 1 are recorded as they are; ExtractPhrases turns 1 into the span's first source
  // word.
  if (t <= 1) {
    AppendRecord(start, length, code, {t}, records);
    return true;
  }
  const SegmentEntry* seg = FindContainingSegment(state.trg_word_lists, t);
  if (seg == nullptr) {
    DiagnosticOut() << absl::StrFormat("  FindContainingSegment(t%d) failed\n",
                                       static_cast<int>(t));
    return false;
  }
  const uint32_t pair = TypePair(SegmentTypeOf(*seg));
  if (pair == kSharedWordsLangA || pair == kTargetOnlyWordsLangA) {
    // A plain word target gives one record with that single target.
    if (code != kWholeSentenceCode || whole) AppendRecord(start, length, code, {t}, records);
    return true;
  }
  if (pair != kPhrasesLangA) {
    DiagnosticOut() << absl::StrFormat("  Error: AppendTerminalTarg not phrase, not word %d.%d\n",
                                       code, static_cast<int>(t));
    return false;
  }
  std::vector<PhraseAlternative> alternatives;
  if (!ReadPhraseEntry(*seg, t, code, &alternatives)) return false;
  for (const PhraseAlternative& alt : alternatives) {
    // Whole-sentence alternatives are dropped unless the span is whole.
    if (alt.score_code == kWholeSentenceCode && !whole) continue;
    std::vector<uint32_t> targets;
    for (size_t i = 0; i < alt.words.size(); ++i) {
      // A 0 after the first word ends the alternative's word list; a 0 in the first place is kept.
      if (i > 0 && alt.words[i] == 0) break;
      targets.push_back(alt.words[i]);
    }
    AppendRecord(start, length, alt.score_code, targets, records);
  }
  return true;
}

bool AppendNextTrans(const DictSegments& state, const std::vector<int32_t>& ids, int depth,
                     int start, int length, uint32_t entry, std::vector<int32_t>* records) {
  // Each continuation extends the span by one word. The chain is followed in
  // a loop, not by recursion, since a dictionary whose n-grams continue into
  // themselves makes it as long as the text. Only the first step decides the
  // result: once a continuation has been taken the answer is true.
  for (bool continued = false;; continued = true, ++depth, ++length) {
    const uint32_t t = EntryTarget(entry);
    if (t <= 1) {
      // Deeper in a chain, a target of 0 or 1 adds no record.
      if (depth != 0) return continued;
      const bool ok = AppendTerminalTarg(state, ids, start, length, entry, records);
      return continued || ok;
    }
    const SegmentEntry* seg = FindContainingSegment(state.trg_word_lists, t);
    if (seg == nullptr) {
      DiagnosticOut() << absl::StrFormat("AppendNextTrans FindContainingSegment(t%d) failed\n",
                                         static_cast<int>(t));
      return continued;
    }
    if (!IsNgramListType(SegmentTypeOf(*seg))) {
      const bool ok = AppendTerminalTarg(state, ids, start, length, entry, records);
      return continued || ok;
    }
    NgramRecord record;
    if (!ReadNgramRecord(*seg, t, &record)) return continued;
    // An own_entry of 2 or more means the n-gram so far has its own translation, which is recorded
    // before trying to extend it.
    if (record.own_entry >= 2 &&
        !AppendTerminalTarg(state, ids, start, length, record.own_entry, records)) {
      return continued;
    }
    const size_t next = static_cast<size_t>(start) + length;
    // Reaching the end of ids, or having no continuations, ends the chain as a success.
    if (next >= ids.size() || record.continuations == 0) return true;
    uint32_t continuation;
    // The continuation is selected by the id of the next word in the sentence.
    if (!FindContinuation(record, static_cast<uint32_t>(ids[next]), &continuation)) return true;
    if (continuation == 0) return true;
    entry = continuation;
  }
}

PhraseTable BuildPhraseTable(const DictSegments& state, const std::vector<int32_t>& ids) {
  std::vector<int32_t> records;
  // Every position starts a chain of length 1 at depth 0; the return values are not used.
  for (size_t p = 0; p < ids.size(); ++p) {
    AppendNextTrans(state, ids, 0, static_cast<int>(p), 1,
                    TranslatesEntry(state, static_cast<uint32_t>(ids[p])), &records);
  }
  PhraseTable table;
  ExtractPhrases(state, ids, records, &table);
  return table;
}

void ExtractPhrases(const DictSegments& state, const std::vector<int32_t>& ids,
                    const std::vector<int32_t>& records, PhraseTable* table) {
  size_t r = 0;
  // Walks the records in order; a record cut short at the end stops the walk.
  while (r + 3 <= records.size()) {
    const uint32_t span = static_cast<uint32_t>(records[r]);
    const int start = static_cast<int>(span >> 16);
    const int length = static_cast<int>(span & 0xFFFF);
    const int code = records[r + 1];
    const size_t n = static_cast<size_t>(records[r + 2]);
    const size_t targets = r + 3;
    r = targets + n;
    if (r > records.size()) break;
    bool first_is_source = n > 0 && records[targets] == 1;
    bool later_source = false;
    for (size_t i = 1; i < n; ++i) later_source |= records[targets + i] == 1;
    // Skips records whose first target is 1 and whose later targets hold no 1.
    if (first_is_source && !later_source) continue;

    std::vector<std::string> source_words;
    // Source text covers the span, limited to the range of ids.
    for (int i = start; i < start + length && static_cast<size_t>(i) < ids.size(); ++i) {
      source_words.push_back(SourceWordText(state, static_cast<uint32_t>(ids[i])));
    }
    const std::string source = absl::StrJoin(source_words, " ");
    std::vector<std::string> target_words;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t id = static_cast<uint32_t>(records[targets + i]);
      // Target 1 becomes the text of the span's first source word, or empty text when start is
      // past the ids.
      if (id == 1) {
        target_words.push_back(static_cast<size_t>(start) < ids.size()
                                   ? SourceWordText(state, static_cast<uint32_t>(ids[start]))
                                   : std::string());
      } else {
        target_words.push_back(TargetWordText(state, id));
      }
    }
    const std::string target = absl::StrJoin(target_words, " ");
    // The score code is decoded with the target phrase parameters.
    const float cost = DecodeQuantizedScore(state.trg_phrases_params, code);
    // The first cost for a source and target pair is kept; later duplicates are ignored and not
    // logged.
    if ((*table)[source].emplace(target, cost).second) {
      VLOG(2) << StringPrintf("phrases[%d,%d] %s => c%f %s", start, length, source.c_str(),
                              cost, target.c_str());
    }
  }
}

bool LookupDictionarySTT(const DictSegments& state, absl::string_view sentence,
                         std::string* output) {
  // Splits on spaces and tabs and drops empty tokens.
  const std::vector<std::string> tokens =
      absl::StrSplit(sentence, absl::ByAnyChar(" \t"), absl::SkipEmpty());
  std::vector<std::string> internal_tokens;
  std::vector<int32_t> ids;
  LookupSourceTokens(state, tokens, &internal_tokens, &ids);
  const PhraseTable table = BuildPhraseTable(state, ids);
  const auto it = table.find(absl::StrJoin(internal_tokens, " "));
  if (it == table.end()) return false;
  for (const auto& [target, cost] : it->second) {
    // Only a target whose cost equals kWholeSentenceScore answers; the first such target in the
    // map's order is taken, and any other costs give false.
    if (cost == kWholeSentenceScore) {
      *output = target;
      return true;
    }
  }
  return false;
}

}  // namespace translating::native_app::mergeddict
