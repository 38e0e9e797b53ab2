/*
 * Finds a query's lexicon entries. The word is coded and looked up in the source word lists, then
 * its translates entry is followed into the target lists, through any chain of n-gram own entries,
 * to a phrase entry. Each phrase alternative becomes label-to-phrase pairs in a multimap. Labels
 * are cleaned by CleanLexiconLabel, and when `traditional` is set the phrase goes through the C2C
 * conversion.
 */
#include "translating/native_app/dictionary/lexicon_items.h"

#include <set>
#include <vector>

#include "absl/strings/strip.h"
#include "base/logging.h"
#include "translating/native_app/dictionary/chinese_script.h"
#include "translating/native_app/dictionary/list_entries.h"
#include "translating/native_app/dictionary/nearby_lookup.h"
#include "translating/native_app/dictionary/phrase_table.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/word_lists.h"
#include "translating/native_app/dictionary/word_text.h"

namespace translating::native_app::mergeddict {

// "_pos_noun_" becomes "noun". "_pos_" loses its trailing '_' first and so stays "_pos", because
// the prefix no longer matches.
std::string CleanLexiconLabel(absl::string_view label) {
  if (label == "_pos_unknown_pos_") return std::string();
  while (!label.empty() && label.back() == '_') label.remove_suffix(1);
  absl::ConsumePrefix(&label, "_pos_");
  return std::string(label);
}

void CollectLexiconItems(const DictSegments& state, absl::string_view query, bool traditional,
                         std::multimap<std::string, std::string>* lexicon) {
  CHECK(lexicon != nullptr);
  const std::string coded = EncodeWord(state.src_encoding, query);
  // A query the encoding cannot code yields no items.
  if (coded.empty()) return;
  uint32_t id = 0;
  // The first word list with a hit wins; segments of other types in the list are skipped.
  for (const SegmentEntry& list : state.src_word_lists) {
    if (!IsWordListType(SegmentTypeOf(list))) continue;
    id = LookupEncodedNearby(coded, list, state.src_encoding);
    if (id != 0) break;
  }
  // Id 0 means not found; id 1 gives no items either.
  if (id <= 1) return;
  uint32_t entry = TranslatesEntry(state, id);
  const SegmentEntry* seg = FindContainingSegment(state.trg_word_lists, EntryTarget(entry));
  if (seg == nullptr) return;
  // A chain of n-gram own entries that comes back to an id it has visited
  // would never end; such a chain gives no items.
  std::set<uint32_t> visited;
  while (IsNgramListType(SegmentTypeOf(*seg))) {
    if (!visited.insert(EntryTarget(entry)).second) return;
    entry = NgramOwnEntry(*seg, EntryTarget(entry));
    seg = FindContainingSegment(state.trg_word_lists, EntryTarget(entry));
    if (seg == nullptr) return;
  }
  // Any target other than a phrase list, once the n-gram chain ends, gives no items.
  if (!IsPhraseListType(SegmentTypeOf(*seg))) return;
  std::vector<PhraseAlternative> alternatives;
  if (!ReadPhraseEntry(*seg, EntryTarget(entry), 0, &alternatives)) return;
  for (const PhraseAlternative& alt : alternatives) {
    std::string phrase;
    bool labels = false;
    for (size_t i = 0; i < alt.words.size(); ++i) {
      const uint32_t w = alt.words[i];
      // A zero after the first word starts the labels; a zero in first place is read as a word.
      // For words [5, 8, 0, 12, 13], the phrase is the text of 5 and 8, and labels 12 and 13 each
      // get that phrase.
      if (i > 0 && w == 0) {
        labels = true;
      } else if (labels) {
        // Each label gets the phrase converted once, also after earlier labels.
        const std::string label = CleanLexiconLabel(TargetWordText(state, w));
        // The multimap keeps every pair, so one label can hold several phrases from different
        // alternatives.
        lexicon->emplace(label, traditional ? ConvertChineseScript(state.c2c_data,
                                                                   state.c2c_size, phrase,
                                                                   true, true)
                                            : phrase);
      } else {
        // Words before the labels are joined with single spaces.
        if (!phrase.empty()) phrase += ' ';
        phrase += TargetWordText(state, w);
      }
    }
  }
}

}  // namespace translating::native_app::mergeddict
