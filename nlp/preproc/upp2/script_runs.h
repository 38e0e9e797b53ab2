// SplitScriptRuns: cuts every unfixed token of the working list where the
// writing system changes (IsSameScript of unicode_scripts.h), keeping CJK
// iteration marks with the run before them, a "." after Thai with the Thai
// run, and digits followed by 年, 月 or 日 together. The run script carries
// over from one token to the next. Cut tokens are replaced by their pieces.
#ifndef NLP_PREPROC_UPP2_SCRIPT_RUNS_H_
#define NLP_PREPROC_UPP2_SCRIPT_RUNS_H_

#include "nlp/preproc/upp2/universal_preproc_token.h"

namespace nlp {
namespace universal_preprocessor {

void SplitScriptRuns(UniversalPreprocTokenList* tokens);

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_SCRIPT_RUNS_H_
