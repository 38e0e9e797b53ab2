// Chinese script conversion through the tables of an eSegC2CLangA body.
//
// The body (segment offset 32 on, L bytes) holds four entry counts E0-E3,
// four table starts S0-S3, two single tables {u16 from, u16 to} and two
// pair tables {u32 first<<16|second, u32 first'<<16|second'}, each sorted.
// Tables 1 and 3 convert source text for the decoders, tables 0 and 2
// convert output back. CheckC2CSegment validates a body; the conversion
// itself also treats any table that would leave the body as empty, so it
// never reads outside it.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_CHINESE_SCRIPT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_CHINESE_SCRIPT_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

bool CheckC2CSegment(const uint8_t* body, uint32_t size);

// Converts `text` with tables 0 and 2 (output_tables) or 1 and 3. With
// `bridge`, a single space between two characters lets them match as a pair
// and is kept between their conversions.
std::string ConvertChineseScript(const uint8_t* body, uint32_t size, absl::string_view text,
                                 bool output_tables, bool bridge);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_CHINESE_SCRIPT_H_
