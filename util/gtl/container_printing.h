// Printing containers into log messages and other streams.
//
//   StreamSequence(os, begin, end [, printer])
//       Elements separated by single blanks; after 100 elements the rest is
//       replaced by " ...". No opening or closing text.
//   StreamBracketed(os, begin, end, limit [, printer])
//       "[" + elements separated by ", " + "]"; after limit elements the
//       rest is replaced by ", ...".
//   PrintPair(os, pair)  writes "(" + first + ", " + second + ")".
//
// A printer is called as printer(os, element); the default streams the
// element with operator<<, and pairs through PrintPair. Both forms write at
// most their limit of elements, whatever the container's size.
//
// Log messages stream vectors in the StreamSequence form (base/logging.h);
// no operator<< is added to namespace std.
#ifndef UTIL_GTL_CONTAINER_PRINTING_H_
#define UTIL_GTL_CONTAINER_PRINTING_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"

namespace gtl {

inline constexpr size_t kMaxStreamedElements = 100;

template <typename A, typename B>
void PrintPair(std::ostream& os, const std::pair<A, B>& p) {
  os << "(" << p.first << ", " << p.second << ")";
}

struct DefaultElementPrinter {
  template <typename T>
  void operator()(std::ostream& os, const T& element) const {
    os << element;
  }
  template <typename A, typename B>
  void operator()(std::ostream& os, const std::pair<A, B>& element) const {
    PrintPair(os, element);
  }
};

namespace container_printing_internal {

// Writes at most `limit` elements separated by `separator`; a longer range
// ends in `separator` + "...".
template <typename Iter, typename Printer>
void StreamElements(std::ostream& os, Iter begin, Iter end, size_t limit,
                    const char* separator, Printer& printer) {
  size_t written = 0;
  for (Iter it = begin; it != end; ++it) {
    if (written == limit) {
      os << separator << "...";
      break;
    }
    if (written > 0) os << separator;
    printer(os, *it);
    ++written;
  }
}

}  // namespace container_printing_internal

template <typename Iter, typename Printer = DefaultElementPrinter>
std::ostream& StreamSequence(std::ostream& os, Iter begin, Iter end,
                             Printer printer = Printer()) {
  container_printing_internal::StreamElements(os, begin, end, kMaxStreamedElements, " ",
                                              printer);
  return os;
}

template <typename Iter, typename Printer = DefaultElementPrinter>
std::ostream& StreamBracketed(std::ostream& os, Iter begin, Iter end,
                              size_t limit, Printer printer = Printer()) {
  os << "[";
  container_printing_internal::StreamElements(os, begin, end, limit, ", ", printer);
  os << "]";
  return os;
}

}  // namespace gtl


#endif  // UTIL_GTL_CONTAINER_PRINTING_H_
