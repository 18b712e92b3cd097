/*
 * Passes each operation straight to osfile and hands its result back unchanged, errors included,
 * keeping no state between calls. SetFiles is defined in storage.cpp, beside the instance used by
 * default.
 */
#include "internal/storage/files.h"

#include <chrono>
#include <thread>

namespace storage {

// Callers tell three outcomes apart: an error counts as damage and gets the file kept aside, an
// empty optional means no such file, and anything else is the contents, even when zero bytes long.
base::Result<std::optional<std::vector<uint8_t>>> Files::Read(const std::string& path) {
  return osfile::ReadRegularFile(path, MaxFileBytes);
}
base::Result<osfile::Kind> Files::KindOf(const std::string& path) { return osfile::KindOf(path); }
base::Result<void> Files::MakeDirs(const std::string& dir) { return osfile::MakeDirs(dir); }
base::Result<void> Files::WriteSynced(const std::string& path, std::span<const uint8_t> bytes) {
  return osfile::WriteFileSynced(path, bytes);
}
base::Result<bool> Files::Exists(const std::string& path) { return osfile::Exists(path); }
base::Result<void> Files::Remove(const std::string& path) { return osfile::Remove(path); }
base::Result<void> Files::Link(const std::string& from, const std::string& to) { return osfile::Link(from, to); }
base::Result<void> Files::Rename(const std::string& from, const std::string& to) {
  return osfile::Rename(from, to);
}
base::Result<std::string> Files::MoveAside(const std::string& path) { return osfile::MoveAside(path); }
base::Result<void> Files::SyncDir(const std::string& dir) { return osfile::SyncDir(dir); }
base::Result<std::vector<std::string>> Files::List(const std::string& dir) { return osfile::ListDir(dir); }
base::Result<osfile::FileLock> Files::TryLock(const std::string& path) { return osfile::TryLockFile(path); }
// Blocks the calling thread; zero or less returns without a pause.
void Files::Sleep(int64_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace storage
