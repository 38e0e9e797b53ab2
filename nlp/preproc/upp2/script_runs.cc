/*
 * Splits unfixed tokens where the script changes. It writes a blank between runs, then respaces
 * the rewritten text into pieces that replace the token. The run script survives from one token to
 * the next. As a result, an iteration mark or a '.' at a token's start takes the script of the run
 * before it. Fixed tokens are skipped and leave the run as it was.
 */
#include "nlp/preproc/upp2/script_runs.h"

#include <string>
#include <vector>

#include "base/logging.h"
#include "nlp/preproc/upp2/unicode_scripts.h"
#include "nlp/preproc/upp2/upp2_vlog.h"
#include "util/utf8/internal/encodingutils.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

bool IsIterationMark(char32 cp) {
  return cp == 0x3005 || (cp >= 0x3031 && cp <= 0x3035) || cp == 0x303B || cp == 0x309D ||
         cp == 0x309E || cp == 0x30FD || cp == 0x30FE;
}

std::string CharText(char32 cp) { return TextForLog(EncodingUtils::EncodeUTF8(&cp, 1)); }

}  // namespace

void SplitScriptRuns(UniversalPreprocTokenList* tokens) {
  UnicodeScript run = UScript_Common;
  for (auto it = tokens->begin(); it != tokens->end();) {
    if (it->is_fixed) {
      ++it;
      continue;
    }
    std::vector<char32> cps;
    EncodingUtils::DecodeUTF8(it->text, &cps);
    UPP2_VLOG(1) << "Text: " << TextForLog(it->text);
    char32 previous = 0;
    bool changed = false;
    std::vector<char32> buffer;
    // At most one blank is added per code point, so twice the count always suffices.
    buffer.reserve(cps.size() * 2);
    for (size_t k = 0; k < cps.size(); ++k) {
      const char32 cp = cps[k];
      UnicodeScript s = GetUnicodeScript(cp);
      if (s == UScript_Common) {
        if (IsIterationMark(cp)) {
          s = run;
        } else if (cp == '.' && run == UScript_Thai) {
          s = UScript_Thai;
        }
      }
      UPP2_VLOG(1) << "IsSameScript: " << CharText(cp) << "\t" << UnicodeScriptName(run) << "\t"
              << UnicodeScriptName(s) << "\t" << (IsSameScript(s, run) ? 1 : 0);
      // The first code point opens a run without a cut, so no piece begins with a blank.
      if (k == 0) {
        run = s;
      } else if (previous >= '0' && previous <= '9' &&
                 (cp == 0x5E74 || cp == 0x6708 || cp == 0x65E5)) {
        run = s;
      } else if (IsSameScript(s, run)) {
        // A run that is still Common adopts the first specific script, and later characters are
        // compared with that script.
        if (run == UScript_Common) run = s;
      } else {
        buffer.push_back(' ');
        changed = true;
        run = s;
      }
      buffer.push_back(cp);
      UPP2_VLOG(1) << "   " << UnicodeScriptName(s);
      previous = cp;
    }
    if (!changed) {
      ++it;
      continue;
    }
    UPP2_VLOG(1) << "Has different script";
    const std::string new_text =
        EncodingUtils::EncodeUTF8(buffer.data(), static_cast<int32_t>(buffer.size()));
    UPP2_VLOG(1) << "New text: " << TextForLog(new_text);
    std::vector<UniversalPreprocToken> pieces;
    AppendSpaceSplitTokens(new_text, &pieces);
    // The loop resumes from the iterator that SpliceTokens writes back.
    SpliceTokens(pieces, tokens, it, &it);
  }
}

}  // namespace universal_preprocessor
}  // namespace nlp
