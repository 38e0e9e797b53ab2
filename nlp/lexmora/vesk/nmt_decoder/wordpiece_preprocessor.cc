/*
 * Encodes source words into model pieces and joins output pieces back into tokens. Loading parses
 * the model, then Verify rebuilds charset_, the set of code points found in any symbol. EncodeWord
 * and HasUnknownChar consult charset_ to decide what is unknown, so Verify must succeed before
 * encoding; with an empty charset_ every character would become the unknown mark. EncodeWord swaps
 * unknown characters for the mark, lets the model split the marked word, and then puts the
 * characters back; MergeUnknownPieces can afterwards join runs of such pieces. The free functions
 * do not use the class and look only at the begin-of-word prefix.
 */
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_preprocessor.h"

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "util/utf8/internal/unicodetext.h"

namespace {

// Only a piece that is exactly the mark counts; a piece that merely starts with it does not.
bool IsLoneMarker(const std::string& piece) { return piece == kBowChar; }

}  // namespace

bool WordpiecePreprocessor::LoadFromPbStr(const std::string& model_pb_str) {
  model_.InitFromPbStr(model_pb_str);
  LOG(INFO) << "Model loaded from pb string. Verifying symbols.";
  return VerifySymbols();
}

bool WordpiecePreprocessor::LoadFromPbStr(const std::string& model_pb_str, std::string* error) {
  CHECK(error != nullptr);
  if (!model_.InitFromPbStr(model_pb_str, error)) return false;
  LOG(INFO) << "Model loaded from pb string. Verifying symbols.";
  return VerifySymbols(error);
}

bool WordpiecePreprocessor::VerifySymbols() { return Verify(nullptr); }

bool WordpiecePreprocessor::VerifySymbols(std::string* error) {
  CHECK(error != nullptr);
  return Verify(error);
}

// A null `error` makes a longer symbol containing the unknown mark fatal;
// every other failure is logged and returned.
bool WordpiecePreprocessor::Verify(std::string* error) {
  // Logs every reason and copies it out only when the caller gave a place for it; it yields false
  // so each check can return it directly.
  auto fail = [error](std::string reason) {
    LOG(ERROR) << reason;
    if (error != nullptr) *error = std::move(reason);
    return false;
  };
  std::vector<std::string> symbols;
  if (!model_.GetSymbols(&symbols)) return fail("Empty model.");
  // Cleared first so that a second load does not keep characters of the earlier model.
  charset_.clear();
  int bow = 0;
  int unk = 0;
  for (const std::string& symbol : symbols) {
    const UnicodeText uw = UTF8ToUnicodeText(symbol, /*do_copy=*/false);
    const int32_t length = uw.size();
    for (const char32 c : uw) {
      // A begin-of-word mark counts toward the required one only as a one-character symbol, but
      // its code point joins charset_ wherever it appears; for symbols {▁, ▁the} bow ends at 1.
      if (c == kBowCodepoint) {
        if (length == 1) ++bow;
        charset_.insert(c);
      } else if (c == kUnkCodepoint) {
        if (error == nullptr) {
          CHECK_EQ(1, uw.size()) << "Symbols may not contain UNKCHAR: w=" << symbol;
        } else if (length != 1) {
          return fail("Symbols may not contain UNKCHAR: w=" + base::EscapeForLog(symbol));
        }
        ++unk;
      } else {
        charset_.insert(c);
      }
    }
  }
  // Counts are checked only after every symbol is scanned, so the reason gives the full count,
  // e.g. 2 for a model with two one-character unknown-mark symbols.
  if (unk != 1) return fail(absl::StrCat("Model contains ", unk, " UNKCHAR, expected 1."));
  if (bow != 1) return fail(absl::StrCat("Model contains ", bow, " BOWCHAR; expected 1."));
  LOG(INFO) << "Symbols=" << symbols.size() << " chars=" << charset_.size();
  return true;
}

