// LanguagePostprocComponent<P>: the post-processing component that owns one
// post-processor of class P (a legacy_postproc::BasePostProcessor) and
// forwards every request to it.
//
// Init reads the option text: the only key is "language" (a language name,
// matched ignoring case; the last one wins) and replaces the post-processor;
// a text without a language keeps the language of an earlier Init. Any other
// key, an unknown name, no language at all (P's constructor rejects
// UNKNOWN_LANGUAGE) and Postprocess before Init are fatal: components are
// created from compiled-in specs.
//
// REGISTER_POSTPROC_COMPONENT(Name) registers nlp::Name under the type name
// "Name" in the group "nlp::PostprocComponent" at load time.
#ifndef NLP_POSTPROC_LEGACY_LANGUAGE_POSTPROC_COMPONENT_H_
#define NLP_POSTPROC_LEGACY_LANGUAGE_POSTPROC_COMPONENT_H_

#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "base/logging.h"
#include "nlp/postproc/legacy/postproc_component.h"
#include "nlp/postproc/legacy/postprocessing.h"

namespace nlp {

// The language of the option text, by the rules above; `language` (the
// component's current one) when the text names none.
int ParsePostprocLanguageOption(const std::string& options, int language);

template <typename Processor>
class LanguagePostprocComponent : public PostprocComponent {
 public:
  void Init(const std::string& options) override {
    language_ = ParsePostprocLanguageOption(options, language_);
    postprocessor_ = std::make_unique<Processor>(language_);
  }

  bool Postprocess(const PostprocOptions& options, PreprocText* text) override {
    ::base::logging_internal::CheckNotNull(__FILE__, __LINE__, "postprocessor_",
                                           postprocessor_.get());
    // The source sentence ends at its first NUL byte.
    return postprocessor_->PostProcess(options.language,
                                       absl::string_view(options.source_sentence.c_str()),
                                       options.skip_capitalization, options.title_case, text);
  }

  const legacy_postproc::BasePostProcessor* postprocessor() const { return postprocessor_.get(); }

 protected:
  std::unique_ptr<legacy_postproc::BasePostProcessor> postprocessor_;
};

}  // namespace nlp

#define REGISTER_POSTPROC_COMPONENT(name)                                               \
  [[maybe_unused]] static const bool lv_postproc_registered_##name = [] {               \
    ::nlp::RegisterNLPComponent("nlp::PostprocComponent", #name,                        \
                                []() -> RegistrableNLPComponent* { return new name; }); \
    return true;                                                                        \
  }()

#endif  // NLP_POSTPROC_LEGACY_LANGUAGE_POSTPROC_COMPONENT_H_
