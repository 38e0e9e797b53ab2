/*
 * Finds the build id segment of one dictionary file by walking its segment chain, and compares the
 * ids of a dictionary's files. ReadBuildId returns kUnreadable when the header or the walk fails,
 * kNone when End comes before any id, and kId with the 32 bytes otherwise. FindMixedBuilds passes
 * the whole set if any file is unreadable; otherwise it pairs file 0 with the first file that
 * disagrees with it.
 */
#include "translating/native_app/dictionary/build_id.h"

#include <cstring>

namespace translating::native_app::mergeddict {

FileBuildId ReadBuildId(const DictBuffer& file) {
  FileBuildId result;
  // Too small for the file header, or no data at all.
  if (file.data == nullptr || file.size < kFileHeaderSize) {
    result.kind = FileBuildId::kUnreadable;
    return result;
  }
  const uint32_t length = ReadU32(file.data + kFileLengthOffset);
  // The stored length must fit in the buffer and cover the header; the walk then stays within that
  // length.
  if (length > file.size || length < kFileHeaderSize) {
    result.kind = FileBuildId::kUnreadable;
    return result;
  }
  uint64_t pos = kFileHeaderSize;
  // pos never passes length, since each segment is checked to end within it, so length - pos
  // cannot wrap.
  while (length - pos >= kCommonHeaderSize) {
    const uint8_t* segment = file.data + pos;
    const uint32_t seg_length = ReadU32(segment + kSegmentLengthOffset);
    // A segment shorter than a common header, misaligned or overrunning ends the walk as
    // unreadable; the minimum length also keeps pos advancing.
    if (seg_length < kCommonHeaderSize || seg_length % 4 != 0 || pos + seg_length > length) {
      break;
    }
    const uint16_t type = ReadU16(segment + kSegmentTypeOffset);
    // End without an id earlier in the file: kind stays kNone.
    if (type == kEnd) return result;
    // Only a segment matching type, exact length and tag counts; other segments of that type are
    // stepped over.
    if (type == kBuildIdSegmentType && seg_length == kBuildIdSegmentLength &&
        memcmp(segment + kFullHeaderSize, kBuildIdTag, sizeof(kBuildIdTag)) == 0) {
      // A damaged segment is the validation's to report.
      if (WordSum(segment, seg_length) != 0xFFFFFFFFu) break;
      result.kind = FileBuildId::kId;
      result.id.assign(
          reinterpret_cast<const char*>(segment + kFullHeaderSize + sizeof(kBuildIdTag)),
          kBuildIdSize);
      return result;
    }
    pos += seg_length;
  }
  // The chain ran out before an End segment.
  result.kind = FileBuildId::kUnreadable;
  return result;
}

std::optional<std::pair<size_t, size_t>> FindMixedBuilds(const std::vector<DictBuffer>& files) {
  std::vector<FileBuildId> ids;
  for (const DictBuffer& file : files) {
    ids.push_back(ReadBuildId(file));
    // One unreadable file makes the whole set pass, since its damage is left to the validation.
    if (ids.back().kind == FileBuildId::kUnreadable) return std::nullopt;
  }
  for (size_t i = 1; i < ids.size(); ++i) {
    // Kind and id must both match file 0, so kNone against kId counts as a mix. Two kNone files
    // have equal empty ids; e.g. files {a, a, b} give (0, 2).
    if (ids[i].kind != ids[0].kind || ids[i].id != ids[0].id) return std::make_pair(size_t{0}, i);
  }
  return std::nullopt;
}

}  // namespace translating::native_app::mergeddict
