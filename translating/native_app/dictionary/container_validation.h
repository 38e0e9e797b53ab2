// Validation of the container files of one dictionary, in five steps:
//   1. CheckFileHeader for every file (failures dump headers to `out`);
//   2. CheckFilesAgree: same langA, langB and major version as the first file;
//   3. CollectSegments: walk each file's segments into the segment table
//      (at most 100 rows over all files; every file must end with End);
//   4. SanityCheckCommon for every row (failures print
//      "BAD: SanityCheckCommon not OK." and dump rows to `out`);
//   5. CheckDependencies for every row.
// Dumps go to `out`, by default the diagnostics stream (diagnostics.h).
// Each step examines every file or row even after a failure. Any byte string
// may be handed in: a bad one yields false and nothing outside the given
// buffers is ever read. Table rows point into the buffers, which must
// outlive the table.
// ValidateContainers sums every byte once: the word sums of a file's
// segments, taken while walking it, also make up the file's own sum, and
// steps 1 and 4 use them instead of summing again.
// SanityCheckSegments and CheckDependencies take a table that
// CollectSegments filled and accepted: there every row but a file's End is
// followed by at least 16 bytes of its file, and offsets 16-31 of a row
// shorter than 32 bytes are read from those. CheckDependencies also needs
// rows that passed SanityCheckCommon (at least 16 bytes each).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_VALIDATION_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_VALIDATION_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <unordered_map>
#include <vector>


#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/diagnostics.h"

namespace translating::native_app::mergeddict {

// Word sums already taken: of the `length` bytes of a file (by file index)
// and of the `length` bytes of a segment (by its first byte).
struct KnownSums {
  std::vector<std::optional<uint32_t>> files;
  std::unordered_map<const uint8_t*, uint32_t> segments;
};
// Sums each file's segments as far as they tile it in whole words, and the
// file from them (and its header and any rest); never reads past `size` or
// a file's `length`.
KnownSums SumFiles(const std::vector<DictBuffer>& files);

bool CheckFileHeader(const uint8_t* data, uint32_t size,
                     std::optional<uint32_t> known_sum = std::nullopt);
bool CheckFileHeaders(const std::vector<DictBuffer>& files, std::ostream& out = DiagnosticOut(),
                      const KnownSums* sums = nullptr);
bool CheckFilesAgree(const std::vector<DictBuffer>& files);
bool CollectSegments(const std::vector<DictBuffer>& files, std::vector<SegmentEntry>* table);
bool SanityCheckCommon(const uint8_t* segment, uint32_t length, std::ostream& out = DiagnosticOut(),
                       std::optional<uint32_t> known_sum = std::nullopt);
bool SanityCheckSegments(const std::vector<SegmentEntry>& table, std::ostream& out = DiagnosticOut(),
                         const KnownSums* sums = nullptr);
bool CheckDependencies(const std::vector<SegmentEntry>& table, size_t index,
                       const uint8_t* segment);
bool CheckAllDependencies(const std::vector<SegmentEntry>& table);

// Runs the five steps in order and stops at the first that fails.
bool ValidateContainers(const std::vector<DictBuffer>& files, std::vector<SegmentEntry>* table,
                        std::ostream& out = DiagnosticOut());

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_VALIDATION_H_
