/*
 * Registers the CDefault and PHRASE feature functions under their names and aliases.
 */
#include "nlp/morva/mt/phrase_features.h"

namespace morva_mt {

REGISTER_FEATURE_FUNCTION(CDefault, "CDefault", "CDEFAULT");
REGISTER_FEATURE_FUNCTION(PHRASE, "PHRASE", "PHRASE");

}  // namespace morva_mt
