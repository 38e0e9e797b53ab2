/*
 * Padding helpers for SegmentWriter: Pad zero-fills after a block up to the padding factor, and
 * AlignTo8 zero-fills up to the next 8-byte position.
 */
#include "nlp/approx_map/testing/segment_writer.h"

namespace nlp::fixtures {

void SegmentWriter::Pad(uint64_t block_length) {
  const uint64_t factor = static_cast<uint64_t>(padding_factor_);
  // With factor 8 a 28-byte block gets 4 zero bytes; factor 1 never pads.
  const uint64_t modulo = block_length % factor;
  if (modulo != 0) out_.append(factor - modulo, '\0');
}

void SegmentWriter::AlignTo8() {
  if (out_.size() % 8 != 0) out_.append(8 - out_.size() % 8, '\0');
}

}  // namespace nlp::fixtures
