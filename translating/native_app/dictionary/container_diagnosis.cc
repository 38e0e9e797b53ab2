/*
 * Turns a failed container load into a sentence naming the file at fault by rerunning the
 * container checks in stages and returning the first problem found. Each stage helper returns an
 * optional reason: HeaderProblem checks one file's own header, AgreementProblem compares a file
 * with the first, and SegmentProblem checks one row produced by CollectSegments.
 * DiagnoseContainers runs the header check on every file before any agreement check, then gathers
 * the rows of all files into one table, remembering each row's file and number, for the dependency
 * check across files.
 */
#include "translating/native_app/dictionary/container_diagnosis.h"

#include <cstring>

#include "absl/strings/str_cat.h"
#include "translating/native_app/dictionary/container_validation.h"

namespace translating::native_app::mergeddict {

namespace {

constexpr char kDamagedHeader[] = "has a damaged header";
constexpr char kOtherVersion[] =
    "; this version of the library reads version 1 (the file was written by another version "
    "of build_dictionary)";

// A segment's place in its file, for the reasons: "segment 3 (PhrasesLangA,
// at byte 1234)".
std::string Where(size_t index, const uint8_t* segment, uint32_t offset, bool type_known) {
  // The type is always read, but it is named only when the caller has already checked that it is a
  // known type.
  const uint32_t type = ReadU16(segment + kSegmentTypeOffset);
  return absl::StrCat("segment ", index, " (",
                      type_known ? absl::StrCat(SegmentTypeName(type), ", ") : "", "at byte ",
                      offset, ")");
}

std::string LanguageAt(const uint8_t* header, size_t offset) {
  // strnlen stops at kLangSize, so a field with no NUL yields all 16 bytes and nothing past the
  // field is read.
  return std::string(reinterpret_cast<const char*>(header + offset),
                     strnlen(reinterpret_cast<const char*>(header + offset), kLangSize));
}

// The file's own header, with its length and checksum.
std::optional<std::string> HeaderProblem(const DictBuffer& file) {
  // The size is checked first so that every later header read lies inside the buffer.
  if (file.data == nullptr || file.size < kMinFileSize) {
    return absl::StrCat("is too short for a dictionary file (", file.size, " bytes)");
  }
  if (file.size > kMaxFileSize) return std::string("is larger than a dictionary file can be");
  if (memcmp(file.data, kFileSignature, sizeof(kFileSignature)) != 0) {
    return std::string("does not start with a dictionary file's signature");
  }
  const uint32_t length = ReadU32(file.data + kFileLengthOffset);
  // The stored length may be less than the buffer size; only its first length bytes are summed
  // below.
  if (length > file.size) {
    return absl::StrCat("is truncated: its header says ", length, " bytes, the file has ",
                        file.size);
  }
  // A length that is not a multiple of 4 is refused before summing, since WordSum would ignore its
  // trailing bytes.
  if (length < kFileHeaderSize || length % 4 != 0 || file.data[kFileMajorOffset] == 0) {
    return std::string(kDamagedHeader);
  }
  // An intact region sums to all ones because the stored checksum is the complement of the sum
  // taken with that field zero.
  if (WordSum(file.data, length) != 0xFFFFFFFFu) {
    return std::string(
        "fails its checksum: bytes of it were changed or lost after it was written");
  }
  // Any remaining header rule that CheckFileHeader refuses is reported only as a damaged header.
  if (!CheckFileHeader(file.data, file.size)) return std::string(kDamagedHeader);
  return std::nullopt;
}

// Agreement with the first file, which passed its own checks.
std::optional<std::string> AgreementProblem(const DictBuffer& file, const DictBuffer& first) {
  // Whole 16-byte fields are compared, so bytes past the first NUL also count toward a mismatch.
  if (memcmp(file.data + kLangAOffset, first.data + kLangAOffset, kLangSize) != 0 ||
      memcmp(file.data + kLangBOffset, first.data + kLangBOffset, kLangSize) != 0) {
    return absl::StrCat("is made for the languages ", LanguageAt(file.data, kLangAOffset),
                        " and ", LanguageAt(file.data, kLangBOffset), ", the first file for ",
                        LanguageAt(first.data, kLangAOffset), " and ",
                        LanguageAt(first.data, kLangBOffset));
  }
  // The loop also compares the first file with itself, so the first file must have this major
  // version as well.
  if (file.data[kFileMajorOffset] != kWrittenMajorVersion) {
    return absl::StrCat("has major version ", int{file.data[kFileMajorOffset]}, kOtherVersion);
  }
  return std::nullopt;
}

// One segment's common header and checksum, then its version.
std::optional<std::string> SegmentProblem(const SegmentEntry& row, size_t index) {
  const uint8_t* s = row.segment;
  // The length is checked before any field is read, so a row shorter than a common header is never
  // read past and has no type to name.
  if (row.length < kCommonHeaderSize) {
    return absl::StrCat("holds segment ", index, " (at byte ", row.offset,
                        ") that is shorter than a segment header");
  }
  const uint32_t type = ReadU16(s + kSegmentTypeOffset);
  // An unknown type is checked before the checksum, so every later message can name the type
  // safely.
  if (type >= kNumSegmentTypes) {
    return absl::StrCat("holds ", Where(index, s, row.offset, false), " of an unknown type ",
                        type, kOtherVersion);
  }
  const std::string where = Where(index, s, row.offset, true);
  if (WordSum(s, row.length) != 0xFFFFFFFFu) {
    return absl::StrCat("holds ", where, " that fails its checksum: bytes of it were changed "
                        "after it was written");
  }
  // A stream with no buffer discards whatever SanityCheckCommon writes.
  std::ostream no_dump(nullptr);
  if (!SanityCheckCommon(s, row.length, no_dump)) {
    return absl::StrCat("holds ", where, " that has a damaged header");
  }
  if (s[kSegmentMajorOffset] != kWrittenMajorVersion) {
    return absl::StrCat("holds ", where, " of version ", int{s[kSegmentMajorOffset]}, ".",
                        int{s[kSegmentMinorOffset]}, kOtherVersion);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ContainerFinding> DiagnoseContainers(const std::vector<DictBuffer>& files) {
  for (size_t i = 0; i < files.size(); ++i) {
    // Every header is checked before any agreement, so the fields read from files[0] below come
    // from a file that has passed its own checks.
    if (auto problem = HeaderProblem(files[i])) return ContainerFinding{i, *std::move(problem)};
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (auto problem = AgreementProblem(files[i], files[0])) {
      return ContainerFinding{i, *std::move(problem)};
    }
  }
  // Every row, with its file and its number within that file.
  std::vector<SegmentEntry> table;
  std::vector<std::pair<size_t, size_t>> origin;
  for (size_t i = 0; i < files.size(); ++i) {
    std::vector<SegmentEntry> rows;
    // Each file is collected alone so that a failure is pinned to that file and its rows are
    // numbered from 0.
    if (!CollectSegments({files[i]}, &rows)) {
      return ContainerFinding{
          i, "has segments that do not fit its length, or no End segment at its end"};
    }
    for (size_t n = 0; n < rows.size(); ++n) {
      // A segment problem ends the diagnosis before later segments or files are examined.
      if (auto problem = SegmentProblem(rows[n], n)) return ContainerFinding{i, *problem};
      table.push_back(rows[n]);
      origin.emplace_back(i, n);
    }
  }
  // The limit counts the rows of all files together, so the last file is named as the one whose
  // segments push the total over.
  if (table.size() > kMaxSegments) {
    return ContainerFinding{files.size() - 1,
                            absl::StrCat("brings the segments of the files to ", table.size(),
                                         ", more than the ", kMaxSegments, " a dictionary may have")};
  }
  for (size_t row = 0; row < table.size(); ++row) {
    // Dependencies are resolved against the combined table, so a segment may depend on one in
    // another file; origin maps the first unresolved row back to its file and number.
    if (CheckDependencies(table, row, table[row].segment)) continue;
    const auto [file, index] = origin[row];
    return ContainerFinding{
        file, absl::StrCat("holds ", Where(index, table[row].segment, table[row].offset, true),
                           " that depends on a segment none of the files holds: the files do "
                           "not make one dictionary (they come from different builds)")};
  }
  return std::nullopt;
}

}  // namespace translating::native_app::mergeddict
