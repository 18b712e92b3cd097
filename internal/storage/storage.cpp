#include "internal/storage/storage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "base/fatal.h"
#include "base/task.h"
#include "internal/gamelog/gamelog.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/atomic_write.h"
#include "internal/storage/files.h"
#include "internal/storage/save_line.h"

namespace storage {

namespace {

struct State {
  std::mutex PathMutex;
  std::string Local, Cloud;
  std::mutex WriteFileMutex;  // held for the whole of every write of this process
  Files System;
  Files* Current = &System;
  SaveLines Lines;
};

State& TheState() {
  static State* state = new State;
  return *state;
}

Files& Ops() { return *TheState().Current; }

}  // namespace

// A turn is done once: by its write, or when it is dropped unused.
class Turn {
 public:
  Turn(SaveFile file, uint64_t number) : file_(file), number_(number) {}
  ~Turn() { Finish(); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

  SaveFile File() const { return file_; }
  uint64_t Number() const { return number_; }
  bool Finished() const { return finished_.load(); }
  void Finish() {
    if (finished_.exchange(true)) return;
    TheState().Lines.Done(static_cast<size_t>(file_), number_);
  }

 private:
  SaveFile file_;
  uint64_t number_;
  std::atomic<bool> finished_{false};  // the last owner may drop it on another thread
};

namespace {

// Runs `work` in a turn of the file's line, as a save writes: the repairs
// of a file (keeping it aside, putting its backup back) and the reads they
// follow wait until every save of it asked for before has landed, and the
// saves asked for meanwhile wait for them, so that nothing renames a file
// while a save of it is in flight.
template <class Work>
auto InTurnOf(SaveFile file, Work work) {
  const SaveTurn turn = TakeTurn(file);
  TheState().Lines.WaitFor(static_cast<size_t>(file), turn->Number());
  return work();
}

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

// How long a read of a save may take before the log says that it is still
// under way: a disk that spins up, a network or synced folder fetching the
// file. A late read is waited for, never taken as damage: the file is the
// player's newest progress.
constexpr std::chrono::seconds ReadPatience{5};

// The file's bytes, read on a task of its own so that a read that has not
// returned within ReadPatience is logged while it is waited for.
base::Result<std::optional<Bytes>> ReadWaiting(const std::string& path) {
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
    gamelog::Printf("storage: reading %s has not returned in %d s; waiting for it", osfile::Base(path),
                    static_cast<int64_t>(ReadPatience.count()));
    pending->Done.Wait();
    gamelog::Printf("storage: reading %s has returned", osfile::Base(path));
  }
  return std::move(pending->Read);
}

// What a read found: the file's contents, nothing when it does not exist,
// or damage (a file of the wrong kind, too long, a read that failed, or
// contents failing the check), which is logged.
struct Found {
  std::optional<Bytes> bytes;
  bool damaged = false;
};

Found ReadChecked(const std::string& path, const Check& check) {
  auto bytes = ReadWaiting(path);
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

std::optional<Bytes> TakeBackup(const std::string& path, const Check& check,
                                std::optional<std::span<const uint8_t>> refused);

// A file with a backup: the file; its ".back" copy only when the file is
// damaged. A missing file is no progress (someone removed it: the saves
// replace it atomically), whatever backup lies beside it.
base::Result<std::optional<Bytes>> LoadWithBackup(const std::string& path, const Check& check) {
  Found main = ReadChecked(path, check);
  if (!main.damaged) return std::move(main.bytes);
  KeepAside(Ops(), path);
  return TakeBackup(path, check, std::nullopt);
}

// The ".back" copy of a file that was just kept aside, put back in its
// place when it passes the check and is not the refused version itself
// (`refused`); a backup refused too is kept aside as well, so that the
// next save's backup does not replace what a player may still recover.
std::optional<Bytes> TakeBackup(const std::string& path, const Check& check,
                                std::optional<std::span<const uint8_t>> refused) {
  const std::string back = path + ".back";
  Found backup = ReadChecked(back, check);
  if (backup.bytes && refused && std::ranges::equal(*backup.bytes, *refused)) {
    gamelog::Printf("storage: %s holds the refused version too", osfile::Base(back));
    backup = {std::nullopt, true};
  }
  if (!backup.bytes) {
    // A backup refused too, or one that cannot be read at all (a link that
    // leads nowhere, a pipe, a file too long), is kept aside: the saves then
    // make a new one.
    if (backup.damaged) KeepAside(Ops(), back);
    gamelog::Printf("storage: %s has no usable backup; the game starts without it", osfile::Base(path));
    return std::nullopt;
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

base::Result<void> Write(const std::string& path, std::span<const uint8_t> bytes, Backup backup) {
  // A file the next start would refuse as too long is not written over a
  // good one.
  if (static_cast<int64_t>(bytes.size()) > MaxFileBytes) {
    return base::Fail("storage: save %s: %d bytes, longer than the %d a read takes", osfile::Base(path),
                      static_cast<int64_t>(bytes.size()), MaxFileBytes);
  }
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

std::span<const uint8_t> BytesOf(std::string_view text) {
  return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

SaveTurn TakeTurn(SaveFile file) {
  return std::make_shared<Turn>(file, TheState().Lines.Take(static_cast<size_t>(file)));
}

base::Result<void> Save(const SaveTurn& turn, std::span<const uint8_t> bytes, BackupRule rule) {
  if (turn == nullptr || turn->Finished()) base::Fatal("storage: a save turn writes once");
  std::string path;
  Backup backup = Backup::None;
  const Backup kept = rule == BackupRule::Hold ? Backup::Hold : Backup::Rotate;
  switch (turn->File()) {
    case SaveFile::Progress:
      path = CloudFile("progress.msgpack"), backup = kept;
      break;
    case SaveFile::Permanent:
      path = CloudFile("permanent.msgpack"), backup = kept;
      break;
    case SaveFile::Settings:
      path = LocalFile("settings.msgpack");
      break;
    case SaveFile::Language:
      path = LocalFile("language.txt");
      break;
  }
  TheState().Lines.WaitFor(static_cast<size_t>(turn->File()), turn->Number());
  // Done however the write ends, a fault included: the turns after it
  // and an error end's wait for the saves go on.
  struct FinishTurn {
    Turn& turn;
    ~FinishTurn() { turn.Finish(); }
  } finish{*turn};
  return Write(path, bytes, backup);
}

bool WaitForSaves(std::chrono::milliseconds patience) { return TheState().Lines.WaitForAll(patience); }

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
  const std::string path = CloudFile("progress.msgpack");
  return InTurnOf(SaveFile::Progress, [&] { return LoadWithBackup(path, check); });
}

base::Result<std::optional<Bytes>> LoadPermanent(const Check& check) {
  const std::string path = CloudFile("permanent.msgpack");
  return InTurnOf(SaveFile::Permanent, [&] { return LoadWithBackup(path, check); });
}

base::Result<std::optional<Bytes>> LoadSettings(const Check& check) {
  const std::string path = LocalFile("settings.msgpack");
  return InTurnOf(SaveFile::Settings, [&] { return LoadAlone(path, check); });
}

base::Result<std::string> LoadLanguage(const Check& check) {
  Check trimmedCheck;
  if (check) trimmedCheck = [&check](std::span<const uint8_t> bytes) { return check(TrimSpace(bytes)); };
  const std::string path = LocalFile("language.txt");
  auto bytes = InTurnOf(SaveFile::Language, [&] { return LoadAlone(path, trimmedCheck); });
  if (!bytes) return std::unexpected(bytes.error());
  if (!bytes->has_value()) return std::string();
  auto tag = TrimSpace(**bytes);
  return std::string(tag.begin(), tag.end());
}

std::optional<Bytes> RefuseProgress(std::span<const uint8_t> refused, const Check& check) {
  const std::string path = CloudFile("progress.msgpack");
  return InTurnOf(SaveFile::Progress, [&] {
    KeepAside(Ops(), path);
    return TakeBackup(path, check, refused);
  });
}

base::Result<void> SaveProgress(std::span<const uint8_t> bytes) { return Save(TakeTurn(SaveFile::Progress), bytes); }

base::Result<void> SavePermanent(std::span<const uint8_t> bytes) { return Save(TakeTurn(SaveFile::Permanent), bytes); }

base::Result<void> SaveSettings(std::span<const uint8_t> bytes) { return Save(TakeTurn(SaveFile::Settings), bytes); }

base::Result<void> SaveLanguage(std::string_view tag) { return Save(TakeTurn(SaveFile::Language), BytesOf(tag)); }

}  // namespace storage
