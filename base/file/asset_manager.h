// Process-wide access to an application's packaged assets.
//
// Our own small layer over the Android asset manager calls (open, buffer,
// length, close): an embedding that wants assets served installs an
// AssetManager before the first file call and keeps it alive; on Android it
// forwards to AAssetManager_open, AAsset_getBuffer, AAsset_getLength and
// AAsset_close. While none is installed (the default; this library never
// installs one) the file helpers use the file system only.
#ifndef BASE_FILE_ASSET_MANAGER_H_
#define BASE_FILE_ASSET_MANAGER_H_

#include <cstdint>

namespace file {

// Mode that maps the whole asset into one buffer.
inline constexpr int kAssetModeBuffer = 3;

class AssetManager {
 public:
  virtual ~AssetManager() = default;
  // Opens the asset `name` (relative to the package); null when absent.
  virtual void* Open(const char* name, int mode) = 0;
  // The asset's bytes, or null when they cannot be mapped.
  virtual const void* GetBuffer(void* asset) = 0;
  virtual int64_t GetLength(void* asset) = 0;
  virtual void Close(void* asset) = 0;
};

// Installs `manager` (null removes it); returns the previous one.
AssetManager* SetAssetManager(AssetManager* manager);
AssetManager* GetAssetManager();

}  // namespace file

#endif  // BASE_FILE_ASSET_MANAGER_H_
