/*
 * Loads packed bit-field arrays from an InputReader and picks the array subclass from a type word.
 * Load reads a 28-byte header, checks it against the bytes left, then either points into the
 * reader's memory or copies into owned words, optionally mlocks them, and reads a 20-byte trailer
 * whose mask is what Get applies. Release undoes locking and ownership; it runs in the destructor,
 * in InitData and in Load just before the new geometry is stored. ReadApproxArray reads the type
 * word, builds the matching subclass and hands the reader to its Load.
 */
#include "nlp/approx_map/public/varwidtharray.h"

#include <sys/mman.h>

#include <atomic>

#include "base/logging.h"

namespace nlp {
namespace {

// Shared by every array in the process and atomic so the setter may race with loads; each Load
// reads it once, so a change only affects loads that start afterwards.
std::atomic<bool> memory_locking{true};

}  // namespace

void SetApproxArrayMemoryLocking(bool on) { memory_locking.store(on); }

template <typename T>
VarWidthArray<T>::~VarWidthArray() {
  Release();
}

template <typename T>
void VarWidthArray<T>::Release() {
  // The unlocked range is the one Load locked (data_, cells_ * 8 bytes), so this must run before
  // cells_ or data_ change; storage that was never locked is left alone.
  if (data_ != nullptr && locked_) munlock(data_, cells_ * 8);
  locked_ = false;
  // Owned words are freed here; external storage belongs to the reader's buffer and is only
  // forgotten.
  owned_.reset();
  data_ = nullptr;
}

template <typename T>
bool VarWidthArray<T>::InitData(bool zero) {
  Release();
  // With cells_ below 2^60, (cells_ + 1) words of 8 bytes stay under 2^63 bytes, so the allocation
  // size cannot overflow.
  if (cells_ >= (uint64_t{1} << 60)) return false;
  // The extra word backs Get, which for owned storage reads word k + 1 without a bounds test; with
  // zero true the words are value-initialised to 0.
  owned_.reset(zero ? new uint64_t[cells_ + 1]() : new uint64_t[cells_ + 1]);
  data_ = owned_.get();
  external_ = false;
  return true;
}

template <typename T>
bool VarWidthArray<T>::Load(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  uint64_t addresses, cells;
  uint32_t width, cell_width, log_cell_width;
  // Header fields are 8 + 4 + 8 + 4 + 4 = 28 bytes, the block length given to SkipPadding below.
  if (!reader->Read(&addresses, sizeof(addresses)) ||
      !reader->Read(&width, sizeof(width)) || !reader->Read(&cells, sizeof(cells)) ||
      !reader->Read(&cell_width, sizeof(cell_width)) ||
      !reader->Read(&log_cell_width, sizeof(log_cell_width))) {
    LOG(WARNING) << "Failed to read the array header.";
    return false;
  }
  if (!approx_map::SkipPadding(reader, padding_factor, 28)) return false;
  // The storage words are 64-bit: any other cell width would make the
  // element reads shift by more than a word.
  if (cell_width != 64 || log_cell_width != 6 || width > 64) {
    LOG(WARNING) << "Invalid array geometry: width " << width << ", cell width "
                 << cell_width << ", log cell width " << log_cell_width;
    return false;
  }
  // Dividing instead of multiplying avoids overflow: with 100 bytes left at most 12 cells are
  // accepted.
  if (cells > reader->remaining() / 8) {
    LOG(WARNING) << "Array of " << cells << " cells exceeds the "
                 << reader->remaining() << " bytes left.";
    return false;
  }
  // Every element must lie inside the storage; reading an element touches
  // at least the first word, even one of no width.
  if (addresses != 0 &&
      (cells == 0 || static_cast<unsigned __int128>(addresses) * width >
                         static_cast<unsigned __int128>(cells) * 64)) {
    LOG(WARNING) << "Array of " << addresses << " elements of " << width
                 << " bits does not fit in " << cells << " cells.";
    return false;
  }
  // Every failure above leaves the previously loaded array intact; from here on the old contents
  // are gone.
  Release();
  addresses_ = addresses;
  width_ = width;
  cells_ = cells;
  cell_width_ = cell_width;
  cell_mask_ = cell_width - 1;
  log_cell_width_ = log_cell_width;
  const uint64_t data_size = cells * 8;
  if (reader->CanPointIntoMemory()) {
    // A padding factor of 1 leaves blocks unaligned, so the reader first moves to the next 8-byte
    // address; other factors skip this step.
    if (padding_factor == 1) {
      const uintptr_t address = reinterpret_cast<uintptr_t>(reader->data());
      if (address % 8 != 0 && !reader->Advance(8 - address % 8)) return false;
    }
    data_ = reinterpret_cast<const uint64_t*>(reader->data());
    external_ = true;
    // data_ is cleared when the storage bytes are not all there, so no pointer past the buffer is
    // kept.
    if (!reader->Advance(data_size)) {
      data_ = nullptr;
      return false;
    }
  } else {
    if (!InitData(false)) return false;
    if (!reader->Read(owned_.get(), data_size)) return false;
  }
  // A failed mlock is only logged; locked_ is set on success alone, so Release unlocks exactly
  // what was locked.
  if (memory_locking.load() && data_size > 0) {
    const int result = mlock(data_, data_size);
    if (result != 0) {
      LOG(ERROR) << "Unable to mlock filter data: " << result;
    } else {
      locked_ = true;
      LOG(INFO) << "mlock'ed varwidtharray data successfully.";
    }
  }
  // Trailer is 4 + 8 + 8 = 20 bytes.
  if (!reader->Read(&padding_, sizeof(padding_)) ||
      !reader->Read(&mask_, sizeof(mask_)) || !reader->Read(&ones_, sizeof(ones_))) {
    LOG(WARNING) << "Failed to read the array trailer.";
    return false;
  }
  // Padding is counted over the storage and trailer only, not over any alignment bytes skipped
  // above.
  return approx_map::SkipPadding(reader, padding_factor, data_size + 20);
}

template class VarWidthArray<uint64_t>;

bool FastApproxVarWidthArray::Load(approx_map::InputReader* reader,
                                   int padding_factor) {
  if (!ApproxArray::Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load ApproxArray.";
    return false;
  }
  // Besides the base checks this subtype refuses widths above 56, the same limit the table builder
  // applies to arrays written with type 2.
  if (width() > 56) {
    LOG(WARNING) << "Addresses are too large to read via ReadFast.";
    return false;
  }
  return true;
}

std::unique_ptr<ApproxArray> ReadApproxArray(approx_map::InputReader* reader,
                                             int padding_factor) {
  CHECK(reader != nullptr);
  int32_t type = 0;
  // The 4-byte type word is padded as a block of its own.
  if (!reader->Read(&type, sizeof(type)) ||
      !approx_map::SkipPadding(reader, padding_factor, sizeof(type))) {
    LOG(WARNING) << "Failed to read the array type.";
    return nullptr;
  }
  std::unique_ptr<ApproxArray> array;
  switch (type) {
    case ApproxArray::kVarWidth:
      array = std::make_unique<ApproxVarWidthArray>();
      break;
    case ApproxArray::kFastVarWidth:
      array = std::make_unique<FastApproxVarWidthArray>();
      break;
    case ApproxArray::kBit:
      array = std::make_unique<ApproxBitArray>();
      break;
    default:
      LOG(WARNING) << "Unrecognized array type.";
      return nullptr;
  }
  // On a failed load the partly filled array is destroyed and null returned.
  if (!array->Load(reader, padding_factor)) return nullptr;
  return array;
}

}  // namespace nlp
