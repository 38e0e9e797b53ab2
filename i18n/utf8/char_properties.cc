/*
 * Defines thirty named code-point sets, each kept as a sorted member set plus a byte trie over the
 * UTF-8 forms of its members, and registers a factory and a short-name alias for each in the name
 * registry. List properties come from compiled-in code-point arrays; composite properties come
 * from builder functions that copy in the members of other properties found by name, so building a
 * composite also builds any part not yet built. Each property is built at most once, on its first
 * request, under a per-descriptor once guard, and is then shared for the life of the process.
 * Membership decodes the first code point of the text and walks the trie with its bytes.
 */
#include "i18n/utf8/char_properties.h"

#include <cstring>

#include "absl/strings/escaping.h"
#include "absl/strings/str_format.h"
#include "base/logging.h"
#include "base/once.h"
#include "util/registration/registerer.h"
#include "util/utf8/internal/unilib.h"

namespace {

// ---- compiled-in lists ({-1, lo, hi, -2} is a range) -------------------------
const int32_t kStartSentencePunc[] = {
    0x00A1, 0x00BF,
};
// A group -1, lo, hi, -2 is the inclusive range lo..hi, so -1, 0x0964, 0x0965, -2 adds two code
// points; every other entry is one member.
const int32_t kEndSentencePunc[] = {
    0x002E, 0x0021, 0x003F, 0x055C, 0x055E, 0x0589, 0x061F, 0x06D4, 0x0700, 0x0701, 0x0702,
    -1, 0x0964, 0x0965, -2, 0x1362, 0x1367, 0x1368, 0x104A, 0x104B, 0x166E, 0x17D4, 0x1803,
    0x1809, 0x1944, 0x1945, 0x203C, 0x203D, 0x2047, 0x2048, 0x2049, 0x3002, 0x037E, 0xFE52,
    0xFE56, 0xFE57, 0xFF01, 0xFF0E, 0xFF1F, 0xFF61, 0x2026,
};
const int32_t kOpenExprPunc[] = {
    0x0028, 0x005B, 0x003C, 0x007B, 0x207D, 0x208D, 0x27E6, 0x27E8, 0x27EA, 0x2983, 0x2985,
    0x2987, 0x2989, 0x298B, 0x298D, 0x298F, 0x2991, 0x2993, 0x2995, 0x2997, 0x29D8, 0x29DA,
    0x29FC, 0x3008, 0x300A, 0x3010, 0x3014, 0x3016, 0x3018, 0x301A, 0xFD3E, 0xFE59, 0xFE5B,
    0xFF08, 0xFF3B, 0xFF5B,
};
const int32_t kCloseExprPunc[] = {
    0x0029, 0x005D, 0x003E, 0x007D, 0x207E, 0x208E, 0x27E7, 0x27E9, 0x27EB, 0x2984, 0x2986,
    0x2988, 0x298A, 0x298C, 0x298E, 0x2990, 0x2992, 0x2994, 0x2996, 0x2998, 0x29D9, 0x29DB,
    0x29FD, 0x3009, 0x300B, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B, 0xFD3F, 0xFE5A, 0xFE5C,
    0xFF09, 0xFF3D, 0xFF5D,
};
const int32_t kOpenQuote[] = {
    0x0022, 0x0027, 0x0060, 0xFF07, 0xFF02, 0x2018, 0x201C, 0x201B, 0x201A, 0x201E, 0x201F,
    0x2019, 0x201D, 0x2039, 0x00AB, 0x203A, 0x00BB, 0x300C, 0xFE41, 0xFF62, 0x300E, 0xFE43,
    0x301D,
};
const int32_t kCloseQuote[] = {
    0x0027, 0x0022, 0x0060, 0xFF07, 0xFF02, 0x2019, 0x201D, 0x2018, 0x201C, 0x203A, 0x00BB,
    0x2039, 0x00AB, 0x300D, 0xFE42, 0xFF63, 0x300F, 0xFE44, 0x301F, 0x301E,
};
const int32_t kCurrencySymbol[] = {
    0x0024, 0x00A3, 0x00A4, 0x00A5, 0x0192, 0x09F2, 0x09F3, 0x0AF1, 0x0BF9, 0x0E3F, 0x17DB,
    0x20A0, 0x20A1, 0x20A2, 0x20A3, 0x20A4, 0x20A5, 0x20A6, 0x20A7, 0x20A8, 0x20A9, 0x20AA,
    0x20AB, 0x20AC, 0x20AD, 0x20AE, 0x20AF, 0x20B0, 0x20B1, 0x2133, 0xFDFC, 0xFFE0, 0xFFE1,
    0xFFE5, 0xFFE6,
};
const int32_t kOpenBookquote[] = {
    0x300A,
};
const int32_t kCloseBookquote[] = {
    0x300B,
};
const int32_t kNoncurrencyTokenPrefixSymbol[] = {
    0x0023, 0x2116,
};
const int32_t kTokenSuffixSymbol[] = {
    0x0025, 0x066A, 0x2030, 0x2031, 0x00A2, 0x2125, 0x00AA, 0x00BA, 0x00B0, 0x2109, 0x2103,
    0x2126, 0x212A, 0x212B, 0x00A9, 0x2117, 0x2122, 0x00AE, 0x2120, 0x2106, 0x2020, 0x2021,
};
const int32_t kSubscriptSymbol[] = {
    0x2080, 0x2081, 0x2082, 0x2083, 0x2084, 0x2085, 0x2086, 0x2087, 0x2088, 0x2089, 0x208A,
    0x208B, 0x208C, 0x208D, 0x208E,
};
const int32_t kSuperscriptSymbol[] = {
    0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074, 0x2075, 0x2076, 0x2077, 0x2078, 0x2079, 0x2071,
    0x207A, 0x207B, 0x207C, 0x207D, 0x207E, 0x207F,
};
const int32_t kConnectorPunc[] = {
    0x30FB, 0xFF65, 0x2040,
};
const int32_t kDashPunc[] = {
    0x002D, 0x007E, 0x058A, 0x05BE, 0x1806, -1, 0x2010, 0x2015, -2, 0x2053, 0x207B, 0x208B,
    0x2212, 0x301C, 0x3030, -1, 0xFE31, 0xFE32, -2, 0xFE58, 0xFE63, 0xFF0D,
};
const int32_t kOtherPunc[] = {
    0x002C, 0x003A, 0x003B, 0x00B7, 0x0387, 0x05C3, 0x060C, 0x061B, 0x066B, 0x066C, -1,
    0x0703, 0x070A, -2, 0x070C, 0x0E5A, 0x0E5B, 0x0F08, -1, 0x0F0D, 0x0F12, -2, 0x1361, -1,
    0x1363, 0x1366, -2, 0x166D, -1, 0x16EB, 0x16ED, -2, -1, 0x17D5, 0x17D6, -2, 0x17DA,
    0x1802, -1, 0x1804, 0x1805, -2, 0x1808, 0x3001, -1, 0xFE50, 0xFE51, -2, -1, 0xFE54,
    0xFE55, -2, 0xFF0C, -1, 0xFF0E, 0xFF0F, -2, -1, 0xFF1A, 0xFF1B, -2, 0xFF64, 0x2016, -1,
    0x2032, 0x2034, -2, 0xFE61, 0xFE68, 0xFF3C,
};
const int32_t kLineSeparator[] = {
    0x2028,
};
const int32_t kParagraphSeparator[] = {
    0x2029,
};
const int32_t kSpaceSeparator[] = {
    0x0020, 0x00A0, 0x1680, 0x180E, -1, 0x2000, 0x200A, -2, 0x202F, 0x205F, 0x3000, 0xE5E5,
};
const int32_t kDigit[] = {
    -1, 0x0030, 0x0039, -2, -1, 0x0660, 0x0669, -2, -1, 0x06F0, 0x06F9, -2,
};
const int32_t kKatakana[] = {
    0x3099, 0x309A, 0x309B, 0x309C, -1, 0x30A0, 0x30FF, -2, -1, 0xFF65, 0xFF9F, -2,
};
const int32_t kDirectionalFormattingCode[] = {
    0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
};

// ASCII bytes that the default locale classifies as punctuation and as
// white space (fixed here, never taken from the host's locale).
constexpr int32_t kAsciiPunctuation[] = {-1, 0x21, 0x2F, -2, -1, 0x3A, 0x40, -2,
                                         -1, 0x5B, 0x60, -2, -1, 0x7B, 0x7E, -2};
// 0x09..0x0D is tab through carriage return; 0x20 also appears in space_separator, and adding it
// twice leaves the set unchanged.
constexpr int32_t kAsciiSpace[] = {-1, 0x09, 0x0D, -2, 0x20};

// ---- composites ---------------------------------------------------------------

void AddList(CharProperty* property, const int32_t* list, size_t count) {
  // Reads the same group syntax as the list constructor: -1 opens a range only when -2 sits three
  // entries later, so a stray -1 reaches AddChar and is fatal there. The i += 3 plus the loop's
  // ++i skips all four entries of a group.
  for (size_t i = 0; i < count; ++i) {
    if (list[i] == -1 && i + 3 < count && list[i + 3] == -2) {
      property->AddCharRange(list[i + 1], list[i + 2]);
      i += 3;
    } else {
      property->AddChar(list[i]);
    }
  }
}

void BuildOpenPunc(CharProperty* p) {
  // Parts are copied in by name through the registry at build time; a part not yet built is built
  // first.
  p->AddCharProperty("open_expr_punc");
  p->AddCharProperty("open_quote");
}
void BuildClosePunc(CharProperty* p) {
  p->AddCharProperty("close_expr_punc");
  p->AddCharProperty("close_quote");
}
void BuildLeadingSentencePunc(CharProperty* p) {
  // open_punc is itself a composite, so this builds it too: its 59 members plus the 2 start marks
  // give 61.
  p->AddCharProperty("open_punc");
  p->AddCharProperty("start_sentence_punc");
}
void BuildTrailingSentencePunc(CharProperty* p) {
  p->AddCharProperty("close_punc");
  p->AddCharProperty("end_sentence_punc");
}
void BuildTokenPrefixSymbol(CharProperty* p) {
  p->AddCharProperty("currency_symbol");
  p->AddCharProperty("noncurrency_token_prefix_symbol");
}
void BuildPunctuation(CharProperty* p) {
  for (const char* name : {"open_punc", "close_punc", "leading_sentence_punc",
                           "trailing_sentence_punc", "connector_punc", "dash_punc", "other_punc"}) {
    p->AddCharProperty(name);
  }
  // The ASCII ranges go in after the named parts; code points already present, such as ',' from
  // other_punc, stay as they are.
  AddList(p, kAsciiPunctuation, sizeof(kAsciiPunctuation) / sizeof(kAsciiPunctuation[0]));
}
void BuildSeparator(CharProperty* p) {
  p->AddCharProperty("line_separator");
  p->AddCharProperty("paragraph_separator");
  p->AddCharProperty("space_separator");
  // Tab through carriage return enter only here; 0x20 is already present from space_separator.
  AddList(p, kAsciiSpace, sizeof(kAsciiSpace) / sizeof(kAsciiSpace[0]));
}
void BuildPunctuationOrSymbol(CharProperty* p) {
  // No separator part is included, so 0xA0 and 0xE5E5 are not members.
  for (const char* name : {"punctuation", "subscript_symbol", "superscript_symbol",
                           "token_prefix_symbol", "token_suffix_symbol"}) {
    p->AddCharProperty(name);
  }
}

// ---- descriptors -----------------------------------------------------------------

struct PropertyDescriptor {
  const char* name;
  // Non-null exactly for list properties and selects the list constructor; count is the entry
  // count, range markers included.
  const int32_t* list;  // list properties
  int32_t count;
  // Used only when list is null.
  void (*builder)(CharProperty*);  // composite properties
  // Null until the first request, then the shared instance, which nothing deletes.
  const CharProperty* property;
  // Guards the single build of property; the macros below start it at zero.
  base::OnceType once;
};

// The count comes from sizeof, so the macro works only on arrays, not on pointers.
#define LIST_PROPERTY(name, list) \
  { name, list, static_cast<int32_t>(sizeof(list) / sizeof(list[0])), nullptr, nullptr, {0} }
#define COMPOSITE_PROPERTY(name, builder) { name, nullptr, 0, builder, nullptr, {0} }

// Each entry's position is its index in the registrations below and in kPunctuationOrSymbol;
// inserting or moving an entry without renumbering both makes names resolve to the wrong set.
PropertyDescriptor descriptors[] = {
    LIST_PROPERTY("start_sentence_punc", kStartSentencePunc),
    LIST_PROPERTY("end_sentence_punc", kEndSentencePunc),
    LIST_PROPERTY("open_expr_punc", kOpenExprPunc),
    LIST_PROPERTY("close_expr_punc", kCloseExprPunc),
    LIST_PROPERTY("open_quote", kOpenQuote),
    LIST_PROPERTY("close_quote", kCloseQuote),
    COMPOSITE_PROPERTY("open_punc", BuildOpenPunc),
    COMPOSITE_PROPERTY("close_punc", BuildClosePunc),
    COMPOSITE_PROPERTY("leading_sentence_punc", BuildLeadingSentencePunc),
    COMPOSITE_PROPERTY("trailing_sentence_punc", BuildTrailingSentencePunc),
    LIST_PROPERTY("currency_symbol", kCurrencySymbol),
    LIST_PROPERTY("open_bookquote", kOpenBookquote),
    LIST_PROPERTY("close_bookquote", kCloseBookquote),
    LIST_PROPERTY("noncurrency_token_prefix_symbol", kNoncurrencyTokenPrefixSymbol),
    COMPOSITE_PROPERTY("token_prefix_symbol", BuildTokenPrefixSymbol),
    LIST_PROPERTY("token_suffix_symbol", kTokenSuffixSymbol),
    LIST_PROPERTY("subscript_symbol", kSubscriptSymbol),
    LIST_PROPERTY("superscript_symbol", kSuperscriptSymbol),
    LIST_PROPERTY("connector_punc", kConnectorPunc),
    LIST_PROPERTY("dash_punc", kDashPunc),
    LIST_PROPERTY("other_punc", kOtherPunc),
    COMPOSITE_PROPERTY("punctuation", BuildPunctuation),
    LIST_PROPERTY("line_separator", kLineSeparator),
    LIST_PROPERTY("paragraph_separator", kParagraphSeparator),
    LIST_PROPERTY("space_separator", kSpaceSeparator),
    COMPOSITE_PROPERTY("separator", BuildSeparator),
    LIST_PROPERTY("digit", kDigit),
    LIST_PROPERTY("katakana", kKatakana),
    LIST_PROPERTY("directional_formatting_code", kDirectionalFormattingCode),
    COMPOSITE_PROPERTY("punctuation_or_symbol", BuildPunctuationOrSymbol),
};

#undef LIST_PROPERTY
#undef COMPOSITE_PROPERTY

void BuildDescriptorProperty(PropertyDescriptor* d) {
  // Runs only inside OnceInit, so concurrent first requests construct a single instance.
  d->property = d->list != nullptr ? new CharProperty(d->name, d->list, d->count)
                                   : new CharProperty(d->name, d->builder);
}

// index must lie in 0..29 and is not checked; after the first call the stored pointer is returned
// without rebuilding.
const CharProperty* DescriptorProperty(int index) {
  PropertyDescriptor* d = &descriptors[index];
  base::OnceInit(&d->once, BuildDescriptorProperty, d);
  return d->property;
}

// punctuation_or_symbol is the 30th descriptor, hence index 29.
constexpr int kPunctuationOrSymbol = 29;

// ---- registration ----------------------------------------------------------------

using CharPropertyRegisterer = Registerer<CharPropertyWrapper>;

// Each expansion defines a wrapper class whose GetCharProperty returns the descriptor at index, a
// factory for it, a registration of that factory as "<name>CharPropertyWrapper" and an alias from
// the short name to it; the registrations are namespace-scope objects, so they run during static
// initialization.
#define DEFINE_CHAR_PROPERTY_WRAPPER(name, index)                                       \
  class name##CharPropertyWrapper : public CharPropertyWrapper {                        \
   public:                                                                              \
    const CharProperty* GetCharProperty() override { return DescriptorProperty(index); } \
  };                                                                                    \
  CharPropertyWrapper* New_##name##CharPropertyWrapper() {                              \
    return new name##CharPropertyWrapper;                                               \
  }                                                                                     \
  CharPropertyRegisterer::ObjectRegistration name##_registration(                       \
      #name "CharPropertyWrapper", __FILE__, New_##name##CharPropertyWrapper);          \
  CharPropertyRegisterer::AliasRegistration name##_alias(#name "CharPropertyWrapper",   \
                                                         __FILE__, #name);

