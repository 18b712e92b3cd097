#include "internal/storage/storage.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "base/fatal.h"
#include "base/task.h"
#include "internal/gamelog/gamelog.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/atomic_write.h"
#include "internal/storage/files.h"

namespace storage {

namespace {

struct State {
  std::mutex PathMutex;
  std::string Local, Cloud;
  std::mutex WriteFileMutex;  // held for the whole of every write of this process
  Files System;
  Files* Current = &System;
};

State& TheState() {
  static State* state = new State;
  return *state;
}

Files& Ops() { return *TheState().Current; }

std::string LocalFile(const char* name) {
  std::string dir = LocalStoragePath();
  if (dir.empty()) base::Fatal("load: localStoragePath is not set");
  return osfile::Join(dir, name);
}

std::string CloudFile(const char* name) {
  std::string dir = CloudStoragePath();
  if (dir.empty()) base::Fatal("load: cloudStoragePath is not set");
  return osfile::Join(dir, name);
}

// How long a read of a save may take before it is reported and taken as
// unreadable: a named pipe or a stalled network folder in the file's place
// never returns.
constexpr std::chrono::seconds ReadPatience{5};

// The file's bytes, read on a task of its own: a read that has not returned
// within ReadPatience is logged and abandoned (its task ends whenever the
// read does, holding nothing of the caller's) and fails.
base::Result<std::optional<Bytes>> ReadWithin(const std::string& path) {
  struct Pending {
    base::Latch Done{1};
    base::Result<std::optional<Bytes>> Read;
  };
  auto pending = std::make_shared<Pending>();
  base::Go([pending, path, &files = Ops()] {
    pending->Read = files.Read(path);
    pending->Done.CountDown();
  });
  if (!pending->Done.WaitFor(ReadPatience)) {
    gamelog::Printf("storage: reading %s has not returned in %d s; it is taken as unreadable", osfile::Base(path),
                    static_cast<int64_t>(ReadPatience.count()));
    return base::Fail("storage: reading %s did not return", osfile::Base(path));
  }
  return std::move(pending->Read);
}

// What a read found: the file's contents, nothing when it does not exist,
// or damage (unreadable, or failing the check), which is logged.
struct Found {
  std::optional<Bytes> bytes;
  bool damaged = false;
};

Found ReadChecked(const std::string& path, const Check& check) {
  auto bytes = ReadWithin(path);
  if (!bytes) {
    gamelog::Printf("storage: %s cannot be read: %v", osfile::Base(path), bytes.error());
    return {std::nullopt, true};
  }
  if (!bytes->has_value() || !check) return {std::move(*bytes)};
  if (auto ok = check(**bytes); !ok) {
    gamelog::Printf("storage: %s is damaged: %v", osfile::Base(path), ok.error());
    return {std::nullopt, true};
  }
  return {std::move(*bytes)};
}

// Puts the good backup back in the damaged file's place (a second name for
// it, or a copy written as the saves write), so that a start before the
// next save finds it again. Neither replaces a file that a second instance
// of the game saved there meanwhile.
void Restore(const std::string& back, const std::string& path, const Bytes& bytes) {
  if (Ops().Link(back, path)) return;
  std::lock_guard lock(TheState().WriteFileMutex);
  if (auto written = RestoreFile(Ops(), path, bytes); !written) {
    gamelog::Printf("storage: restoring %s from its backup failed: %v", osfile::Base(path), written.error());
  }
}

// A file with a backup: the file; its ".back" copy only when the file is
// damaged. A missing file is no progress (someone removed it: the saves
// replace it atomically), whatever backup lies beside it.
base::Result<std::optional<Bytes>> LoadWithBackup(const std::string& path, const Check& check) {
  Found main = ReadChecked(path, check);
  if (!main.damaged) return std::move(main.bytes);
  KeepAside(Ops(), path);
  const std::string back = path + ".back";
  Found backup = ReadChecked(back, check);
  if (!backup.bytes) {
    gamelog::Printf("storage: %s has no usable backup; the game starts without it", osfile::Base(path));
    return std::optional<Bytes>();
  }
  gamelog::Printf("storage: using the backup %s in place of the damaged %s", osfile::Base(back), osfile::Base(path));
  Restore(back, path, *backup.bytes);
  return std::move(backup.bytes);
}

// A file without a backup: a damaged one is kept aside and reads as absent.
base::Result<std::optional<Bytes>> LoadAlone(const std::string& path, const Check& check) {
  Found found = ReadChecked(path, check);
  if (found.damaged) KeepAside(Ops(), path);
  return std::move(found.bytes);
}

base::Result<void> Save(const std::string& path, std::span<const uint8_t> bytes, bool backup) {
  std::lock_guard lock(TheState().WriteFileMutex);
  if (auto saved = AtomicWriteFile(Ops(), path, bytes, backup); !saved) {
    return base::Fail("storage: save %s: %w", osfile::Base(path), saved.error());
  }
  return {};
}

std::span<const uint8_t> TrimSpace(std::span<const uint8_t> bytes) {
  auto space = [](uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!bytes.empty() && space(bytes.front())) bytes = bytes.subspan(1);
  while (!bytes.empty() && space(bytes.back())) bytes = bytes.first(bytes.size() - 1);
  return bytes;
}

}  // namespace

void SetFiles(Files* files) { TheState().Current = files ? files : &TheState().System; }

void SetLocalStoragePath(std::string path) {
  std::lock_guard lock(TheState().PathMutex);
  TheState().Local = std::move(path);
}

void SetCloudStoragePath(std::string path) {
  std::lock_guard lock(TheState().PathMutex);
  TheState().Cloud = std::move(path);
}

std::string LocalStoragePath() {
  std::lock_guard lock(TheState().PathMutex);
  return TheState().Local;
}

std::string CloudStoragePath() {
  std::lock_guard lock(TheState().PathMutex);
  return TheState().Cloud;
}

base::Result<std::optional<Bytes>> LoadProgress(const Check& check) {
  return LoadWithBackup(CloudFile("progress.msgpack"), check);
}

base::Result<std::optional<Bytes>> LoadPermanent(const Check& check) {
  return LoadWithBackup(CloudFile("permanent.msgpack"), check);
}

base::Result<std::optional<Bytes>> LoadSettings(const Check& check) {
  return LoadAlone(LocalFile("settings.msgpack"), check);
}

base::Result<std::string> LoadLanguage(const Check& check) {
  Check trimmedCheck;
  if (check) trimmedCheck = [&check](std::span<const uint8_t> bytes) { return check(TrimSpace(bytes)); };
  auto bytes = LoadAlone(LocalFile("language.txt"), trimmedCheck);
  if (!bytes) return std::unexpected(bytes.error());
  if (!bytes->has_value()) return std::string();
  auto tag = TrimSpace(**bytes);
  return std::string(tag.begin(), tag.end());
}

base::Result<void> SaveProgress(std::span<const uint8_t> bytes) {
  return Save(CloudFile("progress.msgpack"), bytes, true);
}

base::Result<void> SavePermanent(std::span<const uint8_t> bytes) {
  return Save(CloudFile("permanent.msgpack"), bytes, true);
}

base::Result<void> SaveSettings(std::span<const uint8_t> bytes) {
  return Save(LocalFile("settings.msgpack"), bytes, false);
}

base::Result<void> SaveLanguage(std::string_view tag) {
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(tag.data()), tag.size());
  return Save(LocalFile("language.txt"), bytes, false);
}

}  // namespace storage
