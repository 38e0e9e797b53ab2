/*
 * Builds container bytes segment by segment. BuildSegment writes header fields into zeroed space,
 * pads the payload to a multiple of 4, and stores a complemented word sum as the checksum.
 * ContainerWriter puts such segments behind a header holding the signature, version and language
 * names. Finish adds the End segment, then the file length, then the file checksum.
 * AlignedContainerWriter keeps its own running file offset to decide when a filler segment must go
 * in first.
 */
#include "translating/native_app/dictionary/testing/container_writer.h"

#include <cstring>

#include "base/logging.h"
#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict::fixtures {
namespace {

uint8_t* Bytes(std::string* s) { return reinterpret_cast<uint8_t*>(&(*s)[0]); }

bool PayloadAt16(uint16_t type) {
  return type == kEnd || type == kEncoding || type == kSegCompoundSplitterModelA ||
         type == kSegCompoundSplitterModelB;
}

bool NeedsAlignment(uint16_t type) {
  const uint16_t pair = type & ~1;
  return pair == kTargetLangModelLangA || pair == kSegReorderModelLangA ||
         pair == kSegSrcCharLMLangA;
}

}  // namespace

std::string BuildSegment(const SegmentSpec& spec) {
  // Types whose payload starts at 16 get only the common header, so their dependency offsets,
  // firstnum and nextnum are never written.
  const size_t header = PayloadAt16(spec.type) ? kCommonHeaderSize : kFullHeaderSize;
  std::string seg(header, '\0');
  seg += spec.payload;
  // Padding happens before the header is filled, so length includes the zero bytes. A 5-byte
  // payload behind a 32-byte header gives length 40.
  seg.resize((seg.size() + 3) / 4 * 4, '\0');
  uint8_t* p = Bytes(&seg);
  WriteU16(p + kSegmentTypeOffset, spec.type);
  p[kSegmentMajorOffset] = spec.major;
  p[kSegmentMinorOffset] = spec.minor;
  WriteU16(p + kDependSrcTypeOffset, spec.depend_src_type);
  WriteU16(p + kDependTargTypeOffset, spec.depend_targ_type);
  WriteU32(p + kSegmentLengthOffset, static_cast<uint32_t>(seg.size()));
  if (header == kFullHeaderSize) {
    WriteU32(p + kDependSrcOffset, spec.depend_src);
    WriteU32(p + kDependTargOffset, spec.depend_targ);
    WriteU32(p + kFirstNumOffset, spec.firstnum);
    WriteU32(p + kNextNumOffset, spec.nextnum);
  }
  // The sum is taken while the checksum field still holds zero.
  WriteU32(p + kSegmentChecksumOffset, ComplementedWordSum(p, seg.size()));
  return seg;
}

uint32_t SegmentChecksum(const std::string& segment) {
  CHECK_GE(segment.size(), kCommonHeaderSize);
  return ReadU32(reinterpret_cast<const uint8_t*>(segment.data()) + kSegmentChecksumOffset);
}

ContainerWriter::ContainerWriter(const std::string& lang_a, const std::string& lang_b,
                                 uint8_t major, uint8_t minor)
    : bytes_(kFileHeaderSize, '\0') {
  // CHECK_LT leaves at least one NUL byte after each name.
  CHECK_LT(lang_a.size(), kLangSize);
  CHECK_LT(lang_b.size(), kLangSize);
  uint8_t* p = Bytes(&bytes_);
  memcpy(p, kFileSignature, sizeof(kFileSignature));
  p[kFileMajorOffset] = major;
  p[kFileMinorOffset] = minor;
  memcpy(p + kLangAOffset, lang_a.data(), lang_a.size());
  memcpy(p + kLangBOffset, lang_b.data(), lang_b.size());
}

uint32_t ContainerWriter::AddSegment(const SegmentSpec& spec) {
  const std::string seg = BuildSegment(spec);
  bytes_ += seg;
  return SegmentChecksum(seg);
}

void ContainerWriter::AddRawSegment(const std::string& bytes) { bytes_ += bytes; }

std::string ContainerWriter::Finish() {
  SegmentSpec end;
  end.type = kEnd;
  bytes_ += BuildSegment(end);
  WriteU32(Bytes(&bytes_) + kFileLengthOffset, static_cast<uint32_t>(bytes_.size()));
  RefreshFileChecksum(&bytes_);
  return bytes_;
}

uint32_t AlignedContainerWriter::Add(const SegmentSpec& spec) {
  // offset_ starts at the 48 header bytes, and segment sizes are multiples of 4. A 36-byte filler
  // therefore moves an offset that is 4 mod 8 to 0 mod 8.
  if (NeedsAlignment(spec.type) && offset_ % 8 != 0) {
    SegmentSpec filler;
    filler.type = kSourceTrigramsLangA;
    filler.payload = std::string(4, '\0');
    offset_ += BuildSegment(filler).size();
    writer_.AddSegment(filler);
  }
  offset_ += BuildSegment(spec).size();
  return writer_.AddSegment(spec);
}

void RefreshFileChecksum(std::string* file) {
  CHECK_GE(file->size(), kFileHeaderSize);
  uint8_t* p = Bytes(file);
  uint32_t length = ReadU32(p + kFileLengthOffset);
  // A stored length past the buffer is clamped, so edited files can be re-summed without reading
  // beyond them.
  if (length > file->size()) length = static_cast<uint32_t>(file->size());
  // The field is zeroed first because it lies inside the summed range.
  WriteU32(p + kFileChecksumOffset, 0);
  WriteU32(p + kFileChecksumOffset, ComplementedWordSum(p, length));
}

void RefreshSegmentChecksum(std::string* file, uint32_t offset) {
  CHECK_LE(offset + kCommonHeaderSize, file->size());
  uint8_t* p = Bytes(file) + offset;
  uint32_t length = ReadU32(p + kSegmentLengthOffset);
  if (length > file->size() - offset) length = static_cast<uint32_t>(file->size() - offset);
  WriteU32(p + kSegmentChecksumOffset, 0);
  WriteU32(p + kSegmentChecksumOffset, ComplementedWordSum(p, length));
}

}  // namespace translating::native_app::mergeddict::fixtures