// In table order (registration order).
DEFINE_CHAR_PROPERTY_WRAPPER(start_sentence_punc, 0)
DEFINE_CHAR_PROPERTY_WRAPPER(end_sentence_punc, 1)
DEFINE_CHAR_PROPERTY_WRAPPER(open_expr_punc, 2)
DEFINE_CHAR_PROPERTY_WRAPPER(close_expr_punc, 3)
DEFINE_CHAR_PROPERTY_WRAPPER(open_quote, 4)
DEFINE_CHAR_PROPERTY_WRAPPER(close_quote, 5)
DEFINE_CHAR_PROPERTY_WRAPPER(open_punc, 6)
DEFINE_CHAR_PROPERTY_WRAPPER(close_punc, 7)
DEFINE_CHAR_PROPERTY_WRAPPER(leading_sentence_punc, 8)
DEFINE_CHAR_PROPERTY_WRAPPER(trailing_sentence_punc, 9)
DEFINE_CHAR_PROPERTY_WRAPPER(currency_symbol, 10)
DEFINE_CHAR_PROPERTY_WRAPPER(open_bookquote, 11)
DEFINE_CHAR_PROPERTY_WRAPPER(close_bookquote, 12)
DEFINE_CHAR_PROPERTY_WRAPPER(noncurrency_token_prefix_symbol, 13)
DEFINE_CHAR_PROPERTY_WRAPPER(token_prefix_symbol, 14)
DEFINE_CHAR_PROPERTY_WRAPPER(token_suffix_symbol, 15)
DEFINE_CHAR_PROPERTY_WRAPPER(subscript_symbol, 16)
DEFINE_CHAR_PROPERTY_WRAPPER(superscript_symbol, 17)
DEFINE_CHAR_PROPERTY_WRAPPER(connector_punc, 18)
DEFINE_CHAR_PROPERTY_WRAPPER(dash_punc, 19)
DEFINE_CHAR_PROPERTY_WRAPPER(other_punc, 20)
DEFINE_CHAR_PROPERTY_WRAPPER(punctuation, 21)
DEFINE_CHAR_PROPERTY_WRAPPER(line_separator, 22)
DEFINE_CHAR_PROPERTY_WRAPPER(paragraph_separator, 23)
DEFINE_CHAR_PROPERTY_WRAPPER(space_separator, 24)
DEFINE_CHAR_PROPERTY_WRAPPER(separator, 25)
DEFINE_CHAR_PROPERTY_WRAPPER(digit, 26)
DEFINE_CHAR_PROPERTY_WRAPPER(katakana, 27)
DEFINE_CHAR_PROPERTY_WRAPPER(directional_formatting_code, 28)
DEFINE_CHAR_PROPERTY_WRAPPER(punctuation_or_symbol, 29)

