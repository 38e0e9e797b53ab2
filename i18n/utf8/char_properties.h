// Named character properties: immutable sets of Unicode code points with a
// fast membership test on UTF-8 bytes.
//
// Thirty properties exist (start_sentence_punc, ..., punctuation,
// separator, digit, katakana, punctuation_or_symbol, ...), each registered
// at load in the name registry as "<name>CharPropertyWrapper" with the
// alias <name>. CharProperty::Lookup resolves a short name to the shared
// instance (built on first use, never freed), or logs an ERROR and returns
// null for a name it does not know. Membership is a walk of at most four
// 256-way trie nodes after one validity decode; no allocation, no lock.
#ifndef I18N_UTF8_CHAR_PROPERTIES_H_
#define I18N_UTF8_CHAR_PROPERTIES_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/container/btree_set.h"

class CharProperty {
 public:
  // Builds from a list of code points in which a group {-1, lo, hi, -2}
  // stands for the range lo..hi. Invalid code points and reversed ranges
  // are fatal (the lists are compiled-in data).
  CharProperty(const char* name, const int32_t* list, int32_t count);
  // Builds an empty property and runs builder on it.
  CharProperty(const char* name, void (*builder)(CharProperty*));
  virtual ~CharProperty();
  CharProperty(const CharProperty&) = delete;
  CharProperty& operator=(const CharProperty&) = delete;

  void AddChar(int32_t c);
  void AddCharRange(int32_t lower, int32_t upper);
  // Adds every member of the named property (fatal when it is unknown).
  void AddCharProperty(const char* name);

  // The smallest member greater than cp (the smallest for cp < 0), or -1.
  int32_t NextCodepoint(int32_t cp) const;

  // Whether text starts with a valid code point that is a member.
  bool HoldsFor(const char* text, int32_t length) const;

  const char* name() const { return name_; }

  // The shared property of a short name, or null (with an ERROR log).
  static const CharProperty* Lookup(const char* name);

 private:
  struct Impl {
    absl::btree_set<int32_t> members;
    // Slot values: 0 no member continues, -1 a member ends, n > 0 next node.
    std::vector<std::array<int32_t, 256>> nodes;
  };

  const char* name_;
  std::unique_ptr<Impl> impl_;
};

// Factory base registered per property as "<name>CharPropertyWrapper".
class CharPropertyWrapper {
 public:
  virtual ~CharPropertyWrapper() = default;
  virtual const CharProperty* GetCharProperty() = 0;
};

// Whether text starts with a member of punctuation_or_symbol.
bool IsPunctuationOrSymbol(const char* text, int32_t length);

// A code point as shown in messages: "%d" when negative, 'c' below 128,
// 0x%04X below 0x10000, else 0x%X.
std::string CodepointText(int32_t c);

#endif  // I18N_UTF8_CHAR_PROPERTIES_H_
