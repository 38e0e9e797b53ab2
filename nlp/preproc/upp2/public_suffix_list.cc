/*
 * Serves the compiled-in public suffix list as text.
 */
#include "nlp/preproc/upp2/url_recognition.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

constexpr char kPublicSuffixList[] =
#include "nlp/preproc/upp2/public_suffix_list.inc"
    ;

}  // namespace

absl::string_view PublicSuffixListText() {
  // Subtracting one drops the literal's terminating NUL.
  return absl::string_view(kPublicSuffixList, sizeof(kPublicSuffixList) - 1);
}

}  // namespace universal_preprocessor
}  // namespace nlp
