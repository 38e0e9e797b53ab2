/*
 * Builds phrase tables for tests: a segment with one token per word, phrase pairs keyed by their
 * split source words, and per-token annotations of a given type carrying one label value each.
 * Annotations index tokens by position, so the table must already have as many tokens as values.
 */
#include "nlp/morva/mt/testing/chart_fixtures.h"

#include "absl/strings/str_split.h"

namespace morva_mt::fixtures {
namespace {

void Annotate(PhraseTable* table, const std::vector<int>& values, nlp::TokenAnnotationType type) {
  for (size_t i = 0; i < values.size(); ++i) {
    // A negative value leaves the token without an annotation.
    if (values[i] < 0) continue;
    // mutable_tokens(i) needs token i to exist: values must not outnumber the tokens.
    nlp::TokenAnnotation* a = table->segment.mutable_tokens(i)->add_annotations();
    a->set_type(type);
    a->add_labels()->set_value(values[i]);
  }
}

}  // namespace

PhraseTable MakeTable(const std::vector<std::string>& tokens) {
  PhraseTable table{morva_nlp::Config(kEnDe)};
  for (const std::string& t : tokens) {
    nlp::Token* token = table.segment.add_tokens();
    token->set_text(t);
    token->set_output_text(t);
  }
  return table;
}

void AddPair(PhraseTable* table, const std::string& src, const std::string& trg, float score,
             int type, const std::vector<double>& features) {
  TrgPhrase phrase;
  // Empty pieces are skipped, so repeated blanks add no empty words.
  phrase.words = absl::StrSplit(trg, ' ', absl::SkipEmpty());
  phrase.aux_words = phrase.words;
  phrase.type = type;
  *phrase.features.mutable_dense() = features;
  // Assigning under the same source and target replaces the earlier score.
  SrcPhrase key = absl::StrSplit(src, ' ', absl::SkipEmpty());
  (*table)[key][phrase] = score;
}

void AnnotateGroups(PhraseTable* table, const std::vector<int>& groups) {
  Annotate(table, groups, nlp::RIFT_GROUP);
}

void AnnotatePositions(PhraseTable* table, const std::vector<int>& positions) {
  Annotate(table, positions, nlp::REORDERED_POSITION);
}

}  // namespace morva_mt::fixtures
