// ExtendedPreprocOptions: the options of one preprocessing request, handed
// read-only to every component of the pipeline.
#ifndef NLP_PREPROC_INTERNAL_EXTENDED_PREPROC_OPTIONS_H_
#define NLP_PREPROC_INTERNAL_EXTENDED_PREPROC_OPTIONS_H_

#include <cstdint>
#include <map>
#include <string>

struct ExtendedPreprocOptions {
  explicit ExtendedPreprocOptions(int32_t language) : language(language) {}

  // Copies the request option `key` to *value and returns true; leaves
  // *value untouched and returns false when the key is absent.
  bool GetOption(const std::string& key, std::string* value) const;

  // Source language of the request.
  int32_t language;
  bool pre_normalize = true;
  bool post_normalize = true;
  // Turn the text into segments without recording it as the user input.
  bool ignore_user_input = false;
  bool ignore_rift_groups = false;
  // Perform operations that a component is configured to skip.
  bool apply_skipped_operations = false;
  std::map<std::string, std::string> request_options;
};

#endif  // NLP_PREPROC_INTERNAL_EXTENDED_PREPROC_OPTIONS_H_
