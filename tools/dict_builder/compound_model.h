// The compound model a dictionary carries for its source language, which
// the decompounding step of the dictionary's preprocessing reads: the words
// of a word list (for German the compound parts that
// tools/compound_model/gen_german_compound_parts.py makes) and every
// one-word source phrase of the phrase table, all with the same count.
// With equal counts the splitter prefers the fewest parts, so a word the
// table translates stays whole and an unknown compound splits into known
// parts ("wasserzuleitung" into "wasser zuleitung"). Words of fewer than
// four characters are left out (as parts they split inflected forms:
// "seiner" into "sein er"). German gets its linking morphemes (s, es, n,
// en, e, er, ens); words of fewer than six characters are never split.
#ifndef TOOLS_DICT_BUILDER_COMPOUND_MODEL_H_
#define TOOLS_DICT_BUILDER_COMPOUND_MODEL_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/languages/language_enum.h"

namespace translating::dict_builder {

// The words of a word list: one word a line, '#' lines and blank lines
// skipped, a trailing CR and a leading byte-order mark ignored. False with
// "<name>:<line>: <reason>" for a line that is not UTF-8 or holds white
// space inside the word.
bool ReadCompoundWords(absl::string_view text, const std::string& name,
                       std::vector<std::string>* words, std::string* error);

// The source phrases of a phrase table's lines that are one word (no
// space), as written; comment and blank lines are skipped, malformed lines
// ignored (the table reader reports them).
std::vector<std::string> OneWordSourcePhrases(absl::string_view table_text);

// The serialised model (one vocabulary, for `language`).
std::string BuildCompoundModel(i18n::languages::Language language,
                               const std::vector<std::string>& words);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_COMPOUND_MODEL_H_
