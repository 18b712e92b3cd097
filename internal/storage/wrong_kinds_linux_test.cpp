// Files of the wrong kind in the places of the save, its backup, the save
// folder and the log: links that lead nowhere or in a loop, a pipe, a link
// to an endless device, a folder where a file belongs (a file where the
// folder does), a file longer than any save. Each is damage: kept aside
// under its own kind (the rename moves the link, never what it leads to),
// the backup taken, and the next save goes on.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "base/testing.h"
#include "internal/gamelog/gamelog.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/files.h"
#include "internal/storage/ok_check_test_util.h"
#include "internal/storage/storage.h"

namespace storage {
namespace {

namespace fs = std::filesystem;

enum class Planted { DanglingLink, LinkLoop, Pipe, LinkToDevZero, OtherKind, TooLong };
enum class Place { Save, Backup, Folder, Log };

const char* NameOf(Planted planted) {
  switch (planted) {
    case Planted::DanglingLink: return "a link that leads nowhere";
    case Planted::LinkLoop: return "a link in a loop";
    case Planted::Pipe: return "a named pipe";
    case Planted::LinkToDevZero: return "a link to /dev/zero";
    case Planted::OtherKind: return "a folder for a file, a file for a folder";
    case Planted::TooLong: return "a file longer than any save";
  }
  return "";
}

const char* NameOf(Place place) {
  switch (place) {
    case Place::Save: return "in the save's place";
    case Place::Backup: return "in the backup's place";
    case Place::Folder: return "in the folder's place";
    case Place::Log: return "in the log's place";
  }
  return "";
}

// Plants the thing at `path`; its file type as lstat sees it.
mode_t Plant(Planted planted, const fs::path& path, bool folderPlace) {
  switch (planted) {
    case Planted::DanglingLink: fs::create_symlink("nowhere", path); break;
    case Planted::LinkLoop: fs::create_symlink(path.filename(), path); break;
    case Planted::Pipe: EXPECT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    case Planted::LinkToDevZero: fs::create_symlink("/dev/zero", path); break;
    case Planted::OtherKind:
      if (folderPlace) {
        std::ofstream(path) << "not a folder";
      } else {
        fs::create_directory(path);
      }
      break;
    case Planted::TooLong:
      // Sparse: no disk space taken.
      std::ofstream(path) << "ok:";
      fs::resize_file(path, static_cast<uintmax_t>(MaxFileBytes) + 1);
      break;
  }
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0);
  return st.st_mode & S_IFMT;
}

std::vector<uint8_t> TextOf(std::string_view text) { return {text.begin(), text.end()}; }

class WrongKindsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("storage-kinds-" + std::to_string(rd()));
    fs::create_directories(root_);
    cloud_ = root_ / "cloud";
    SetCloudStoragePath(cloud_.string());
  }
  void TearDown() override { fs::remove_all(root_); }

  // The file type of the one entry of `dir` kept aside from `name`; 0 when
  // there is none or more than one.
  mode_t KeptAside(const fs::path& dir, const std::string& name) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().starts_with(name + ".damaged-")) found.push_back(entry.path());
    }
    if (found.size() != 1) return 0;
    struct stat st {};
    if (lstat(found[0].c_str(), &st) != 0) return 0;
    return st.st_mode & S_IFMT;
  }
  void Put(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

  fs::path root_, cloud_;
};

