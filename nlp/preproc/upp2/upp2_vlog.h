// UPP2_VLOG(level): a verbose log line of the universal preprocessor. All
// its steps share one verbose-logging module, "universal_preprocessor2",
// whichever file they live in; the line itself names its real source file
// and line.
#ifndef NLP_PREPROC_UPP2_UPP2_VLOG_H_
#define NLP_PREPROC_UPP2_UPP2_VLOG_H_

#include "base/logging.h"
#include "base/vlog_is_on.h"

#define UPP2_VLOG(verboselevel)                                                         \
  !::base::VLogIsOn(LV_VLOG_SITE(), (verboselevel),                                     \
                    "nlp/preproc/upp2/universal_preprocessor2.cc")                      \
      ? (void)0                                                                         \
      : ::base::logging_internal::LogMessageVoidify() &                                 \
            ::base::logging_internal::LogMessage(__FILE__, __LINE__, 0)                 \
                .WithVerbosity(verboselevel)

#endif  // NLP_PREPROC_UPP2_UPP2_VLOG_H_
