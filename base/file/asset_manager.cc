/*
 * Keeps the installed AssetManager in one atomic pointer; SetAssetManager swaps it and returns the
 * old one, and nothing here deletes either.
 */
#include "base/file/asset_manager.h"

#include <atomic>

namespace file {
namespace {
std::atomic<AssetManager*> g_asset_manager{nullptr};
}  // namespace

AssetManager* SetAssetManager(AssetManager* manager) {
  return g_asset_manager.exchange(manager);
}

AssetManager* GetAssetManager() { return g_asset_manager.load(); }

}  // namespace file
