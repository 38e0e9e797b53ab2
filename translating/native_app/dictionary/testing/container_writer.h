// Writes merged dictionary container files for tests and tools.
//
// SegmentSpec describes one segment; BuildSegment lays it out (header,
// zero-padded payload to a multiple of 4, checksum). The payload starts at
// offset 32, or at offset 16 for End, Encoding and the compound splitter
// types. ContainerWriter collects segments behind a file header and Finish()
// appends the End segment and fills in the file length and checksum. The
// writer produces exactly what is asked, so tests can also build bad files
// (AddRawSegment, or by editing the bytes afterwards; RefreshFileChecksum
// and RefreshSegmentChecksum repair checksums after such edits).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_CONTAINER_WRITER_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_CONTAINER_WRITER_H_

#include <cstdint>
#include <string>

namespace translating::native_app::mergeddict::fixtures {

struct SegmentSpec {
  uint16_t type = 0;
  uint8_t major = 1;
  uint8_t minor = 0;
  uint16_t depend_src_type = 0;
  uint16_t depend_targ_type = 0;
  uint32_t depend_src = 0;
  uint32_t depend_targ = 0;
  uint32_t firstnum = 0;
  uint32_t nextnum = 0;
  std::string payload;
};

// The segment's bytes with `length` and `rawchecksum` filled in.
std::string BuildSegment(const SegmentSpec& spec);

// The `rawchecksum` stored in a built segment.
uint32_t SegmentChecksum(const std::string& segment);

class ContainerWriter {
 public:
  // `lang_a` and `lang_b` are stored NUL-padded (at most 15 bytes each).
  ContainerWriter(const std::string& lang_a, const std::string& lang_b, uint8_t major = 1,
                  uint8_t minor = 0);

  // Appends a segment; returns its checksum (its identity for dependencies).
  uint32_t AddSegment(const SegmentSpec& spec);
  // Appends bytes as they are.
  void AddRawSegment(const std::string& bytes);
  // Appends the End segment and returns the whole file.
  std::string Finish();

 private:
  std::string bytes_;
};

// A ContainerWriter that keeps the data of language-model, reordering and
// character-LM segments 8-byte aligned in the file (the readers map them in
// place), putting a 36-byte filler segment before them where needed.
class AlignedContainerWriter {
 public:
  AlignedContainerWriter(const std::string& lang_a, const std::string& lang_b)
      : writer_(lang_a, lang_b) {}
  uint32_t Add(const SegmentSpec& spec);
  std::string Finish() { return writer_.Finish(); }

 private:
  ContainerWriter writer_;
  uint64_t offset_ = 48;
};

// Recomputes the file checksum over the first `length` bytes.
void RefreshFileChecksum(std::string* file);
// Recomputes the checksum of the segment at `offset` over its `length`.
void RefreshSegmentChecksum(std::string* file, uint32_t offset);

}  // namespace translating::native_app::mergeddict::fixtures

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_CONTAINER_WRITER_H_
