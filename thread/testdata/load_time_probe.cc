// Shared library for load_time_test: every module of the base runtime that
// does work at load (the "main" live thread, the gamma table self-check,
// the error spaces, the character-property registrations, the module
// initialisers, the zone-info factory) linked whole, with one query.
#include <string>

#include "base/error_space.h"
#include "i18n/utf8/char_properties.h"
#include "thread/thread.h"
#include "util/coding/bitcoding.h"

// Name of the thread that loaded the library, or "" when none is registered.
extern "C" __attribute__((visibility("default"))) const char* lv_load_time_thread_name() {
  static std::string name;
  LiveThread* thread = CurrentLiveThread();
  name = thread != nullptr ? thread->name_prefix() : "";
  return name.c_str();
}

// 1 when the load-time tables are in place.
extern "C" __attribute__((visibility("default"))) int lv_load_time_tables_ready() {
  const bool gamma = (bitcoding::gamma_table[255] >> 24) == 15;
  const bool spaces = util::RegisteredErrorSpaces().size() == 2;
  const bool properties = IsPunctuationOrSymbol("!", 1);
  return gamma && spaces && properties ? 1 : 0;
}
