/*
 * Turns stored score bytes into 12-bit codes and decodes codes into scores, picking a band from
 * the bits above the low 9 and reading either the integer or the float half of the 32-byte table.
 */
#include "translating/native_app/dictionary/quantized_score.h"

#include <cstring>

#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict {

int QuantizedCodeFromByte(uint8_t b) {
  if (b < 128) return b + 1;
  if (b == 255) return kWholeSentenceCode;
  return (b - 128) * 4 + 128;
}

float DecodeQuantizedScore(const uint8_t* table, int q) {
  if (q == kWholeSentenceCode) return kWholeSentenceScore;
  if (table == nullptr) return 0.0f;
  const int band = q >> 9;
  // Integer form: code 517 is band 1, giving ((5 * slope[1]) >> 2) + base[1].
  if (ReadU16(table + 14) != 0) {
    // Codes accumulated past 4095 stay in the last band of the table.
    const int k = band < 0 ? 0 : (band > 7 ? 7 : band);
    const int slope = ReadU16(table + 2 * k);
    const int base = ReadU16(table + 16 + 2 * k);
    return static_cast<float>((((q & 511) * slope) >> 2) + base);
  }
  // The float form uses three entries: band 0 takes k 0, band 7 takes k 2, and bands 1 to 6 share
  // k 1. It scales the whole code, not its low 9 bits.
  const int k = band == 0 ? 0 : (band == 7 ? 2 : 1);
  const uint32_t scale_bits = ReadU32(table + 4 * k);
  const uint32_t offset_bits = ReadU32(table + 16 + 4 * k);
  float scale, offset;
  memcpy(&scale, &scale_bits, 4);
  memcpy(&offset, &offset_bits, 4);
  return static_cast<float>(q) * scale + offset;
}

}  // namespace translating::native_app::mergeddict