#undef DEFINE_CHAR_PROPERTY_WRAPPER

}  // namespace

// ---- CharProperty -----------------------------------------------------------------

std::string CodepointText(int32_t c) {
  // Examples: -5 gives "-5", 0x41 gives 'A' in quotes, 0x20AC gives "0x20AC" with four padded
  // digits, 0x1F600 gives "0x1F600".
  if (c < 0) return absl::StrFormat("%d", c);
  if (c < 128) return absl::StrFormat("'%c'", static_cast<char>(c));
  if (c < 0x10000) return absl::StrFormat("0x%04X", c);
  return absl::StrFormat("0x%X", c);
}

CharProperty::CharProperty(const char* name, const int32_t* list, int32_t count)
    : name_(name), impl_(new Impl) {
  // Node 0 is the trie root and has to exist before the first AddChar.
  impl_->nodes.push_back({});
  for (int32_t i = 0; i < count;) {
    // Same group rule as AddList, plus the reversed-range check: {-1, 0x42, 0x41, -2} is fatal
    // rather than quietly adding nothing.
    if (list[i] == -1 && i + 3 < count && list[i + 3] == -2) {
      const int32_t lower = list[i + 1];
      const int32_t upper = list[i + 2];
      CHECK(lower <= upper) << ": invalid char range in " << name_ << ": ["
                            << CodepointText(lower) << ", " << CodepointText(upper) << "]";
      AddCharRange(lower, upper);
      i += 4;
    } else {
      AddChar(list[i]);
      i += 1;
    }
  }
}

