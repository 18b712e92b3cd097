#include "internal/storage/atomic_write.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "internal/gamelog/gamelog.h"

namespace storage {
namespace {

constexpr int64_t FirstPauseMilliseconds = 1;
constexpr int64_t LongestPauseMilliseconds = 50;

// The folder's lock, waiting up to MaxLockWaitMilliseconds for another
// process to let go of it. A folder where locks cannot be made at all (a
// file system without them) is written without one: every writer's
// temporary files have names of their own, so each rename still puts a
// whole version in place.
base::Result<osfile::FileLock> LockFolder(Files& files, const std::string& dir) {
  const std::string path = osfile::Join(dir, LockFileName);
  int64_t waited = 0;
  int64_t pause = FirstPauseMilliseconds;
  for (;;) {
    auto lock = files.TryLock(path);
    if (!lock) {
      gamelog::Printf("storage: saving without the folder's lock: %v", lock.error());
      return osfile::FileLock();
    }
    if (lock->Held()) return lock;
    if (waited >= MaxLockWaitMilliseconds) {
      // Save names the file and the package in front of this.
      return base::Fail("the save folder is in use by another process: %s stayed locked for %d s", path,
                        MaxLockWaitMilliseconds / 1000);
    }
    if (waited == 0) {
      gamelog::Printf("storage: %s is locked by another process of this game; waiting up to %d s", path,
                      MaxLockWaitMilliseconds / 1000);
    }
    pause = std::min(pause, MaxLockWaitMilliseconds - waited);
    files.Sleep(pause);
    waited += pause;
    pause = std::min(pause * 2, LongestPauseMilliseconds);
  }
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True for the temporary files of `name`: "<name>.tmp" of older builds,
// "<name>.<process>.tmp" and "<name>.back.<process>.tmp".
bool IsTemporaryOf(std::string_view name, std::string_view entry) {
  if (!entry.starts_with(name) || !entry.ends_with(".tmp")) return false;
  std::string_view middle = entry.substr(name.size(), entry.size() - name.size() - 4);
  if (middle.empty()) return true;
  if (!middle.starts_with('.')) return false;
  middle.remove_prefix(1);
  if (middle.starts_with("back.")) middle.remove_prefix(5);
  return AllDigits(middle);
}

// Removes what writers that died while saving `path` left behind. Runs
// under the folder's lock, when no other writer is at work.
void RemoveLeftovers(Files& files, const std::string& path) {
  const std::string dir = osfile::Dir(path);
  const std::string name = osfile::Base(path);
  auto entries = files.List(dir);
  if (!entries) {
    gamelog::Printf("storage: looking for leftover temporary files failed: %v", entries.error());
    return;
  }
  for (const std::string& entry : *entries) {
    if (!IsTemporaryOf(name, entry)) continue;
    if (auto removed = files.Remove(osfile::Join(dir, entry)); !removed) {
      gamelog::Printf("storage: removing the leftover %s failed: %v", entry, removed.error());
    }
  }
}

// Removes a temporary file that a failed step leaves.
void Discard(Files& files, const std::string& path) {
  if (auto removed = files.Remove(path); !removed) {
    gamelog::Printf("storage: removing %s failed: %v", osfile::Base(path), removed.error());
  }
}

// Replaces "<path>.back" with the current version: a hard link (or, where
// links are not possible, a copy) under a name of this writer's, renamed
// over the backup, so that the backup too is always whole.
base::Result<void> KeepBackup(Files& files, const std::string& path, const std::string& suffix) {
  const std::string back = path + ".back";
  const std::string next = back + suffix;
  if (auto linked = files.Link(path, next); !linked) {
    auto current = files.Read(path);
    if (!current) return std::unexpected(current.error());
    if (!current->has_value()) return {};
    if (auto copied = files.WriteSynced(next, **current); !copied) {
      Discard(files, next);
      return copied;
    }
  }
  auto renamed = files.Rename(next, back);
  // Where the backup already was this very file, the rename leaves both
  // names; either way the name of this writer goes.
  Discard(files, next);
  return renamed;
}

// What a write does with a file already at its path: replaces it, keeps it
// as the backup, replaces it leaving the backup as it is, or leaves it.
enum class Existing { Replace, KeepAsBackup, ReplaceBesideBackup, LeaveAlone };

// What no rename of a save may go over, or no save may be read from: a
// directory where a file belongs (made by hand, or by a sync tool), a link
// that leads nowhere or in a loop, a pipe, a device. It is kept aside, and
// the write goes on.
base::Result<void> ClearWrongKind(Files& files, const std::string& path) {
  auto kind = files.KindOf(path);
  if (!kind) return std::unexpected(kind.error());
  if (*kind == osfile::Kind::Missing || *kind == osfile::Kind::Regular) return {};
  gamelog::Printf("storage: %s is not a regular file", osfile::Base(path));
  if (!KeepAside(files, path)) {
    return base::Fail("%s is not a regular file and cannot be moved aside", osfile::Base(path));
  }
  return {};
}

// The same for the save folder: anything but a folder (or a link to one)
// in its place is kept aside, so that the folder can be made.
base::Result<void> ClearFolder(Files& files, const std::string& dir) {
  if (dir.empty()) return {};
  auto kind = files.KindOf(dir);
  if (!kind) return std::unexpected(kind.error());
  if (*kind == osfile::Kind::Missing || *kind == osfile::Kind::Directory) return {};
  gamelog::Printf("storage: the save folder %s is not a folder", dir);
  if (!KeepAside(files, dir)) return base::Fail("the save folder %s is not a folder and cannot be moved aside", dir);
  return {};
}

// An empty version of a file with a backup: the current version becomes
// the backup and the name is left free.
base::Result<bool> RemoveKeepingBackup(Files& files, const std::string& path, const std::string& suffix) {
  auto exists = files.Exists(path);
  if (!exists) return std::unexpected(exists.error());
  if (!*exists) return true;
  if (auto kept = KeepBackup(files, path, suffix); !kept) return std::unexpected(kept.error());
  if (auto removed = files.Remove(path); !removed) return std::unexpected(removed.error());
  if (auto synced = files.SyncDir(osfile::Dir(path)); !synced) return std::unexpected(synced.error());
  return true;
}

// An empty version of a file whose backup stays as it is: the name is left
// free.
base::Result<bool> RemoveBesideBackup(Files& files, const std::string& path) {
  auto exists = files.Exists(path);
  if (!exists) return std::unexpected(exists.error());
  if (!*exists) return true;
  if (auto removed = files.Remove(path); !removed) return std::unexpected(removed.error());
  if (auto synced = files.SyncDir(osfile::Dir(path)); !synced) return std::unexpected(synced.error());
  return true;
}

// The write under the folder's lock; false when it left an existing file
// alone.
base::Result<bool> WriteLocked(Files& files, const std::string& path, std::span<const uint8_t> bytes,
                               Existing existing) {
  const std::string dir = osfile::Dir(path);
  if (auto cleared = ClearFolder(files, dir); !cleared) return std::unexpected(cleared.error());
  if (auto made = files.MakeDirs(dir); !made) return std::unexpected(made.error());
  auto lock = LockFolder(files, dir);
  if (!lock) return std::unexpected(lock.error());
  if (lock->Held()) RemoveLeftovers(files, path);
  if (auto cleared = ClearWrongKind(files, path); !cleared) return std::unexpected(cleared.error());
  const std::string suffix = base::Sprintf(".%d.tmp", osfile::ProcessID());
  if (existing == Existing::KeepAsBackup) {
    if (auto cleared = ClearWrongKind(files, path + ".back"); !cleared) return std::unexpected(cleared.error());
    if (bytes.empty()) return RemoveKeepingBackup(files, path, suffix);
  }
  if (existing == Existing::ReplaceBesideBackup && bytes.empty()) return RemoveBesideBackup(files, path);
  bool current = false;
  if (existing == Existing::KeepAsBackup || existing == Existing::LeaveAlone) {
    auto exists = files.Exists(path);
    if (!exists) return std::unexpected(exists.error());
    if (*exists && existing == Existing::LeaveAlone) return false;
    current = *exists;
  }
  const std::string tmp = path + suffix;
  if (auto written = files.WriteSynced(tmp, bytes); !written) {
    Discard(files, tmp);
    return std::unexpected(written.error());
  }
  if (current && existing == Existing::KeepAsBackup) {
    if (auto kept = KeepBackup(files, path, suffix); !kept) {
      Discard(files, tmp);
      return std::unexpected(kept.error());
    }
  }
  if (auto renamed = files.Rename(tmp, path); !renamed) {
    Discard(files, tmp);
    return std::unexpected(renamed.error());
  }
  if (auto synced = files.SyncDir(dir); !synced) return std::unexpected(synced.error());
  return true;
}

}  // namespace

bool KeepAside(Files& files, const std::string& path) {
  auto aside = files.MoveAside(path);
  if (!aside) {
    gamelog::Printf("storage: keeping %s aside failed: %v", path, aside.error());
    return false;
  }
  gamelog::Printf("storage: kept the damaged %s as %s", osfile::Base(path), osfile::Base(*aside));
  return true;
}

base::Result<void> AtomicWriteFile(Files& files, const std::string& path, std::span<const uint8_t> bytes,
                                   Backup backup) {
  const Existing existing = backup == Backup::Rotate ? Existing::KeepAsBackup
                            : backup == Backup::Hold ? Existing::ReplaceBesideBackup
                                                     : Existing::Replace;
  auto written = WriteLocked(files, path, bytes, existing);
  if (!written) return std::unexpected(written.error());
  return {};
}

base::Result<bool> RestoreFile(Files& files, const std::string& path, std::span<const uint8_t> bytes) {
  return WriteLocked(files, path, bytes, Existing::LeaveAlone);
}

}  // namespace storage
