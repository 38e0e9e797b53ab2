// Quantised score codes of translation entries and phrase alternatives.
//
// A score code is 12 bits (0-4095); 4088 marks an entry that is valid only
// for a whole sentence and decodes to -999999.0. The score table is the 32
// bytes at offset 48 of the target-side Phrases segment: u16 slope[8] and
// u16 base[8] (integer form, when the u16 at byte 14 is not 0) or f32
// scale[4] and f32 offset[4] (float form).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_QUANTIZED_SCORE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_QUANTIZED_SCORE_H_

#include <cstdint>

namespace translating::native_app::mergeddict {

inline constexpr int kWholeSentenceCode = 4088;
inline constexpr float kWholeSentenceScore = -999999.0f;

// Score-code delta of a stored byte: b < 128 -> b + 1, 255 -> 4088,
// otherwise (b - 128) * 4 + 128.
int QuantizedCodeFromByte(uint8_t b);

// The score of code q with the 32-byte table. A null table (a dictionary
// without Phrases segment) decodes every code but 4088 as 0.0.
float DecodeQuantizedScore(const uint8_t* table, int q);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_QUANTIZED_SCORE_H_
