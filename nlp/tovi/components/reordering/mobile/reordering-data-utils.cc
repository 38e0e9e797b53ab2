/*
 * Makes one pass over the predicted order that checks it is a permutation of the token indexes,
 * joins the words in that order and builds the inverse positions. Only after that pass does it
 * replace the three extension fields. For example, order {2,0,1} over words a b c gives text "c a
 * b" and inverse {1,2,0}.
 */
#include "nlp/tovi/components/reordering/mobile/reordering-data-utils.h"

#include <string>

#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {

void WritePredictedOrder(const std::vector<int>& predicted_order, Sentence* sentence) {
  // An empty sentence needs an empty order and writes an empty text.
  const int n = sentence->token_size();
  CHECK(static_cast<int>(predicted_order.size()) == n)
      << "predicted_order.size() == sentence->token_size()";
  // Every entry starts at -1, so a token named a second time is caught by its already-set entry.
  std::vector<int> inverse(n, -1);
  std::string text;
  for (int j = 0; j < n; ++j) {
    const int token = predicted_order[j];
    CHECK(token >= 0 && token < n && inverse[token] == -1) << "Bad predicted order entry " << token;
    text += sentence->token(token).word();
    if (j + 1 < n) text += ' ';
    inverse[token] = j;
  }
  // Reached only after every entry has passed the CHECK, so the fields are never left half
  // rewritten.
  ReorderingForSentence* reordering =
      sentence->MutableExtension(ReorderingForSentence::reordering);
  reordering->clear_predicted_reordered_text();
  reordering->add_predicted_reordered_text(text);
  reordering->clear_predicted_order();
  for (int entry : predicted_order) reordering->add_predicted_order(entry);
  reordering->clear_reordered_position();
  for (int entry : inverse) reordering->add_reordered_position(entry);
}

}  // namespace mobile
}  // namespace nlp_tovi
