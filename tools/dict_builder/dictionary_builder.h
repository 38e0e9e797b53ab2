// Builds the three files of one translation direction from a phrase table,
// target-language n-grams and optionally a neural model:
//   both:   the Encoding, the source word lists (two, split at the middle)
//           and the target word list;
//   from:   the translation table of the source words, the target phrase
//           list (candidates of a source phrase with several targets or a
//           multi-word target, with the score table), the n-gram list
//           (source phrases of several words, followed word by word from
//           the first word's entry), the decoder options, the target
//           language model, the compound model, the reordering model
//           and the neural model's segments;
//   update: empty.
// Each file also carries the build's id (build_id.h), so that the loader
// refuses files of two builds side by side.
// A source language that must be segmented also gets a SourceSegmentation
// segment in the from file (the dictionary state requires one).
// Scores: a probability p becomes the cost -log10 p, clamped to kMaxCost
// and quantised linearly to a 9-bit field (score code = field * 8, decoded
// through a float score table as code * kMaxCost / 4080); further
// candidates of a phrase entry carry their code as a delta from the one
// before. Source words get ids 2 up to the source id limit; target words,
// phrase entries and n-gram records share the target id space below 2^23.
#ifndef TOOLS_DICT_BUILDER_DICTIONARY_BUILDER_H_
#define TOOLS_DICT_BUILDER_DICTIONARY_BUILDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "i18n/languages/language_enum.h"
#include "nlp/prodlm/testing/lm_builder.h"
#include "tools/dict_builder/dictionary_encoding.h"
#include "tools/dict_builder/neural_model_files.h"
#include "tools/dict_builder/phrase_table_reader.h"

namespace translating::dict_builder {

constexpr double kMaxCost = 10.0;

struct DictionaryInput {
  std::string source, target;  // language codes
  std::string table_name;      // the phrase table, for messages
  std::vector<PhrasePair> pairs;
  CharacterSet characters;     // every character of the pairs
  std::vector<nlp::fixtures::NgramEntry> lm;  // target language model, -log10 costs
  int lm_order = 3;
  std::string todo = "upp:lc";
  std::optional<NeuralModelFiles> neural;
  std::string compound_model;  // serialised compound model, or empty
  std::string reorder_model;   // reordering model image, or empty
};

// The phrase-based road's preprocessing todo when the user gives none:
// tokenise and lower-case ("upp:lc"); English source text first gets its
// British spellings turned American ("upp:b2a:lc"); then the decompounder
// ("decomp_src") when the dictionary has a compound model and the word
// reorderer ("reorder_mobile_sort_" and the two language codes) when it has
// a reordering model.
std::string DefaultTodo(i18n::languages::Language source, i18n::languages::Language target,
                        bool compound_model, bool reorder_model);

// The word reorderer's step name for a language pair, as the dictionary
// state registers it.
std::string ReordererStep(i18n::languages::Language source, i18n::languages::Language target);

struct BuildLimits {
  uint32_t source_id_end = 1u << 24;  // source word ids stay below
  uint32_t target_id_end = 1u << 23;  // target-side ids stay below
};

struct DictionaryFiles {
  std::string both, from, update;
};

struct BuildReport {
  uint32_t source_words = 0, target_words = 0, phrase_entries = 0, ngram_records = 0;
  int lm_order = 0;
  bool two_byte_coding = false;
};

// The 9-bit score field of a probability in (0, 1].
uint32_t ScoreField(double probability);
// The 32-byte float score table that decodes score codes to costs.
std::string ScoreTable();

// The version (major * 256 + minor) of the decoder options written for a
// source language: 1.1 (257) for the languages a dictionary must segment
// (Japanese, Chinese, Korean, Thai, ...: their todo keeps the segmenting
// "upp" step, and their sentences are not spaced out character by
// character); 1.0 (256) otherwise, whose "upp" the state reads as
// "upp_noseg".
uint16_t DecoderOptionsVersion(const std::string& source);

// The phrase decoder's options: camera, text and speech modes with the
// given language-model order and preprocessing todo.
std::string DecoderOptionsPayload(i18n::languages::Language source,
                                  i18n::languages::Language target, int lm_order,
                                  const std::string& todo);

// False with *error ("<table>:<line>: ..." where a line is to blame) when
// the input cannot be represented, or when its codes are not a pair
// CheckLanguagePair accepts, given in their normalised form.
bool BuildDictionary(const DictionaryInput& input, const BuildLimits& limits,
                     DictionaryFiles* files, BuildReport* report, std::string* error);

// Writes the files into `dir` under their version-25 names: all three go to
// temporaries first and are renamed once every one is written; on failure
// no file is left behind.
bool WriteDictionaryFiles(const std::string& dir, const std::string& source,
                          const std::string& target, const DictionaryFiles& files,
                          std::string* error);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_DICTIONARY_BUILDER_H_
