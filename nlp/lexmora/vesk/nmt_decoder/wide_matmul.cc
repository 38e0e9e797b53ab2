/*
 * Holds the AVX2 integer product. WideMatrix repacks an 8-bit left operand into zero-padded 16-bit
 * blocks of 8 rows by depth pairs. WideMatMul checks processor support and the offsets.
 * WideMatMulAvx2 then widens each right column once, adding its offset, and runs fixed-size tile
 * kernels picked from a compile-time table for the blocks and columns left. It adds the
 * left-offset term and the bias while writing the column-major result. Outside x86-64
 * GNU-compatible builds, support is false and the product is fatal.
 */
#include "nlp/lexmora/vesk/nmt_decoder/wide_matmul.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "base/logging.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LV_WIDE_MATMUL 1
// Only the functions marked with it are compiled for AVX2; the rest keep the build's baseline, so
// the wide path runs only after the run-time check.
#define LV_TARGET_AVX2 __attribute__((target("avx2")))
#endif

namespace nlp {
namespace nmt {

// Negative sizes become 0. For rows 10 and cols 5 there are 2 blocks and 3 pairs, so 96 zeroed
// values; padded rows 10 to 15 and depth 5 stay 0.
WideMatrix::WideMatrix(const uint8_t* data, int rows, int cols)
    : rows_(std::max(rows, 0)),
      cols_(std::max(cols, 0)),
      row_blocks_((rows_ + 7) / 8),
      depth_pairs_((cols_ + 1) / 2),
      values_(static_cast<size_t>(row_blocks_) * 16 * depth_pairs_, 0) {
  for (int i = 0; i < rows_; ++i) {
    int16_t* block = values_.data() + (i / 8) * block_size();
    for (int l = 0; l < cols_; ++l) {
      // Element (9, 3) goes to block 1 at 16*1 + 2*1 + 1 = 19. Raw bytes 0 to 255 are stored, with
      // no offset added.
      block[16 * (l / 2) + 2 * (i % 8) + l % 2] = data[static_cast<int64_t>(i) * cols_ + l];
    }
  }
}

#if defined(LV_WIDE_MATMUL)

namespace {

// Row blocks and columns of one tile: 12 accumulators, 3 weight vectors and
// the broadcast right values stay in the 16 vector registers.
constexpr int kTileBlocks = 3;
constexpr int kTileCols = 4;

// out[r * NC + c] = the 8 lanes of row block r by column c, summed over
// every depth pair. x[c] holds column c's 16-bit values, 2 * pairs of them.
template <int RB, int NC>
LV_TARGET_AVX2 void Tile(const int16_t* w, int64_t block_size, int pairs, const int16_t* const* x,
                         int32_t* out) {
  __m256i acc[RB][NC];
  for (int r = 0; r < RB; ++r) {
    for (int c = 0; c < NC; ++c) acc[r][c] = _mm256_setzero_si256();
  }
  for (int p = 0; p < pairs; ++p) {
    __m256i xv[NC];
    for (int c = 0; c < NC; ++c) {
      int32_t pair;
      // memcpy reads the column's two depths 2p and 2p+1 as one 32-bit value whatever the
      // alignment; the broadcast gives every row lane the same pair.
      std::memcpy(&pair, x[c] + 2 * p, sizeof(pair));
      xv[c] = _mm256_set1_epi32(pair);
    }
    for (int r = 0; r < RB; ++r) {
      const __m256i wv =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + r * block_size + 16 * p));
      for (int c = 0; c < NC; ++c) {
        // madd gives row i's a[2p]*x[2p] + a[2p+1]*x[2p+1] per lane; the 32-bit adds wrap.
        acc[r][c] = _mm256_add_epi32(acc[r][c], _mm256_madd_epi16(wv, xv[c]));
      }
    }
  }
  for (int r = 0; r < RB; ++r) {
    for (int c = 0; c < NC; ++c) {
      // Results are packed 8 lanes per (block, column), block-major, and the caller reads them
      // with the same nc stride.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * (r * NC + c)), acc[r][c]);
    }
  }
}

using TileFunction = void (*)(const int16_t*, int64_t, int, const int16_t* const*, int32_t*);

// One kernel per shape from 1 to 3 blocks by 1 to 4 columns, so edge tiles run with exact sizes
// instead of padding.
template <int RB, int... NC>
constexpr std::array<TileFunction, sizeof...(NC)> TileRow(std::integer_sequence<int, NC...>) {
  return {&Tile<RB, NC + 1>...};
}

template <int... RB>
constexpr std::array<std::array<TileFunction, kTileCols>, sizeof...(RB)> TileTable(
    std::integer_sequence<int, RB...>) {
  return {TileRow<RB + 1>(std::make_integer_sequence<int, kTileCols>())...};
}

// kTiles[rb - 1][nc - 1]: the tile of rb row blocks by nc columns.
constexpr auto kTiles = TileTable(std::make_integer_sequence<int, kTileBlocks>());

LV_TARGET_AVX2 void WideMatMulAvx2(const WideMatrix& lhs, int n, int lhs_offset, const uint8_t* rhs,
                                   int rhs_offset, const int32_t* bias, int32_t* result) {
  const int m = lhs.rows();
  const int k = lhs.cols();
  const int pairs = lhs.depth_pairs();
  // Each column's values plus the offset in 16 bits (a 0 after an odd
  // depth), and each column's sum of them times the left offset:
  // sum (a + lo)(x + ro) = sum a (x + ro) + lo sum (x + ro).
  const int64_t depth = 2 * static_cast<int64_t>(pairs);
  std::vector<int16_t> x(static_cast<size_t>(n * depth), 0);
  std::vector<uint32_t> offset_terms(n);
  for (int j = 0; j < n; ++j) {
    const uint8_t* column = rhs + static_cast<int64_t>(j) * k;
    int16_t* out = x.data() + j * depth;
    int64_t sum = 0;
    for (int l = 0; l < k; ++l) {
      // With offsets in [-255, 255] each value lies in [-255, 510] and fits int16.
      out[l] = static_cast<int16_t>(column[l] + rhs_offset);
      sum += out[l];
    }
    // Unsigned multiplication wraps modulo 2^32 like the accumulators: offset -1 and sum 10 give
    // 0xFFFFFFF6, read as -10.
    offset_terms[j] = static_cast<uint32_t>(lhs_offset) * static_cast<uint32_t>(sum);
  }

  // Sized for the largest tile, 8 * 3 * 4 = 96 lanes.
  int32_t lanes[8 * kTileBlocks * kTileCols];
  const int16_t* columns[kTileCols];
  for (int b0 = 0; b0 < lhs.row_blocks(); b0 += kTileBlocks) {
    // Five blocks and six columns run tiles (3,4), (3,2), (2,4) and (2,2).
    const int rb = std::min(kTileBlocks, lhs.row_blocks() - b0);
    for (int j0 = 0; j0 < n; j0 += kTileCols) {
      const int nc = std::min(kTileCols, n - j0);
      for (int c = 0; c < nc; ++c) columns[c] = x.data() + (j0 + c) * depth;
      kTiles[rb - 1][nc - 1](lhs.block(b0), lhs.block_size(), pairs, columns, lanes);
      for (int r = 0; r < rb; ++r) {
        const int row0 = 8 * (b0 + r);
        // The last block may be partial: for m = 10, row0 = 8 leaves 2 real rows, and the padded
        // lanes are dropped.
        const int rows = std::min(8, m - row0);
        for (int c = 0; c < nc; ++c) {
          const int32_t* in = lanes + 8 * (r * nc + c);
          const uint32_t add = offset_terms[j0 + c];
          int32_t* dst = result + static_cast<int64_t>(j0 + c) * m + row0;
          // A full block adds the offset term and 8 bias entries in one vector store; row0 + 8 <=
          // m keeps the bias read in range.
          if (rows == 8) {
            __m256i value =
                _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)),
                                 _mm256_set1_epi32(static_cast<int32_t>(add)));
            if (bias != nullptr) {
              value = _mm256_add_epi32(
                  value, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias + row0)));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), value);
            continue;
          }
          for (int i = 0; i < rows; ++i) {
            // Unsigned adds keep wrapping defined for the scalar rows.
            uint32_t value = static_cast<uint32_t>(in[i]) + add;
            if (bias != nullptr) value += static_cast<uint32_t>(bias[row0 + i]);
            dst[i] = static_cast<int32_t>(value);
          }
        }
      }
    }
  }
}

}  // namespace

bool WideMatMulSupported() {
  // The static caches the processor query after the first call.
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

void WideMatMul(const WideMatrix& lhs, int n, int lhs_offset, const uint8_t* rhs, int rhs_offset,
                const int32_t* bias, int32_t* result) {
  CHECK(WideMatMulSupported());
  CHECK(WideMatMulOffsetsFit(lhs_offset, rhs_offset));
  // An empty result is left untouched. With cols 0 but rows and n positive, the tiles sum nothing
  // and the result is the bias or zeros.
  if (lhs.rows() <= 0 || n <= 0) return;
  WideMatMulAvx2(lhs, n, lhs_offset, rhs, rhs_offset, bias, result);
}

#else  // !LV_WIDE_MATMUL

bool WideMatMulSupported() { return false; }

// Callers are expected to test WideMatMulSupported first; here it is always false.
void WideMatMul(const WideMatrix&, int, int, const uint8_t*, int, const int32_t*, int32_t*) {
  LOG(FATAL) << "wide products are not built for this processor";
}

#endif  // LV_WIDE_MATMUL

}  // namespace nmt
}  // namespace nlp