CharProperty::CharProperty(const char* name, void (*builder)(CharProperty*))
    : name_(name), impl_(new Impl) {
  // The root goes in before builder runs, because builder calls AddChar and AddCharProperty on
  // this object.
  impl_->nodes.push_back({});
  builder(this);
}

CharProperty::~CharProperty() = default;

void CharProperty::AddChar(int32_t c) {
  // Invalid values such as -1 or a surrogate are fatal, so the encoding below always yields one to
  // four bytes.
  CHECK(UniLib::IsValidCodepoint(c))
      << "Unicode in " << name_ << " out of range: " << CodepointText(c);
  // The sorted set serves NextCodepoint and the trie serves HoldsFor; every member must enter
  // both.
  impl_->members.insert(c);
  char bytes[4];
  const char32 rune = c;
  // For 0x20AC the bytes are E2 82 AC: the walk creates a node under root slot E2, another under
  // its slot 82, and sets slot AC of that last node to -1.
  const int len = EncodeRune(bytes, &rune);
  int32_t node = 0;
  for (int i = 0; i < len; ++i) {
    int32_t& slot = impl_->nodes[node][static_cast<unsigned char>(bytes[i])];
    const int32_t m = slot;
    // On the last byte the slot becomes the end mark; if it already leads to a node, the check is
    // false here and the build stops.
    if (i == len - 1) {
      if (m > 0) {
        CHECK(i < len - 1) << " : " << i + 1 << "-byte UTF-8 sequence ("
                           << absl::CHexEscape(absl::string_view(bytes, i + 1))
                           << ") is prefix of previously-seen UTF-8 sequence(s)";
      }
      slot = -1;  // adding a member twice changes nothing
    } else if (m > 0) {
      node = m;
    } else {
      // A slot of -1 here means a shorter member ends at this byte, which is fatal; only 0 lets a
      // new node be made.
      CHECK(m == 0) << " : UTF-8 sequence is extension of previously-seen " << i + 1
                    << "-byte UTF-8 sequence ("
                    << absl::CHexEscape(absl::string_view(bytes, i + 1)) << ")";
      const int32_t next = static_cast<int32_t>(impl_->nodes.size());
      slot = next;  // before the push: the push may move the nodes
      impl_->nodes.push_back({});
      node = next;
    }
  }
}

