// The build id that ties the files of one dictionary build together.
//
// The dictionary builder puts one BuildId segment into each file it writes
// (both, from, update), right before the End segment: type ZeroUnusedA
// (which no reader otherwise uses, so the segment only takes part in
// validation), version 1.0, no dependencies, numbering 0 to 0, and at offset
// 32 the 8 bytes "BUILD-ID" and a 32-byte id: the SHA-256 digest of the
// build's three files before the segments were added. Files of two builds
// therefore carry the same id only when the builds wrote the same bytes.
//
// FindMixedBuilds compares the ids of a dictionary's files before the state
// is built. It passes files of which none carries an id (written before ids
// existed) and files that all carry the same id; it also passes files whose
// segments cannot be walked or whose BuildId segment fails its checksum, as
// the container validation refuses those with its own diagnosis. Otherwise
// (different ids, or an id in some files only) it names two files that
// disagree. Nothing outside the given buffers is read.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_BUILD_ID_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_BUILD_ID_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict {

inline constexpr uint16_t kBuildIdSegmentType = kZeroUnusedA;
inline constexpr char kBuildIdTag[8] = {'B', 'U', 'I', 'L', 'D', '-', 'I', 'D'};
inline constexpr size_t kBuildIdSize = 32;
inline constexpr uint32_t kBuildIdSegmentLength =
    static_cast<uint32_t>(kFullHeaderSize + sizeof(kBuildIdTag) + kBuildIdSize);

// What one file says about its build.
struct FileBuildId {
  enum Kind { kNone, kId, kUnreadable } kind = kNone;
  std::string id;  // the 32 bytes, for kId
};
FileBuildId ReadBuildId(const DictBuffer& file);

// The indices of two files of different builds, or nothing when the files
// pass (see above).
std::optional<std::pair<size_t, size_t>> FindMixedBuilds(const std::vector<DictBuffer>& files);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_BUILD_ID_H_
