#include "translating/native_app/dictionary/container_validation.h"

#include <cstring>

#include "translating/native_app/dictionary/container_dump.h"

namespace translating::native_app::mergeddict {

KnownSums SumFiles(const std::vector<DictBuffer>& files) {
  KnownSums sums;
  sums.files.resize(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const DictBuffer& file = files[i];
    if (file.data == nullptr || file.size < kFileHeaderSize) continue;
    const uint32_t length = ReadU32(file.data + kFileLengthOffset);
    // Files the header check refuses before summing are left alone.
    if (length > file.size || length < kFileHeaderSize || length % 4 != 0) continue;
    uint32_t sum = WordSum(file.data, kFileHeaderSize);
    uint64_t pos = kFileHeaderSize;
    // Word sums add up: while segments start on whole words, the file's sum
    // is the sum of theirs.
    while (length - pos >= kCommonHeaderSize && sums.segments.size() < 4 * kMaxSegments) {
      const uint8_t* segment = file.data + pos;
      const uint32_t seg_length = ReadU32(segment + kSegmentLengthOffset);
      if (seg_length < kCommonHeaderSize || seg_length % 4 != 0 || pos + seg_length > length) break;
      const uint32_t seg_sum = WordSum(segment, seg_length);
      sums.segments.emplace(segment, seg_sum);
      sum += seg_sum;
      pos += seg_length;
    }
    sums.files[i] = sum + WordSum(file.data + pos, length - pos);
  }
  return sums;
}

bool CheckFileHeader(const uint8_t* data, uint32_t size, std::optional<uint32_t> known_sum) {
  if (data == nullptr) return false;
  if (size < kMinFileSize || size > kMaxFileSize) return false;
  const uint32_t length = ReadU32(data + kFileLengthOffset);
  if (length > size || length < kFileHeaderSize) return false;
  if (memcmp(data, kFileSignature, sizeof(kFileSignature)) != 0) return false;
  if (length % 4 != 0) return false;
  if (data[kFileMajorOffset] == 0) return false;
  if ((known_sum.has_value() ? *known_sum : WordSum(data, length)) != 0xFFFFFFFFu) return false;
  if (data[kLangAOffset + kLangSize - 1] != 0 || data[kLangBOffset + kLangSize - 1] != 0) {
    return false;
  }
  return memcmp(data + kLangAOffset, data + kLangBOffset, kLangSize) <= 0;
}

bool CheckFileHeaders(const std::vector<DictBuffer>& files, std::ostream& out,
                      const KnownSums* sums) {
  bool ok = true;
  for (size_t i = 0; i < files.size(); ++i) {
    const DictBuffer& file = files[i];
    std::optional<uint32_t> known;
    if (sums != nullptr && i < sums->files.size()) known = sums->files[i];
    if (!CheckFileHeader(file.data, file.size, known)) ok = false;
    if (!ok && file.data != nullptr && file.size >= kFileHeaderSize) {
      DumpFileHeader(out, file.data);
    }
  }
  return ok;
}

bool CheckFilesAgree(const std::vector<DictBuffer>& files) {
  bool ok = true;
  for (const DictBuffer& file : files) {
    // Headers are compared only when both are whole (step 1 ensures it).
    if (file.data == nullptr || file.size < kFileHeaderSize || files[0].data == nullptr ||
        files[0].size < kFileHeaderSize) {
      ok = false;
      continue;
    }
    const uint8_t* first = files[0].data;
    if (memcmp(file.data + kLangAOffset, first + kLangAOffset, kLangSize) != 0 ||
        memcmp(file.data + kLangBOffset, first + kLangBOffset, kLangSize) != 0 ||
        file.data[kFileMajorOffset] != first[kFileMajorOffset]) {
      ok = false;
    }
  }
  return ok;
}

namespace {

// Appends the segments of one file to the table; true when the file ends
// with exactly one End segment that ends at the file's `length`.
bool CollectFileSegments(const DictBuffer& file, std::vector<SegmentEntry>* table) {
  if (file.data == nullptr || file.size < kFileHeaderSize) return false;
  const uint32_t length = ReadU32(file.data + kFileLengthOffset);
  // The header check guarantees this; never trust it blindly here.
  if (length > file.size || length <= kFileHeaderSize) return false;
  uint64_t pos = kFileHeaderSize;
  while (length - pos >= kCommonHeaderSize) {
    const uint8_t* segment = file.data + pos;
    const uint32_t seg_length = ReadU32(segment + kSegmentLengthOffset);
    if (pos + seg_length > length || table->size() >= kMaxSegments) return false;
    table->push_back({segment, seg_length, static_cast<uint32_t>(pos)});
    pos += seg_length;
    const bool is_end = ReadU16(segment + kSegmentTypeOffset) == kEnd;
    if (pos == length || is_end) return is_end && pos == length;
  }
  return false;
}

}  // namespace

bool CollectSegments(const std::vector<DictBuffer>& files, std::vector<SegmentEntry>* table) {
  table->clear();
  bool ok = true;
  for (const DictBuffer& file : files) {
    if (!CollectFileSegments(file, table)) ok = false;
  }
  return ok;
}

bool SanityCheckCommon(const uint8_t* s, uint32_t length, std::ostream& out,
                       std::optional<uint32_t> known_sum) {
  if (length < kCommonHeaderSize || length > kMaxSegmentLength) return false;
  const uint32_t type = ReadU16(s + kSegmentTypeOffset);
  const uint32_t header_length = ReadU32(s + kSegmentLengthOffset);
  const bool common_ok =
      type < kNumSegmentTypes && s[kSegmentMajorOffset] != 0 && header_length % 4 == 0 &&
      ReadU16(s + kDependSrcTypeOffset) < kNumSegmentTypes &&
      ReadU16(s + kDependTargTypeOffset) < kNumSegmentTypes &&
      header_length <= kMaxSegmentLength &&
      // The sum never runs past the bytes the caller vouches for.
      header_length <= length &&
      (known_sum.has_value() ? *known_sum : WordSum(s, header_length)) == 0xFFFFFFFFu;
  if (!common_ok) {
    out << "BAD: SanityCheckCommon not OK.\n";
    return false;
  }
  if (IsEndOrEncoding(type)) {
    if (ReadU16(s + kDependSrcTypeOffset) != 0 || ReadU16(s + kDependTargTypeOffset) != 0) {
      return false;
    }
    if (header_length > kMaxEncodingLength) return false;
    if (type == kEnd && header_length != kEndSegmentLength) return false;
  }
  return true;
}

bool SanityCheckSegments(const std::vector<SegmentEntry>& table, std::ostream& out,
                         const KnownSums* sums) {
  bool ok = true;
  for (size_t i = 0; i < table.size(); ++i) {
    const SegmentEntry& row = table[i];
    std::optional<uint32_t> known;
    if (sums != nullptr && row.length >= kCommonHeaderSize) {
      // A sum taken over the same number of bytes as the check's.
      const auto it = sums->segments.find(row.segment);
      if (it != sums->segments.end() && ReadU32(row.segment + kSegmentLengthOffset) == row.length) {
        known = it->second;
      }
    }
    if (!SanityCheckCommon(row.segment, row.length, out, known)) ok = false;
    if (!ok && row.length >= kCommonHeaderSize) {
      // A collected row other than End is followed by at least the 16
      // bytes of its file's End segment, so offsets 16-31 are readable even
      // when the row itself is shorter.
      const size_t available = row.length < kFullHeaderSize ? kFullHeaderSize : row.length;
      DumpSegmentHeader(out, row.segment, available, static_cast<int>(i), true);
    }
  }
  return ok;
}

namespace {

// One dependency of row `index`: its type and the checksum it names.
bool CheckOneDependency(const std::vector<SegmentEntry>& table, size_t index,
                        const uint8_t* segment, uint32_t depend_type, uint32_t depend_sum) {
  if (depend_type == 0) return true;
  const uint32_t type = ReadU16(segment + kSegmentTypeOffset);
  for (size_t j = index; j-- > 0;) {
    const SegmentEntry& row = table[j];
    if (row.length < kCommonHeaderSize) continue;
    const uint8_t* d = row.segment;
    const uint32_t d_type = ReadU16(d + kSegmentTypeOffset);
    if (d_type != depend_type || ReadU32(d + kSegmentChecksumOffset) != depend_sum) continue;
    if (IsEndOrEncoding(d_type)) return true;
    if (type == kTargetLangModelLangA || type == kTargetLangModelLangB ||
        type == kTranslatesLangA || type == kTranslatesLangB) {
      return true;
    }
    if ((type & 1) != (d_type & 1)) return true;
    return ReadU32(segment + kFirstNumOffset) == ReadU32(d + kNextNumOffset);
  }
  return false;
}

}  // namespace

bool CheckDependencies(const std::vector<SegmentEntry>& table, size_t index,
                       const uint8_t* segment) {
  if (table[index].length < kCommonHeaderSize) return false;
  if (IsEndOrEncoding(ReadU16(segment + kSegmentTypeOffset))) return true;
  // Offsets 16-31 of every other type are read as its dependency and
  // numbering header, also when its own payload starts at offset 16 or it is
  // shorter than 32 bytes (then the bytes come from the segment after it).
  if (ReadU32(segment + kFirstNumOffset) > ReadU32(segment + kNextNumOffset)) return false;
  const bool src_ok = CheckOneDependency(table, index, segment,
                                         ReadU16(segment + kDependSrcTypeOffset),
                                         ReadU32(segment + kDependSrcOffset));
  const bool targ_ok = CheckOneDependency(table, index, segment,
                                          ReadU16(segment + kDependTargTypeOffset),
                                          ReadU32(segment + kDependTargOffset));
  return src_ok && targ_ok;
}

bool CheckAllDependencies(const std::vector<SegmentEntry>& table) {
  bool ok = true;
  for (size_t i = 0; i < table.size(); ++i) {
    if (!CheckDependencies(table, i, table[i].segment)) ok = false;
  }
  return ok;
}

bool ValidateContainers(const std::vector<DictBuffer>& files, std::vector<SegmentEntry>* table,
                        std::ostream& out) {
  table->clear();
  const KnownSums sums = SumFiles(files);
  return CheckFileHeaders(files, out, &sums) && CheckFilesAgree(files) &&
         CollectSegments(files, table) && SanityCheckSegments(*table, out, &sums) &&
         CheckAllDependencies(*table);
}

}  // namespace translating::native_app::mergeddict