void CharProperty::AddCharRange(int32_t lower, int32_t upper) {
  // Inclusive on both ends, one AddChar each: 0x2000..0x200A adds 11. With lower > upper nothing
  // is added, and only the list constructor checks for that.
  for (int32_t c = lower; c <= upper; ++c) AddChar(c);
}

void CharProperty::AddCharProperty(const char* name) {
  // Resolves the short name through the registry, which builds the part if it has not been built.
  const CharProperty* prop = Lookup(name);
  CHECK(prop != NULL) << ": unknown char property \"" << name << "\" in " << name_;
  // Copies the part's members in ascending order; NextCodepoint returns -1 after the last one and
  // ends the loop.
  for (int32_t cp = prop->NextCodepoint(-1); cp >= 0; cp = prop->NextCodepoint(cp)) {
    AddChar(cp);
  }
}

int32_t CharProperty::NextCodepoint(int32_t cp) const {
  // upper_bound returns the first member strictly above cp, so feeding each result back steps
  // through the set: open_bookquote gives 0x300A from -1, then -1 from 0x300A.
  auto it = cp < 0 ? impl_->members.begin() : impl_->members.upper_bound(cp);
  return it == impl_->members.end() ? -1 : *it;
}

bool CharProperty::HoldsFor(const char* text, int32_t length) const {
  // An empty or malformed start, such as a cut sequence, a surrogate, an overlong form or a
  // leading continuation byte, is rejected before the trie is read.
  if (length <= 0 || !UniLib::IsUTF8ValidCodepoint(text, length)) return false;
  char32 rune;
  int32_t bytes = 0;
  // bytes gets the length of the first code point only, so text after it never matters: "(abc"
  // tests just '('.
  DecodesValidRune(text, length, &rune, &bytes);
  const auto& nodes = impl_->nodes;
  int32_t slot = nodes[0][static_cast<unsigned char>(text[0])];
  // Descends while the slot names a node; the used < 4 bound caps the walk at the longest UTF-8
  // sequence.
  for (int32_t used = 1; slot > 0 && used < bytes && used < 4; ++used) {
    slot = nodes[slot][static_cast<unsigned char>(text[used])];
  }
  // -1 means a member ends exactly at the last byte read; 0 means no member has these bytes as its
  // prefix.
  return slot == -1;
}

