/*
 * Normalises UTF-8 with an ICU Normalizer2 while keeping markup. Outside the full-width mode, '<'
 * and '>' are copied around the normaliser; depending on mode and flag, references are decoded,
 * bidi controls are dropped or full-width markup characters are escaped. Run asks FindSpecial for
 * the next such place and normalises the plain text before it straight into the output. Text next
 * to a decoded or deleted character is held in pending_ until a normalisation boundary, so it is
 * normalised together with its neighbours. Direct edits and merged pending edits build all_edits_,
 * which TransferEdits turns into OffsetMap calls after Run.
 */
#include "i18n/icu/helpers/markup_normalizer.h"

#include <functional>

#include <unicode/bytestream.h>
#include <unicode/edits.h>
#include <unicode/stringoptions.h>
#include <unicode/stringpiece.h>
#include <unicode/utf8.h>

#include "absl/strings/string_view.h"
#include "base/logging.h"
#include "i18n/icu/errorcode.h"
#include "i18n/icu/helpers/character_reference.h"
#include "i18n/icu/helpers/icu_normalizers.h"

namespace kelpicu {
namespace {

// Escapes of the markup characters, indexed by k for U+0022 + k (and for the
// full-width U+FF02 + k); empty where the character has none.
absl::string_view MarkupEscape(int32_t k) {
  // A decoded reference to a markup character is written back as an escape, so decoding never
  // creates markup; "&#60;" gives k 26 and stays "&lt;".
  switch (k) {
    case 0:
      return "&quot;";
    case 4:
      return "&amp;";
    case 5:
      return "&apos;";
    case 26:
      return "&lt;";
    case 28:
      return "&gt;";
    default:
      return absl::string_view();
  }
}

bool IsBidiControl(int32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// One place where the text is not simply normalised.
struct Special {
  // kEnd marks the end of the text; pos and length cover the source bytes that the place replaces.
  enum Kind { kEnd, kMarkup, kEscape, kDelete, kDecoded };
  Kind kind = kEnd;
  int32_t pos = 0;
  int32_t length = 0;
  absl::string_view escape;  // kEscape
  UChar32 code_point = 0;    // kDecoded
};

class MarkupNormalizer {
 public:
  MarkupNormalizer(int32_t mode, const icu::Normalizer2* normalizer,
                   bool unescape, const char* src, int32_t length,
                   std::string* out, bool record_edits)
      : mode_(mode),
        normalizer_(normalizer),
        unescape_(unescape),
        src_(src),
        length_(length),
        sink_(out),
        edits_(record_edits ? &all_edits_ : nullptr) {}

  void Run();

  // Appends the recorded edits to offset_map and passes any failure of the
  // edit list to the error code.
  void TransferEdits(OffsetMap* offset_map);

 private:
  Special FindSpecial(int32_t from) const;
  bool SplitPointBefore(const Special& special, int32_t chunk_start,
                        int32_t* split) const;
  int32_t FirstBoundary(int32_t from, int32_t limit) const;
  void FlushPending();
  void NormalizeDirect(int32_t from, int32_t to);
  void Append(absl::string_view bytes) {
    sink_.Append(bytes.data(), static_cast<int32_t>(bytes.size()));
  }

  const int32_t mode_;
  const icu::Normalizer2* const normalizer_;
  const bool unescape_;
  const char* const src_;
  const int32_t length_;
  // Appends to *out; direct, flushed and special output all pass through it in source order.
  icu::StringByteSink<std::string> sink_;
  icu::Edits all_edits_;
  icu::Edits* const edits_;  // null when no offset map is wanted
  // Text not yet normalised, with its edits from the source.
  std::string pending_;
  icu::Edits pending_edits_;
  // Collects the failures of every ICU call and logs them when the normaliser is destroyed.
  ErrorCode error_;
};

Special MarkupNormalizer::FindSpecial(int32_t from) const {
  Special special;
  for (int32_t j = from; j < length_; ++j) {
    const unsigned char c = static_cast<unsigned char>(src_[j]);
    special.pos = j;
    if ((c == '<' || c == '>') && mode_ != kEscapeFullwidthMarkup) {
      special.kind = Special::kMarkup;
      special.length = 1;
      return special;
    }
    if (c == '&' && unescape_) {
      int32_t consumed = 0;
      const int32_t value =
          DecodeCharacterReference(src_ + j, length_ - j, &consumed);
      if (value >= 0) {
        special.length = consumed;
        absl::string_view escape;
        // k is value - 0x22, so 0x26 gives k 4 and "&amp;"; values in the range without an escape
        // get an empty view and are decoded instead.
        if (value >= 0x22 && value <= 0x3E) {
          escape = MarkupEscape(value - 0x22);
        } else if (mode_ == kEscapeFullwidthMarkup && value >= 0xFF02 &&
                   value <= 0xFF1E) {
          escape = MarkupEscape(value - 0xFF02);
        }
        if (!escape.empty()) {
          special.kind = Special::kEscape;
          special.escape = escape;
        } else if (mode_ == kDropBidiControls && IsBidiControl(value)) {
          special.kind = Special::kDelete;
        } else {
          special.kind = Special::kDecoded;
          special.code_point = value;
        }
        return special;
      }
    }
    // The three-byte checks need j + 2 inside the text, so a sequence cut off at the end is left
    // to the normaliser.
    if (j + 2 < length_) {
      const unsigned char b1 = static_cast<unsigned char>(src_[j + 1]);
      const unsigned char b2 = static_cast<unsigned char>(src_[j + 2]);
      // These are the UTF-8 forms of U+202A..U+202E and U+2066..U+2069, the ranges IsBidiControl
      // tests.
      if (mode_ == kDropBidiControls && c == 0xE2 &&
          ((b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) ||
           (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9))) {
        special.kind = Special::kDelete;
        special.length = 3;
        return special;
      }
      // These are the UTF-8 forms of U+FF02, U+FF06, U+FF07, U+FF1C and U+FF1E; b2 - 0x82 is their
      // offset from U+FF02, which is the MarkupEscape index.
      if (mode_ == kEscapeFullwidthMarkup && c == 0xEF && b1 == 0xBC &&
          (b2 == 0x82 || b2 == 0x86 || b2 == 0x87 || b2 == 0x9C ||
           b2 == 0x9E)) {
        special.kind = Special::kEscape;
        special.length = 3;
        special.escape = MarkupEscape(b2 - 0x82);
        return special;
      }
    }
  }
  special.kind = Special::kEnd;
  special.pos = length_;
  special.length = 0;
  return special;
}

// Where the text before the special can be normalised on its own: for a
// deletion or a decoded character, the nearest normalisation boundary before
// it (none when there is none after chunk_start).
bool MarkupNormalizer::SplitPointBefore(const Special& special,
                                        int32_t chunk_start,
                                        int32_t* split) const {
  *split = special.pos;
  // Markup and escapes never merge with their neighbours, and a decoded character with a boundary
  // before it starts a segment of its own, so the text splits right at pos.
  if (special.kind != Special::kDelete &&
      (special.kind != Special::kDecoded ||
       normalizer_->hasBoundaryBefore(special.code_point))) {
    return true;
  }
  int32_t pos = special.pos;
  while (pos > chunk_start) {
    const int32_t end = pos;
    UChar32 c;
    // Bounded by chunk_start; ill-formed bytes read as U+FFFD.
    U8_PREV_OR_FFFD(src_, chunk_start, pos, c);
    // For example, in "e&#x301;" with NFC, U+0301 has no boundary before it, and "e" has none
    // after it but one before it; so split is 0 and "e" waits in pending_ with the accent.
    if (normalizer_->hasBoundaryAfter(c)) {
      *split = end;
      return true;
    }
    if (normalizer_->hasBoundaryBefore(c)) {
      *split = pos;
      return true;
    }
  }
  // No boundary since chunk_start, so all of this text must join pending_.
  return false;
}

// The first normalisation boundary in src[from, limit), or limit.
int32_t MarkupNormalizer::FirstBoundary(int32_t from, int32_t limit) const {
  // Ends pending_: text before the boundary may still combine with the tail of pending_, while
  // text after it can be normalised on its own.
  int32_t pos = from;
  while (pos < limit) {
    const int32_t start = pos;
    UChar32 c;
    U8_NEXT_OR_FFFD(src_, pos, limit, c);
    if (normalizer_->hasBoundaryBefore(c)) return start;
    if (normalizer_->hasBoundaryAfter(c)) return pos;
  }
  return limit;
}

void MarkupNormalizer::FlushPending() {
  icu::Edits normalizer_edits;
  // A fresh Edits holds the pending-to-output changes; mergeAndAppend chains them after
  // pending_edits_ (source to pending) and appends the source-to-output result to edits_.
  normalizer_->normalizeUTF8(0, icu::StringPiece(pending_), sink_,
                             edits_ != nullptr ? &normalizer_edits : nullptr,
                             error_);
  if (edits_ != nullptr) {
    edits_->mergeAndAppend(pending_edits_, normalizer_edits, error_);
  }
  pending_.clear();
  pending_edits_.reset();
}

void MarkupNormalizer::NormalizeDirect(int32_t from, int32_t to) {
  if (to <= from) return;
  // U_EDITS_NO_RESET makes ICU append to edits_ instead of clearing it.
  normalizer_->normalizeUTF8(U_EDITS_NO_RESET,
                             icu::StringPiece(src_ + from, to - from), sink_,
                             edits_, error_);
}

void MarkupNormalizer::Run() {
  int32_t i = 0;
  while (true) {
    const Special special = FindSpecial(i);
    const int32_t j = special.pos;
    int32_t split = j;
    const bool has_split = SplitPointBefore(special, i, &split);
    if (has_split) {
      int32_t direct_from = i;
      // pending_ may be empty yet hold a deletion in pending_edits_, which must still be merged so
      // the offset map counts the deleted bytes.
      if (!pending_.empty() || pending_edits_.hasChanges()) {
        // Only the part that can still combine with pending_ joins it; the rest is normalised
        // directly.
        direct_from = FirstBoundary(i, split);
        pending_.append(src_ + i, direct_from - i);
        pending_edits_.addUnchanged(direct_from - i);
        FlushPending();
      }
      NormalizeDirect(direct_from, split);
    }
    switch (special.kind) {
      case Special::kEnd:
        return;
      case Special::kMarkup:
        // Written as is, outside the normaliser, and recorded as one unchanged byte.
        Append(absl::string_view(src_ + j, 1));
        if (edits_ != nullptr) edits_->addUnchanged(1);
        break;
      case Special::kEscape:
        Append(special.escape);
        if (edits_ != nullptr) {
          edits_->addReplace(special.length,
                             static_cast<int32_t>(special.escape.size()));
        }
        break;
      case Special::kDelete:
      case Special::kDecoded: {
        // Without a split, all text since i waits in pending_, because no boundary separates it
        // from the special.
        const int32_t from = has_split ? split : i;
        pending_.append(src_ + from, j - from);
        pending_edits_.addUnchanged(j - from);
        // Nothing can follow at the end of the text, so the flush happens now: "e&#x301;" (8
        // bytes) comes out as the 2-byte "é".
        bool flush = j + special.length >= length_;
        if (special.kind == Special::kDelete) {
          pending_edits_.addReplace(special.length, 0);
        } else {
          // Decoded values are always scalar values (never surrogates).
          char utf8[U8_MAX_LENGTH];
          int32_t utf8_length = 0;
          U8_APPEND_UNSAFE(utf8, utf8_length, special.code_point);
          pending_.append(utf8, utf8_length);
          pending_edits_.addReplace(special.length, utf8_length);
          // Otherwise pending_ waits, since later text may still combine with the decoded
          // character.
          flush = flush || normalizer_->hasBoundaryAfter(special.code_point);
        }
        if (flush) FlushPending();
        break;
      }
    }
    // Continues after the special's source bytes; kEnd has length 0 but has already returned.
    i = j + special.length;
  }
}

void MarkupNormalizer::TransferEdits(OffsetMap* offset_map) {
  if (offset_map != nullptr && edits_ != nullptr) {
    // The fine iterator yields each change separately, so the offset map is as detailed as the
    // edits.
    icu::Edits::Iterator it = edits_->getFineIterator();
    while (it.next(error_)) {
      if (it.hasChange()) {
        offset_map->Replace(it.oldLength(), it.newLength());
      } else {
        offset_map->Copy(it.oldLength());
      }
    }
  }
  // Passes failures of the edit lists into error_, whose destructor logs them.
  all_edits_.copyErrorTo(error_);
  if (offset_map != nullptr) offset_map->edits().copyErrorTo(error_);
}

}  // namespace

void NormalizeMarkupUTF8(int32_t mode, const icu::Normalizer2* normalizer,
                         bool unescape, const char* src, int32_t length,
                         std::string* out, OffsetMap* offset_map) {
  // Null or negative input is treated as empty text.
  if (src == nullptr || length < 0) length = 0;
  std::string copy;
  // std::less gives a total order even for pointers into different objects, where plain < is
  // unspecified.
  const std::less<const char*> before;
  // When src points into *out, clearing and writing out would overwrite it, so src is copied
  // first.
  if (length > 0 && !out->empty() && !before(src, out->data()) &&
      before(src, out->data() + out->size())) {
    copy.assign(src, length);
    src = copy.data();
  }
  out->clear();
  if (normalizer == nullptr) {
    LOG(ERROR) << "No normaliser; text copied unchanged";
    out->assign(src, length);
    if (offset_map != nullptr) offset_map->Copy(length);
    return;
  }
  MarkupNormalizer markup_normalizer(mode, normalizer, unescape, src, length,
                                     out, offset_map != nullptr);
  markup_normalizer.Run();
  markup_normalizer.TransferEdits(offset_map);
}

void NormalizeWithOffsetMap(const char* text, int32_t length,
                            bool keep_references, std::string* out,
                            OffsetMap* offset_map) {
  // Cleared so the map covers only this call's text, because NormalizeMarkupUTF8 only appends to
  // it.
  if (offset_map != nullptr) offset_map->Clear();
  NormalizeMarkupUTF8(kDropBidiControls, GetNFCNormalizer(), !keep_references,
                      text, length, out, offset_map);
}

}  // namespace kelpicu
