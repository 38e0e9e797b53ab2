// Text dumps of container headers, written for diagnostics.
//
// DumpFileHeader needs at least 48 bytes at `header`. DumpSegmentHeader
// reads no more than `available` bytes of the segment: the dependency line
// needs 32, the long form's extra lines 48, 64 and 96 bytes (and the
// segment's own `length` as well).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_DUMP_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_DUMP_H_

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace translating::native_app::mergeddict {

void DumpFileHeader(std::ostream& out, const uint8_t* header);
void DumpSegmentHeader(std::ostream& out, const uint8_t* segment, size_t available,
                       int index, bool short_form);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_DUMP_H_
