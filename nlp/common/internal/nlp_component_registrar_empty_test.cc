// A process in which nothing was ever registered.
#include "gtest/gtest.h"
#include "nlp/common/public/nlp_component_registrar.h"

namespace {

// Nothing registers in this binary, so the first look-up hits FindCreator's CHECK, and the message
// names the combined key "g::T".
TEST(EmptyRegistrarDeathTest, LookUpsAreFatal) {
  EXPECT_DEATH(nlp::IsNLPComponentRegistered("g", "T"),
               "Check failed: !creators->empty\\(\\) No NLP components ever registered when "
               "asking for g::T");
  EXPECT_DEATH(nlp::CreateRegisteredNLPComponent("g", "T"),
               "No NLP components ever registered when asking for g::T");
}

}  // namespace
