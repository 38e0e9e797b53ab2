// A module whose only content is a registration made by a static
// initialiser: nothing refers to this object, so only whole-archive linking
// keeps it in a shared library.
#include "base/harbecinit.h"

REGISTER_MODULE_INITIALIZER(registration_probe, {});
