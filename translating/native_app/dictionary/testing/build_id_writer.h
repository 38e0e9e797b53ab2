// Writes the BuildId segment (build_id.h) into the files of one build.
//
// AddBuildId takes finished container files (each ending with its End
// segment at its `length`, as ContainerWriter::Finish leaves it), digests
// them in the order given, and puts the segment carrying that id into each
// right before its End segment, fixing the file's length and checksum. No
// segment before it moves, so aligned data stays aligned.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_BUILD_ID_WRITER_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_BUILD_ID_WRITER_H_

#include <string>
#include <vector>

namespace translating::native_app::mergeddict::fixtures {

void AddBuildId(const std::vector<std::string*>& files);

}  // namespace translating::native_app::mergeddict::fixtures

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_BUILD_ID_WRITER_H_
