/*
 * Looks up a key in the data store's map and hands back the matching blob from the underlying
 * memory image reader; it also parses the TaskSpec stored under a fixed key. Every lookup failure
 * logs one ERROR and gives the empty view, so callers only need to test the returned pointer for
 * null.
 */
#include "nlp/tovi/components/common/mobile/memory_image/data-store.h"

#include <cstdint>

#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

namespace nlp_tovi {
namespace mobile {
namespace memory_image {

const char kTaskSpecKey[] = "TASK-SPEC-#@";

// The reader parses the whole image inside its own constructor. An invalid image is only logged
// here, and every later GetData call then refuses to serve.
DataStore::DataStore(const char* data, size_t size) : reader_(data, static_cast<uint64_t>(size)) {
  if (!reader_.is_valid()) LOG(ERROR) << "Unable to successfully initialize DataStore.";
}

DataView DataStore::GetData(const std::string& key) const {
  if (!is_valid()) {
    LOG(ERROR) << "DataStore::GetData(" << TextForLog(key)
               << ") called on invalid DataStore; will return empty data chunk";
    return DataView();
  }
  const auto& entries = reader_.trimmed_proto().entries();
  const auto it = entries.find(key);
  if (it == entries.end()) {
    LOG(ERROR) << "Unknown key: " << TextForLog(key) << "; will return empty data chunk";
    return DataView();
  }
  // An entry may carry inline content instead of a blob index. Only blob entries are served, as
  // the test with the key "inline" shows.
  if (it->second.payload_case() != DataStoreEntryBytes::kBlobIndex) {
    LOG(ERROR) << "DataStoreEntryBytes with no blob_index; will return empty data chunk.";
    return DataView();
  }
  // GetBlob checks the index range itself, so an index past the blob list logs its own ERROR and
  // yields the empty view.
  return reader_.GetBlob(it->second.blob_index());
}

bool ReadTaskSpec(const DataStore& store, TaskSpec* spec) {
  const DataView bytes = store.GetData(kTaskSpecKey);
  // A null pointer means GetData failed. A blob that is present but has zero length is not null
  // and still parses as an empty TaskSpec.
  if (bytes.data() == nullptr) {
    LOG(ERROR) << "Can't find data blob for TaskSpec, i.e., entry " << kTaskSpecKey;
    return false;
  }
  // ParseFromArray takes an int length, so sizes above INT32_MAX are rejected before the cast
  // could wrap.
  if (bytes.size() > static_cast<size_t>(INT32_MAX) ||
      !spec->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    LOG(ERROR) << "Error parsing TaskSpec";
    return false;
  }
  return true;
}

}  // namespace memory_image
}  // namespace mobile
}  // namespace nlp_tovi