const CharProperty* CharProperty::Lookup(const char* name) {
  // Only short aliases resolve: "punctuationCharPropertyWrapper" is a registered name but not an
  // alias, so it fails here.
  if (!CharPropertyRegisterer::IsAliasRegistered(name)) {
    LOG(ERROR) << "Unknown CharProperty name: \"" << name << "\"";
    return nullptr;
  }
  const std::string& subclass = CharPropertyRegisterer::GetAliasTarget(name);
  if (!CharPropertyRegisterer::IsRegistered(subclass)) {
    LOG(ERROR) << "Unknown CharPropertyWrapper subclass: \"" << subclass << "\"";
    return nullptr;
  }
  // The factory makes a fresh wrapper on each call; the property it hands back belongs to its
  // descriptor, so deleting the wrapper leaves the property alive.
  CharPropertyWrapper* wrapper = CharPropertyRegisterer::GetFactory(subclass)->Run();
  if (wrapper == nullptr) {
    LOG(ERROR) << "CharPropertyWrapper not found for subclass: \"" << subclass << "\"";
    return nullptr;
  }
  const CharProperty* prop = wrapper->GetCharProperty();
  delete wrapper;
  return prop;
}

bool IsPunctuationOrSymbol(const char* text, int32_t length) {
  // Goes straight to the descriptor by index, skipping the registry and its error logging.
  return DescriptorProperty(kPunctuationOrSymbol)->HoldsFor(text, length);
}
