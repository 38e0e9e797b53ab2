// Spacing of CJK and Thai text: one space after every character in
// U+3000-U+FFFF or U+0E00-U+0EFF that is followed by more text not starting
// with a space. Characters are re-encoded as they are decoded, so U+1E9E
// comes out as "SS".
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_CJK_SPACING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_CJK_SPACING_H_

#include <string>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

std::string SpaceOutCjkThai(absl::string_view text);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_CJK_SPACING_H_
