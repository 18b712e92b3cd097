#include "internal/storage/storage.h"

#include <ctime>
#include <mutex>

#include "base/fatal.h"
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

std::string Digits(const std::tm& utc) {
  return base::Sprintf("%04d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                       utc.tm_min, utc.tm_sec);
}

// Renames a damaged file out of the way so that the next save does not
// overwrite what a player may still want to recover.
void KeepAside(const std::string& path) {
  std::string aside = path + ".damaged-" + Digits(osfile::UtcTime(std::time(nullptr)));
  if (auto moved = Ops().Rename(path, aside); !moved) {
    gamelog::Printf("storage: keeping %s aside failed: %v", path, moved.error());
    return;
  }
  gamelog::Printf("storage: kept the damaged %s as %s", osfile::Base(path), osfile::Base(aside));
}

// The contents of `path` when it exists and passes the check; a damaged
// file is logged and reads as nothing, with `damaged` set.
base::Result<std::optional<Bytes>> ReadChecked(const std::string& path, const Check& check, bool* damaged) {
  auto bytes = Ops().Read(path);
  if (!bytes) return base::Fail("storage: read %s: %w", osfile::Base(path), bytes.error());
  if (!bytes->has_value() || !check) return bytes;
  if (auto ok = check(**bytes); !ok) {
    gamelog::Printf("storage: %s is damaged: %v", osfile::Base(path), ok.error());
    *damaged = true;
    return std::optional<Bytes>();
  }
  return bytes;
}

// A file with a backup: the file, else its ".back" copy.
base::Result<std::optional<Bytes>> LoadWithBackup(const std::string& path, const Check& check) {
  bool damaged = false;
  auto main = ReadChecked(path, check, &damaged);
  if (!main || main->has_value()) return main;
  bool back_damaged = false;
  auto back = ReadChecked(path + ".back", check, &back_damaged);
  if (!back) return back;
  if (back->has_value()) {
    gamelog::Printf("storage: %s is %s; using its backup %s.back", osfile::Base(path),
                    damaged ? "damaged" : "missing", osfile::Base(path));
  }
  if (damaged) KeepAside(path);
  return back;
}

// A file without a backup: a damaged one is kept aside and reads as absent.
base::Result<std::optional<Bytes>> LoadAlone(const std::string& path, const Check& check) {
  bool damaged = false;
  auto bytes = ReadChecked(path, check, &damaged);
  if (damaged) KeepAside(path);
  return bytes;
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
  Check trimmed_check;
  if (check) trimmed_check = [&check](std::span<const uint8_t> bytes) { return check(TrimSpace(bytes)); };
  auto bytes = LoadAlone(LocalFile("language.txt"), trimmed_check);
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
