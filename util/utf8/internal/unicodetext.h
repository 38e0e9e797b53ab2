// UnicodeText: UTF-8 text held as bytes and read as code points. It either
// owns a copy of its bytes or points at a caller's buffer (which must then
// outlive it); it becomes owned at its first change. Its content is always
// interchange-valid: invalid input is replaced, one space per offending
// character (or per malformed byte), with a WARNING. The iterator and size()
// rely on that invariant and do not validate.
#ifndef UTIL_UTF8_INTERNAL_UNICODETEXT_H_
#define UTIL_UTF8_INTERNAL_UNICODETEXT_H_

#include <cstdint>
#include <iterator>
#include <string>

#include "util/utf8/internal/char32.h"

class UnicodeText {
 public:
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = char32;
    using difference_type = std::ptrdiff_t;
    using pointer = const char32*;
    using reference = char32;

    const_iterator() : it_(nullptr) {}
    char32 operator*() const;
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    const_iterator& operator--();
    const_iterator operator--(int) {
      const_iterator old = *this;
      --*this;
      return old;
    }
    bool operator==(const const_iterator& o) const { return it_ == o.it_; }
    bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
    bool operator<(const const_iterator& o) const { return it_ < o.it_; }
    bool operator<=(const const_iterator& o) const { return it_ <= o.it_; }
    // The lead byte of the current character.
    const char* utf8_data() const { return it_; }

   private:
    friend class UnicodeText;
    friend class UnicodeProperty;
    explicit const_iterator(const char* it) : it_(it) {}
    const char* it_;
  };

  UnicodeText() = default;
  // A copy owns its bytes; a moved-from text is empty.
  UnicodeText(const UnicodeText& other);
  UnicodeText& operator=(const UnicodeText& other);
  UnicodeText(UnicodeText&& other) noexcept;
  UnicodeText& operator=(UnicodeText&& other) noexcept;
  ~UnicodeText();

  // Copies the bytes into owned storage, then makes them interchange-valid
  // (logging a WARNING every time they were not).
  UnicodeText& CopyUTF8(const char* buffer, int32_t length);
  // Points at the bytes when interchange-valid, else copies and repairs them
  // (WARNING at most every 600 seconds).
  UnicodeText& PointToUTF8(const char* buffer, int32_t length);
  // Appends one code point; a value that is not interchange-valid appends a
  // space with a WARNING.
  void push_back(char32 cp);

  const_iterator begin() const { return const_iterator(repr_.data_); }
  const_iterator end() const { return const_iterator(repr_.data_ + repr_.size_); }
  // Number of code points. Cost: a scan of the whole text on every call,
  // O(bytes) (about 150 ns per KiB of mixed text against 0.3 ns for
  // std::string::size(); bench/unicodetext_bench); keep it out of loops.
  int32_t size() const;
  const char* utf8_data() const { return repr_.data_; }
  int32_t utf8_length() const { return repr_.size_; }
  bool owned() const { return repr_.owned_; }

  // The bytes from first up to last; fatal when last precedes first.
  static std::string UTF8Substring(const const_iterator& first, const const_iterator& last);

 private:
  struct Repr {
    char* data_ = nullptr;
    int32_t size_ = 0;
    int32_t capacity_ = 0;
    bool owned_ = true;

    ~Repr() { clear(); }
    void reserve(int32_t n);
    void resize(int32_t n);
    void clear();
    void copy(const char* buffer, int32_t n);
    void point_to(const char* buffer, int32_t n);
    void append(const char* buffer, int32_t n);
    void append(char byte);
  };

  // Copies buffer (after a resize) and makes the copy interchange-valid.
  void CopyAndRepair(const char* buffer, int32_t length);

  Repr repr_;
};

UnicodeText UTF8ToUnicodeText(const char* buffer, int32_t length, bool do_copy);
UnicodeText UTF8ToUnicodeText(const std::string& text, bool do_copy);
UnicodeText UTF8ToUnicodeText(const std::string& text);

#endif  // UTIL_UTF8_INTERNAL_UNICODETEXT_H_
