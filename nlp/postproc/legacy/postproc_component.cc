/*
 * Defines the registrar group that the factory resolves component types in, a base Postprocess
 * that ends the process, and GetName, which reads the spec the factory attached.
 */
#include "nlp/postproc/legacy/postproc_component.h"

#include "base/logging.h"

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::PostprocComponent, "nlp::PostprocComponent");

namespace nlp {

bool PostprocComponent::Postprocess(const PostprocOptions& options, PreprocText* text) {
  LOG(FATAL) << "You need to provide an implementation for component " << GetName();
  return false;
}

std::string PostprocComponent::GetName() const {
  // spec_ is assigned only by PostprocComponentFactory::CreateComponent, so calling this on a
  // component built any other way aborts.
  CHECK(spec_ != nullptr);
  return spec_->GetName();
}

}  // namespace nlp
