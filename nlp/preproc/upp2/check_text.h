// CHECK_WITH_TEXT(condition, text): a fatal check that reports `text` as
// the failed condition (for checks whose condition text is part of the
// system's messages although the code tests it differently).
#ifndef NLP_PREPROC_UPP2_CHECK_TEXT_H_
#define NLP_PREPROC_UPP2_CHECK_TEXT_H_

#include "base/logging.h"

#define CHECK_WITH_TEXT(condition, text)                      \
  if (condition) {                                            \
  } else /* NOLINT */                                         \
    ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__) \
        .AppendCheckFailure(text)

#endif  // NLP_PREPROC_UPP2_CHECK_TEXT_H_
