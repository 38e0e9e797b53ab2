// ExtendedPreprocessor: the preprocessing pipeline of one dictionary.
//
// Built once from a comma-separated spec list: every distinct spec (in
// byte order) is created through the pipeline's own factory and indexed by
// its short name. Preprocess turns a text into segments (one per TAB
// piece), runs the components named by a ':'-separated todo list in that
// order, each in its mode (tokenizing components must all come before
// annotating ones; an arbitrary-mode component takes the previous mode),
// and finally sets every token's output text to its final form.
//
// The constructor ends the process on a spec list it cannot build; Create
// validates a spec list read from a file first and reports instead.
// Preprocess is used by one request at a time.
#ifndef NLP_PREPROC_INTERNAL_EXTENDED_PREPROCESSOR_H_
#define NLP_PREPROC_INTERNAL_EXTENDED_PREPROCESSOR_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/common/segment.pb.h"
#include "nlp/preproc/internal/extended_preproc_options.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/preproc/internal/preproc_component_factory.h"

class ExtendedPreprocessor {
 public:
  // `service_address` must be empty: only in-memory preprocessing exists.
  ExtendedPreprocessor(const std::string& spec_list, const std::string& service_address);
  ~ExtendedPreprocessor();
  ExtendedPreprocessor(const ExtendedPreprocessor&) = delete;
  ExtendedPreprocessor& operator=(const ExtendedPreprocessor&) = delete;

  // The pipeline of a spec list read from a file, or null with the reason
  // in *error when the list is malformed, names an unknown type, repeats a
  // short name, carries options a component rejects, or a service address
  // is given.
  static std::unique_ptr<ExtendedPreprocessor> Create(const std::string& spec_list,
                                                      const std::string& service_address,
                                                      std::string* error);

  // Appends the segments of `text` to *segments and runs the todo list over
  // them. False (with an ERROR) when an ID names no component or a
  // tokenizing component follows an annotating one; the segments then stay
  // as the last component left them.
  bool Preprocess(const ExtendedPreprocOptions& options, absl::string_view todo,
                  absl::string_view text, std::vector<nlp::Segment>* segments);

 private:
  std::map<std::string, nlp::PreprocComponent*> component_by_id_;
  std::unique_ptr<nlp::PreprocComponentFactory> factory_;
};

#endif  // NLP_PREPROC_INTERNAL_EXTENDED_PREPROCESSOR_H_
