// nlp::PostprocComponent: base of the post-processing components, one per
// target language, created by name from spec strings
// ("<type>/<language code>:language=<language name>") in the registrar group
// "nlp::PostprocComponent". A component rewrites a PreprocText for its
// language; it keeps no per-call state, so one instance serves every
// request from any thread.
#ifndef NLP_POSTPROC_LEGACY_POSTPROC_COMPONENT_H_
#define NLP_POSTPROC_LEGACY_POSTPROC_COMPONENT_H_

#include <memory>
#include <string>

#include "i18n/languages/language_enum.h"
#include "nlp/common/public/nlp_component_registrar.h"
#include "nlp/components/component_spec.h"
#include "nlp/postproc/legacy/preproc_text.h"

namespace nlp {

// What every component's Postprocess receives.
struct PostprocOptions {
  int language = i18n::languages::UNKNOWN_LANGUAGE;  // the target language
  std::string source_sentence;
  bool skip_capitalization = false;  // keeps the Latin true-casing off
  bool title_case = false;           // handed on; read by no post-processor
};

class PostprocComponent : public RegistrableNLPComponent {
 public:
  PostprocComponent() = default;
  ~PostprocComponent() override = default;

  // Reads the option text of the component's spec; the base does nothing.
  void Init(const std::string& options) override {}
  // Rewrites `text` for the component's language. The base is fatal.
  virtual bool Postprocess(const PostprocOptions& options, PreprocText* text);
  virtual int Language() const { return language_; }

  // Type name of the component's spec; fatal before the factory set it.
  std::string GetName() const;

 protected:
  int language_ = i18n::languages::UNKNOWN_LANGUAGE;
  std::unique_ptr<ComponentSpec> spec_;

 private:
  friend class PostprocComponentFactory;
};

}  // namespace nlp

DECLARE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::PostprocComponent);

#endif  // NLP_POSTPROC_LEGACY_POSTPROC_COMPONENT_H_
