// Candidate translations of the spans of a sentence, read from the
// translation table, the n-gram lists and the phrase lists.
//
// Phrase records are int32 runs {start << 16 | length, score code, n, n
// target ids}, one per candidate of a source span. Inconsistent dictionary
// data ends only the candidates of the span concerned, with the lines the
// functions below document on standard output.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_PHRASE_TABLE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_PHRASE_TABLE_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/dict_segments.h"

namespace translating::native_app::mergeddict {

// Source phrase -> target phrase -> cost; both maps compare byte-wise.
using PhraseTable = std::map<std::string, std::map<std::string, float>>;

// Translation entry of source word s, 0 when no Translates segment holds it.
uint32_t TranslatesEntry(const DictSegments& state, uint32_t s);

// Follows `entry` of the span [start, start + length) through the n-gram
// lists, appending candidates to `records`. Prints
// "AppendNextTrans FindContainingSegment(t<t>) failed" when no target list
// holds the reference.
bool AppendNextTrans(const DictSegments& state, const std::vector<int32_t>& ids, int depth,
                     int start, int length, uint32_t entry, std::vector<int32_t>* records);

// Appends the candidates that `entry` names for the span: one word, a pass
// through (1), nothing (0) or the alternatives of a phrase-list entry.
// Whole-sentence candidates (score code 4088) are kept only for the span of
// all ids.
bool AppendTerminalTarg(const DictSegments& state, const std::vector<int32_t>& ids, int start,
                        int length, uint32_t entry, std::vector<int32_t>* records);

PhraseTable BuildPhraseTable(const DictSegments& state, const std::vector<int32_t>& ids);

// Adds the records' pairs to `table`; the first cost of a pair stays.
void ExtractPhrases(const DictSegments& state, const std::vector<int32_t>& ids,
                    const std::vector<int32_t>& records, PhraseTable* table);

// The whole-sentence answer stored for a normalised sentence, if any.
bool LookupDictionarySTT(const DictSegments& state, absl::string_view sentence,
                         std::string* output);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_PHRASE_TABLE_H_