TEST_F(WrongKindsTest, AFileOfTheWrongKindIsDamageKeptAsideAndTheNextSaveGoesOn) {
  const Planted kinds[] = {Planted::DanglingLink, Planted::LinkLoop, Planted::Pipe,
                           Planted::LinkToDevZero, Planted::OtherKind, Planted::TooLong};
  const Place places[] = {Place::Save, Place::Backup, Place::Folder, Place::Log};
  for (const Place place : places) {
    for (const Planted planted : kinds) {
      // Only a file can be too long.
      if (planted == Planted::TooLong && (place == Place::Folder || place == Place::Log)) continue;
      SCOPED_TRACE(std::string(NameOf(planted)) + " " + NameOf(place));
      fs::remove_all(root_);
      fs::create_directories(root_);
      const fs::path save = cloud_ / "progress.msgpack", back = cloud_ / "progress.msgpack.back";
      if (place != Place::Folder) fs::create_directories(cloud_);
      switch (place) {
        case Place::Save: {
          const mode_t type = Plant(planted, save, false);
          Put(back, "ok:back");
          auto loaded = LoadProgress(testutil::StartsWithOk);
          ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
          ASSERT_TRUE(loaded->has_value()) << "read as no save";
          EXPECT_EQ(**loaded, TextOf("ok:back"));
          EXPECT_EQ(KeptAside(cloud_, "progress.msgpack"), type);
          ASSERT_TRUE(SaveProgress(TextOf("ok:new")).has_value());
          EXPECT_EQ(base::ReadTestFile(save), "ok:new");
          EXPECT_EQ(base::ReadTestFile(back), "ok:back");
          break;
        }
        case Place::Backup: {
          const mode_t type = Plant(planted, back, false);
          Put(save, "ok:main");
          auto loaded = LoadProgress(testutil::StartsWithOk);
          ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
          ASSERT_TRUE(loaded->has_value());
          EXPECT_EQ(**loaded, TextOf("ok:main"));
          auto saved = SaveProgress(TextOf("ok:new"));
          ASSERT_TRUE(saved.has_value()) << saved.error().Message();
          EXPECT_EQ(base::ReadTestFile(save), "ok:new");
          EXPECT_EQ(base::ReadTestFile(back), "ok:main");
          // A regular file, however long, is replaced by the backup's
          // rotation, as every older backup is.
          EXPECT_EQ(KeptAside(cloud_, "progress.msgpack.back"), planted == Planted::TooLong ? 0 : type);
          break;
        }
        case Place::Folder: {
          const mode_t type = Plant(planted, cloud_, true);
          auto loaded = LoadProgress(testutil::StartsWithOk);
          ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
          EXPECT_FALSE(loaded->has_value());
          auto saved = SaveProgress(TextOf("ok:new"));
          ASSERT_TRUE(saved.has_value()) << saved.error().Message();
          EXPECT_EQ(base::ReadTestFile(save), "ok:new");
          EXPECT_EQ(KeptAside(root_, "cloud"), type);
          break;
        }
        case Place::Log: {
          const fs::path log = root_ / "game.log";
          const mode_t type = Plant(planted, log, false);
          ASSERT_TRUE(gamelog::Open(log.string()).has_value());
          gamelog::Print("an entry");
          // The crash copy reads the log: a pipe or an endless device would
          // hold it up for ever.
          const bool copied = gamelog::MakeBackup().has_value();
          gamelog::Close();
          if (planted == Planted::LinkToDevZero) {
            // A device takes the log as it is (a link to /dev/null keeps
            // none); only the copy is refused.
            EXPECT_FALSE(copied);
            EXPECT_EQ(KeptAside(root_, "game.log"), 0);
            EXPECT_EQ(fs::read_symlink(log), "/dev/zero");
            break;
          }
          EXPECT_TRUE(copied);
          EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(log)));
          const std::string logged = base::ReadTestFile(log);
          EXPECT_NE(logged.find("was not a regular file; it is kept as"), std::string::npos) << logged;
          EXPECT_NE(logged.find("an entry"), std::string::npos) << logged;
          EXPECT_EQ(KeptAside(root_, "game.log"), type);
          break;
        }
      }
    }
  }
}

// The backup is what cannot be read, and the save is damaged too: the
// backup is kept aside at the start, not only at the next save.
TEST_F(WrongKindsTest, AnUnreadableBackupOfADamagedSaveIsKeptAsideAtTheStart) {
  fs::create_directories(cloud_);
  Put(cloud_ / "progress.msgpack", "damaged");
  const mode_t type = Plant(Planted::LinkLoop, cloud_ / "progress.msgpack.back", false);
  auto loaded = LoadProgress(testutil::StartsWithOk);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
  EXPECT_FALSE(loaded->has_value());
  EXPECT_EQ(KeptAside(cloud_, "progress.msgpack"), S_IFREG);
  EXPECT_EQ(KeptAside(cloud_, "progress.msgpack.back"), type);
}

}  // namespace
}  // namespace storage
