// Why the files of a dictionary fail the container checks, in words, for a
// load that has already failed (container_validation.h says whether; this
// says which file and why). Files are examined in order and the first
// finding is returned: the header (signature, length, checksum, language
// codes), agreement with the first file (languages, major version), the
// segments tiling the file up to its End, each segment's common header
// (type, checksum), the segments' major version (this library writes and
// reads version 1), and the dependencies between segments across all files.
// Any bytes may be given; nothing outside the buffers is read. Segments are
// numbered from 0 within their file.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_DIAGNOSIS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_DIAGNOSIS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict {

// The major version of every file and segment this library writes.
inline constexpr uint8_t kWrittenMajorVersion = 1;

struct ContainerFinding {
  // Index of the file at fault in the files given.
  size_t file = 0;
  // Completes a sentence naming the file: "fails its checksum ...".
  std::string reason;
};

std::optional<ContainerFinding> DiagnoseContainers(const std::vector<DictBuffer>& files);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_DIAGNOSIS_H_