bool WordpiecePreprocessor::EncodeWord(const std::string& word,
                                       std::vector<std::string>* parts) const {
  CHECK(parts != nullptr);
  // The exception test is on the unmarked word, which is appended whole and without the
  // begin-of-word mark.
  if (model_.IsException(word)) {
    parts->push_back(word);
    return true;
  }
  // The marked word: unknown characters become the unknown mark and are
  // remembered in order, to be put back into the pieces.
  std::string w1(kBowChar);
  std::vector<char32> replaced;
  const UnicodeText text = UTF8ToUnicodeText(word, /*do_copy=*/false);
  for (auto it = text.begin(); it != text.end(); ++it) {
    const char32 c = *it;
    if ((charset_.count(c) != 0)) {
      // Copies the character's original bytes: the distance between this iterator's UTF-8 position
      // and the next one's.
      w1.append(it.utf8_data(), std::next(it).utf8_data() - it.utf8_data());
    } else {
      w1.append(kUnkChar.data(), kUnkChar.size());
      replaced.push_back(c);
    }
  }
  std::vector<std::string> pieces;
  // A word of n characters gives a marked word of n + 1 characters with the mark first; an empty
  // word marks to the mark alone.
  if (!model_.EncodeSingle(w1, &pieces, 0)) {
    LOG(ERROR) << "EncodeSingle failed w=" << base::EscapeForLog(word)
               << " w1=" << base::EscapeForLog(w1);
    return false;
  }
  // k walks replaced in step with the mark pieces: the k-th piece equal to kUnkChar gets the k-th
  // replaced character back as a piece of its own. A piece that only contains the mark, such as an
  // exception piece, passes through unchanged.
  size_t k = 0;
  for (const std::string& piece : pieces) {
    if (piece != kUnkChar) {
      parts->push_back(piece);
      continue;
    }
    // More mark pieces than replaced characters fails here, and pieces appended before this point
    // stay in *parts.
    if (k == replaced.size()) {
      LOG(ERROR) << "UNKCHAR substitution failed w=" << base::EscapeForLog(word)
                 << " w1=" << base::EscapeForLog(w1)
                 << " parts=" << base::EscapeForLog(absl::StrJoin(pieces, " "));
      return false;
    }
    parts->push_back(CodepointToUTF8(replaced[k++]));
  }
  return true;
}

bool WordpiecePreprocessor::HasUnknownChar(const std::string& piece) const {
  const UnicodeText text = UTF8ToUnicodeText(piece, /*do_copy=*/false);
  for (const char32 c : text) {
    // Both tests are needed: the unknown mark is never in charset_, and a character outside
    // charset_ is what EncodeWord would have replaced.
    if (c == kUnkCodepoint || !(charset_.count(c) != 0)) return true;
  }
  return false;
}

bool WordpiecePreprocessor::MergeUnknownPieces(std::vector<std::string>* parts) const {
  CHECK(parts != nullptr);
  std::vector<std::string>& pieces = *parts;
  // Merged pieces are only flagged during the scan and removed afterwards, so the indexes first
  // and last stay valid.
  std::vector<bool> dropped(pieces.size(), false);
  bool changed = false;
  int64_t first = -1;  // the open run's first and last unknown pieces
  int64_t last = -1;
  auto close_run = [&]() {
    // A run of one piece is left alone. Lone markers between first and last are dropped without
    // adding text; markers after last stay, because the run closes at last.
    if (first >= 0 && last != first) {
      for (int64_t j = first + 1; j <= last; ++j) {
        if (!IsLoneMarker(pieces[j])) pieces[first].append(pieces[j]);
        dropped[j] = true;
      }
      changed = true;
    }
    first = last = -1;
  };
  for (int64_t i = 0; i < static_cast<int64_t>(pieces.size()); ++i) {
    if (HasUnknownChar(pieces[i])) {
      if (first < 0) first = i;
      last = i;
    } else if (!(first >= 0 && IsLoneMarker(pieces[i]))) {
      close_run();
    }
  }
  close_run();
  if (!changed) return false;
  // Stable in-place compaction: kept pieces slide down in order and the tail is cut off.
  size_t w = 0;
  for (size_t r = 0; r < pieces.size(); ++r) {
    if (dropped[r]) continue;
    if (w != r) pieces[w] = std::move(pieces[r]);
    ++w;
  }
  pieces.resize(w);
  return true;
}

std::string CodepointToUTF8(char32 codepoint) {
  UnicodeText text;
  text.push_back(codepoint);
  // UnicodeText does the encoding; the bytes are copied out of its buffer.
  return std::string(text.utf8_data(), text.utf8_length());
}

void WordpiecesToTokens(const std::vector<std::string>& wordpieces,
                        std::vector<std::string>* tokens_after,
                        std::vector<int32_t>* token_starts) {
  CHECK_NOTNULL(tokens_after);
  tokens_after->clear();
  if (token_starts != nullptr) token_starts->clear();
  for (size_t i = 0; i < wordpieces.size(); ++i) {
    const std::string& piece = wordpieces[i];
    // The first piece opens a token even without the mark, so back() always has a token to extend.
    // A lone ▁ opens an empty token, which later joins as a doubled blank.
    if (absl::StartsWith(piece, kBowChar) || i == 0) {
      const size_t skip = absl::StartsWith(piece, kBowChar) ? kBowChar.size() : 0;
      tokens_after->push_back(piece.substr(skip));
      if (token_starts != nullptr) token_starts->push_back(static_cast<int32_t>(i));
    } else {
      tokens_after->back().append(piece);
    }
  }
}

std::string JoinWordpieces(const std::vector<std::string>& wordpieces) {
  std::vector<std::string> tokens;
  WordpiecesToTokens(wordpieces, &tokens);
  return absl::StrJoin(tokens, " ");
}

std::string WordpieceStringToText(absl::string_view text) {
  // absl::StrSplit keeps empty pieces, so two adjacent blanks give an empty piece that extends the
  // previous token with nothing: "▁a  ▁b" becomes "a b".
  const std::vector<std::string> pieces = absl::StrSplit(text, ' ');
  return JoinWordpieces(pieces);
}
