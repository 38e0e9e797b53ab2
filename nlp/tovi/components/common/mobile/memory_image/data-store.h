// A data store: a memory image whose trimmed proto is a DataStoreProto, a
// map from keys to blob indexes. GetData serves a key's blob as a view into
// the caller's buffer, which must outlive the store. Read-only after
// construction; failures log one ERROR and give the empty view.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_DATA_STORE_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_DATA_STORE_H_

#include <cstddef>
#include <string>

#include "nlp/tovi/components/common/mobile/memory_image/data-view.h"
#include "nlp/tovi/components/common/mobile/memory_image/data_store.pb.h"
#include "nlp/tovi/components/common/mobile/memory_image/memory-image-reader.h"
#include "nlp/tovi/components/common/mobile/task_spec.pb.h"

namespace nlp_tovi {
namespace mobile {
namespace memory_image {

// The key of the serialized TaskSpec inside a model image.
extern const char kTaskSpecKey[];  // "TASK-SPEC-#@"

class DataStore {
 public:
  DataStore(const char* data, size_t size);
  DataStore(const DataStore&) = delete;
  DataStore& operator=(const DataStore&) = delete;

  bool is_valid() const { return reader_.is_valid(); }
  DataView GetData(const std::string& key) const;

 private:
  MemoryImageReader<DataStoreProto> reader_;
};

// Parses the store's "TASK-SPEC-#@" entry into *spec.
bool ReadTaskSpec(const DataStore& store, TaskSpec* spec);

}  // namespace memory_image
}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_DATA_STORE_H_
