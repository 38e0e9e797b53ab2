// Labelled alternative translations of a one-word query.
//
// The query's Translates entry leads (through n-gram own entries) to a
// phrase-list entry; every alternative that carries labels after its 0
// marker adds one (label, phrase) pair per label to the lexicon, in order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LEXICON_ITEMS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LEXICON_ITEMS_H_

#include <map>
#include <string>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/dict_segments.h"

namespace translating::native_app::mergeddict {

// With `traditional`, each phrase is converted with the C2C output tables
// (bridge on) before it is added.
void CollectLexiconItems(const DictSegments& state, absl::string_view query, bool traditional,
                         std::multimap<std::string, std::string>* lexicon);

// "_pos_unknown_pos_" -> ""; else trailing '_' removed and a leading
// "_pos_" dropped.
std::string CleanLexiconLabel(absl::string_view label);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LEXICON_ITEMS_H_
