/*
 * Tests the loader against files in a fresh temporary directory, and the archive parser against
 * bytes built in memory. Cases that run Load first put game files and saves in place, then start
 * it on a task and read its LoadProgress records from a channel; the last record carries the
 * loaded data or the error. SetUp points storage into the temporary directory, so files written
 * directly and files saved through storage end up where the loader looks. Two cases pass the
 * loaded data on to a scene manager to see what it starts with. Others call GetLang,
 * IsTileSetMetadataPath and ParseAssets directly.
 */
#include "internal/load/load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "base/task.h"
#include "internal/gamelog/gamelog.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/osfile/osfile.h"
#if defined(__linux__)
#include "internal/storage/lease_test_util_linux.h"
#endif
#include "internal/scene/scripted.h"
#include "internal/scene/settings.h"
#include "internal/storage/storage.h"

namespace load {
namespace {

// A MessagePack map from text to byte string.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& files) {
  // 0xde opens a map with a 16-bit entry count, high byte first: two files give de 00 02.
  std::string out = {static_cast<char>(0xde), static_cast<char>(files.size() >> 8), static_cast<char>(files.size())};
  for (const auto& [path, bytes] : files) {
    // 0xd9 is a string with a one-byte length, so a path may have at most 255 bytes; the length of
    // a longer one would be cut and the rest of the archive misread.
    out += {static_cast<char>(0xd9), static_cast<char>(path.size())};
    out += path;
    uint32_t n = static_cast<uint32_t>(bytes.size());
    // 0xc6 is a byte string with a 32-bit length, high byte first: the content "PNG" is written as
    // c6 00 00 00 03 and then its three bytes.
    out += {static_cast<char>(0xc6), static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
    out += bytes;
  }
  return out;
}

// The scene manager started from what the loader found, as the shell
// starts it.
struct StartedManager {
  explicit StartedManager(const LoadedData& loaded)
      : input(&devices), manager(960, 540, 30, poster, "1.3.0", {&host, &input, nullptr, {}}) {
    // What the manager asks for during and after Init is recorded in requester, where a test can
    // look for unwanted saves.
    manager.Init(requester, loaded.Project, loaded.Progress, loaded.Settings, loaded.Permanent);
  }
  // Members are built in this order and destroyed in reverse. The input state takes the address of
  // devices, and the manager those of host and input, so manager must stay last.
  input::ScriptedDevices devices;
  input::State input;
  scene::ScriptedHost host;
  scene::RecordingRequester requester;
  scene::QueuedPoster poster;
  scene::Manager manager;
};

// Gives each test its own tree: data for the game files, local and cloud for the saves. Only data
// is created up front, so a test that writes a save by hand makes the directory first.
class LoadTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The random number keeps test processes that run at the same time out of each other's files.
    root_ = (std::filesystem::temp_directory_path() / ("load-" + std::to_string(rd()))).string();
    data_ = osfile::Join(root_, "data");
    std::filesystem::create_directories(data_);
    storage::SetLocalStoragePath(osfile::Join(root_, "local"));
    storage::SetCloudStoragePath(osfile::Join(root_, "cloud"));
    // The callback reads steamLanguage_ when it is called, so a test can change the language after
    // SetUp. No checks are set here, which lets tests store bytes that are no real save and still
    // get them back.
    sources_ = Sources{data_, [this] { return steamLanguage_; }, {}};
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A failed ASSERT_TRUE leaves only this helper: the test is marked as failed, but its body goes
  // on.
  void Put(const std::string& name, std::string_view bytes) {
    ASSERT_TRUE(osfile::WriteFileSynced(osfile::Join(data_, name),
                                        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                    .has_value());
  }
  void PutSampleGame() {
#if defined(LOAD_SAMPLE_GAME_DIR)
    for (const char* name : {"project.msgpack", "assets.msgpack"}) {
      std::filesystem::copy_file(osfile::Join(LOAD_SAMPLE_GAME_DIR, name), osfile::Join(data_, name));
    }
#else
    // GTEST_SKIP returns from this helper alone. Callers have to ask IsSkipped and return
    // themselves, or they would go on without the game files.
    GTEST_SKIP() << "the sample game is not built (no /usr/bin/python3)";
#endif
  }
  // Runs one whole load and gives its records in order. The task holds the local channel by
  // reference, so the records are received until Recv gives none; returning earlier would destroy
  // the channel while Load may still use it.
  std::vector<LoadProgress> Run() {
    base::Chan<LoadProgress> progress(4);
    base::Go([&] { Load(progress, sources_); });
    std::vector<LoadProgress> records;
    while (auto record = progress.Recv()) records.push_back(std::move(*record));
    return records;
  }

  std::string root_, data_;
  std::string steamLanguage_ = "english";
  Sources sources_;
};

TEST_F(LoadTest, TheSampleGameLoadsInFiveRecords) {
  PutSampleGame();
  if (IsSkipped()) return;
  // These bytes are no encoded settings; with no check set they must come back unchanged.
  ASSERT_TRUE(storage::SaveSettings(std::vector<uint8_t>{1, 2, 3}).has_value());
  auto records = Run();
  ASSERT_EQ(records.size(), 5u);
  std::vector<double> seen;
  for (const auto& r : records) {
    ASSERT_FALSE(r.Error.has_value()) << r.Error->Message();
    seen.push_back(r.Progress);
  }
  // Only the last record may carry data, so a receiver can take a non-null LoadedData as the end
  // of the load.
  for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_EQ(records[i].LoadedData, nullptr);
  // Each value is 0.5 + units / 14 for a rising unit count ending at 7.
  for (size_t i = 0; i < seen.size(); ++i) {
    // Undoes the formula above: one unit is 0.5 + 1/14, about 0.571, and comes back as 1.
    // Fourteenths are not exact in binary, hence the tolerance.
    double units = (seen[i] - 0.5) * 14;
    EXPECT_NEAR(units, std::round(units), 1e-9);
    if (i > 0) {
      EXPECT_GT(seen[i], seen[i - 1]);
    }
  }
  // An exact comparison works here, since 0.5 + 7/14 has no rounding error.
  EXPECT_EQ(seen.back(), 1.0);

  const auto& loaded = records.back().LoadedData;
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->Project.Game, nullptr);
  EXPECT_FALSE(loaded->Project.Game->Maps.empty());
  EXPECT_TRUE(loaded->Assets.contains("images/tilesets/base/base.png"));
  // A tile set's metadata is decoded into AssetsMetadata and must not be listed among the plain
  // assets as well.
  EXPECT_FALSE(loaded->Assets.contains("images/tilesets/base/base_metadata.json"));
  ASSERT_TRUE(loaded->AssetsMetadata.contains("images/tilesets/base/base_metadata.json"));
  EXPECT_FALSE(loaded->AssetsMetadata.at("images/tilesets/base/base_metadata.json").PassageTypes.empty());
  EXPECT_EQ(loaded->Settings, (std::vector<uint8_t>{1, 2, 3}));
  // No progress was saved in this fresh tree, and that reads as absent, not as an error.
  EXPECT_FALSE(loaded->Progress.has_value());
  EXPECT_TRUE(loaded->Tags.empty());
  EXPECT_EQ(loaded->Params, (std::map<std::string, std::string>{{"lang", "en"}}));
}

#if defined(__linux__)
// A save whose first open is late is waited for: a waiting record goes out
// first (the shell says so on screen), and once the file is let go the last
// record carries it, the newest progress, with nothing kept aside.
TEST_F(LoadTest, ALateReadIsToldWaitedForAndLoaded) {
  PutSampleGame();
  if (IsSkipped()) return;
  ASSERT_TRUE(storage::SaveProgress(std::vector<uint8_t>{'o', 'l', 'd'}).has_value());
  // Two different saves, so that the check at the end can tell the newest progress from an older
  // one.
  ASSERT_TRUE(storage::SaveProgress(std::vector<uint8_t>{'n', 'e', 'w'}).has_value());
  const std::string cloud = storage::CloudStoragePath();
  // While a write lease is held on a file, Linux makes another open of it wait, which is how the
  // read becomes late. The lease must be taken before Load starts.
  storage::testutil::Lease lease(osfile::Join(cloud, "progress.msgpack"));
  if (!lease.Held()) GTEST_SKIP() << "no write lease can be taken here";
  // Run would not do here: it drains the channel to the end, while this test has to release the
  // lease between the first record and the rest.
  base::Chan<LoadProgress> progress(4);
  base::Go([&] { Load(progress, sources_); });
  std::optional<LoadProgress> first = progress.Recv();
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->Waiting) << "the loader says that it waits";
  EXPECT_EQ(first->LoadedData, nullptr);
  // Released only after the waiting record has arrived; any sooner and the loader might find the
  // file free and have nothing to report.
  lease.Release();
  std::vector<LoadProgress> records;
  while (auto record = progress.Recv()) records.push_back(std::move(*record));
  ASSERT_FALSE(records.empty());
  // Waiting is told once, before the file is let go, and not repeated in the records that follow.
  for (const LoadProgress& r : records) EXPECT_FALSE(r.Waiting);
  ASSERT_NE(records.back().LoadedData, nullptr);
  EXPECT_EQ(records.back().LoadedData->Progress, (std::vector<uint8_t>{'n', 'e', 'w'}));
  // A late file is not a damaged one, so no copy with ".damaged-" in its name may appear beside
  // it.
  for (const auto& entry : std::filesystem::directory_iterator(cloud)) {
    EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
  }
}
#endif

// A stored tag wins over Steam's language. An empty file or a lone newline counts as nothing
// stored, and then Steam's name is mapped to a tag: "\n" with "tchinese" gives "zh-Hant". A name
// without a mapping gives an empty tag, not an error.
TEST_F(LoadTest, TheLanguageComesFromTheStoredFileElseFromSteam) {
  struct Case {
    std::string stored, steam, want;
  } cases[] = {
      {"ja", "english", "ja"},
      {"", "japanese", "ja"},
      {"", "klingon", ""},
      {"", "schinese", "zh-Hans"},
      {"\n", "tchinese", "zh-Hant"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(storage::SaveLanguage(c.stored).has_value());
    // The callback in sources_ reads this member, so the next GetLang sees the new name without
    // sources_ being rebuilt.
    steamLanguage_ = c.steam;
    auto lang = GetLang(sources_);
    ASSERT_TRUE(lang.has_value());
    EXPECT_EQ(*lang, c.want) << c.stored << " / " << c.steam;
  }
  EXPECT_EQ(SteamLanguageTag("koreana"), "ko");
  EXPECT_EQ(SteamLanguageTag("latam"), "es");
  // Names are matched with their case: "english" has a tag, "English" has none.
  EXPECT_EQ(SteamLanguageTag("English"), "");
}

// "klingon" has no tag and nothing is stored, so Params gets no "lang" entry at all, rather than
// one with an empty value. The load still ends with data.
TEST_F(LoadTest, WithoutALanguageTheParametersAreEmpty) {
  PutSampleGame();
  if (IsSkipped()) return;
  steamLanguage_ = "klingon";
  auto records = Run();
  ASSERT_FALSE(records.empty());
  ASSERT_NE(records.back().LoadedData, nullptr);
  EXPECT_TRUE(records.back().LoadedData->Params.empty());
}

TEST_F(LoadTest, ErrorsEndTheLoadInOneRecord) {
  // The bare x is no JSON value, so decoding fails at the array's second element.
  std::string metadataError = R"({"a": [1, x, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18]})";
  // Offsets in the messages count from the archive's first byte. In "damaged asset" the map header
  // is at 0, "a.png" with its header at 1-6, its content at 7-8, "b.png" with its header at 9-14,
  // and the stray 0x01 at 15. The literals are split after \xa5 because the a or b that follows is
  // a hex digit and would be read as part of the escape.
  struct Case {
    const char* name;
    // nullopt leaves the file out, while an empty string writes a file of no bytes; the two must
    // fail with different messages. "\x80" is an empty map, which gets past project parsing, so
    // that the fault under test is the one in the assets.
    std::optional<std::string> project, assets;
    std::string errorStart;
    bool projectIsDirectory = false;
  } cases[] = {
      {"no project", std::nullopt, Archive({}),
       "data: loadRawData failed: load: " + osfile::Join(data_, "project.msgpack") + " does not exist"},
      {"no assets", std::string("\x80", 1), std::nullopt,
       "data: loadRawData failed: load: " + osfile::Join(data_, "assets.msgpack") + " does not exist"},
      {"bad project", std::string("\x93", 1), Archive({}), "data: parsing project data failed (Msgpack): project.msgpack: "},
      {"assets not a map", std::string("\x80", 1), std::string("\x93\x01", 2), "data: msgpack.Unmarshal error: "},
      {"project is a directory", std::nullopt, Archive({}),
       "data: loadRawData failed: osfile: read " + osfile::Join(data_, "project.msgpack") + ": is a directory", true},
      {"empty project", std::string(), Archive({}),
       "data: parsing project data failed (Msgpack): project.msgpack: Project: msgpack: unexpected end of input at offset "
       "0"},
      // A damaged entry is named by its path, a damaged path by the one before it.
      {"damaged asset", std::string("\x80", 1), std::string("\x82\xa5" "a.png\xa1x\xa5" "b.png\x01", 17),
       "data: msgpack.Unmarshal error: assets.msgpack: entry \"b.png\": msgpack: expected a string, found positive "
       "fixint (0x01) at offset 15"},
      {"damaged asset path", std::string("\x80", 1), std::string("\x82\xa5" "a.png\xa1x\x01\xa1y", 12),
       "data: msgpack.Unmarshal error: assets.msgpack: the entry after \"a.png\": msgpack: expected a string, found "
       "positive fixint (0x01) at offset 9"},
      {"bad metadata", std::string("\x80", 1), Archive({{"images/tilesets/a/b_metadata.json", metadataError}}),
       "data: parsing asset metadata images/tilesets/a/b_metadata.json failed: assets.msgpack: data: JSON syntax "
       "error: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty directory, or files of the case before would hide a missing
    // one.
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    if (c.project) Put("project.msgpack", *c.project);
    if (c.projectIsDirectory) std::filesystem::create_directories(osfile::Join(data_, "project.msgpack"));
    if (c.assets) Put("assets.msgpack", *c.assets);
    auto records = Run();
    ASSERT_FALSE(records.empty());
    const auto& last = records.back();
    ASSERT_TRUE(last.Error.has_value());
    // rfind with position 0 matches only at the start, so details after the expected text may
    // vary.
    EXPECT_EQ(last.Error->Message().rfind(c.errorStart, 0), 0u) << last.Error->Message();
    // The outer message must end with the text of the error it wraps, so that adding context never
    // loses the cause.
    std::optional<base::Error> cause = last.Error->Unwrap();
    ASSERT_TRUE(cause.has_value()) << "the cause is kept, not only its text";
    EXPECT_TRUE(last.Error->Message().ends_with(cause->Message()));
    EXPECT_EQ(last.LoadedData, nullptr);
  }
}

// Gives "" for a read that failed, for a result without bytes and for an empty file alike, so a
// comparison with "" cannot tell these apart.
std::string ReadText(const std::string& path) {
  auto bytes = osfile::ReadFile(path);
  return bytes && bytes->has_value() ? std::string((*bytes)->begin(), (*bytes)->end()) : "";
}

// Damaged save files, each checked as it is decoded: the progress falls
// back to its backup, the permanent data (without a backup) and the
// settings read as absent, language.txt gives way to the Steam language;
// each is logged and kept aside, and the scene manager then starts with the
// defaults without saving anything.
TEST_F(LoadTest, DamagedSaveFilesNeverStopTheStart) {
  Put("project.msgpack", std::string("\x80", 1));
  Put("assets.msgpack", Archive({}));
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(46);
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // Unlike Put this takes a full path and makes the directory, since SetUp creates neither cloud
  // nor local.
  auto put = [](const std::string& path, const std::string& text) {
    ASSERT_TRUE(osfile::MakeDirs(osfile::Dir(path)).has_value());
    ASSERT_TRUE(osfile::WriteFileSynced(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
                    .has_value());
  };
  const std::string cloud = storage::CloudStoragePath(), local = storage::LocalStoragePath();
  put(osfile::Join(cloud, "progress.msgpack"), noise);
  put(osfile::Join(cloud, "progress.msgpack.back"), "saved:1");
  // Different slices of the noise go to the permanent data and the settings, so a file kept aside
  // under the wrong name would show in its bytes.
  put(osfile::Join(cloud, "permanent.msgpack"), noise.substr(0, 100));
  put(osfile::Join(local, "settings.msgpack"), noise.substr(100, 50));
  // Spaces and "!" cannot occur in a language tag. The log line expected below quotes the text
  // without its newline, while the file kept aside must still have it.
  put(osfile::Join(local, "language.txt"), "not a tag!\n");
  // The game state's check of a saved game stands in for the progress.
  sources_.Checks = {[](std::span<const uint8_t> bytes) -> base::Result<void> {
                       if (std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()).starts_with("saved:")) return {};
                       return base::Fail("gamestate: Game.DecodeMsgpack failed: not a saved game");
                     },
                     scene::CheckPermanent, scene::CheckSettings};
  const std::string logPath = osfile::Join(root_, "game.log");
  ASSERT_TRUE(gamelog::Open(logPath).has_value());
  auto records = Run();
  // The log is closed before it is read back below, and before any assertion can leave the test
  // with it open.
  gamelog::Close();
  ASSERT_FALSE(records.empty());
  ASSERT_FALSE(records.back().Error.has_value()) << records.back().Error->Message();
  const std::shared_ptr<LoadedData> loaded = records.back().LoadedData;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Progress, (Bytes{'s', 'a', 'v', 'e', 'd', ':', '1'}));
  EXPECT_FALSE(loaded->Settings.has_value());
  EXPECT_FALSE(loaded->Permanent.has_value());
  EXPECT_EQ(loaded->Params, (std::map<std::string, std::string>{{"lang", "en"}}));

  const std::string log = ReadText(logPath);
  // Entries that end in a colon and a space stop before the decoder's own message, which depends
  // on the noise.
  for (const char* line : {"storage: progress.msgpack is damaged: gamestate: Game.DecodeMsgpack failed: not a saved game",
                           "storage: using the backup progress.msgpack.back in place of the damaged progress.msgpack",
                           "storage: permanent.msgpack is damaged: ",
                           "storage: permanent.msgpack has no usable backup; the game starts without it",
                           "storage: settings.msgpack is damaged: ",
                           "storage: language.txt is damaged: data: language tag is not well-formed: \"not a tag!\""}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nnot in the log:\n" << log;
  }
  // Kept aside, never overwritten by the next save.
  std::map<std::string, std::string> aside;  // by the file's name, the bytes kept
  for (const std::string& dir : {cloud, local}) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      // The text before ".damaged-" is the original file name and becomes the key; whatever
      // follows it is ignored.
      if (name.find(".damaged-") != std::string::npos) aside[name.substr(0, name.find(".damaged-"))] = ReadText(e.path().string());
    }
  }
  // One each for progress, permanent data, settings and language.
  ASSERT_EQ(aside.size(), 4u);
  EXPECT_EQ(aside["permanent.msgpack"], noise.substr(0, 100));
  EXPECT_EQ(aside["progress.msgpack"], noise);
  EXPECT_EQ(aside["language.txt"], "not a tag!\n");
  EXPECT_FALSE(std::filesystem::exists(osfile::Join(cloud, "permanent.msgpack")));
  EXPECT_EQ(ReadText(osfile::Join(cloud, "progress.msgpack")), "saved:1") << "the backup back in its place";

  // The scene manager starts with the defaults and saves nothing.
  StartedManager started(*loaded);
  EXPECT_EQ(started.host.bgmVolume, 100);
  EXPECT_EQ(started.host.seVolume, 100);
  EXPECT_EQ(started.manager.PermanentVariableValue(0), 0);
  // The backup "saved:1" was loaded, so the manager counts as having progress even though the main
  // file was damaged.
  EXPECT_TRUE(started.manager.HasProgress());
  EXPECT_TRUE(started.requester.requests.empty());
}

// Stored volumes outside 0-100 are damage: the settings are kept aside and
// the manager starts at full volume, instead of 100 minus the stored mute
// (11 times full scale for -1000).
TEST_F(LoadTest, StoredVolumesOutsideZeroToHundredAreKeptAside) {
  Put("project.msgpack", std::string("\x80", 1));
  Put("assets.msgpack", Archive({}));
  const std::string path = osfile::Join(storage::LocalStoragePath(), "settings.msgpack");
  // Encoded and written directly, since the encoder itself has to let the value -1000 through for
  // this test to reach the check on loading.
  const std::vector<uint8_t> wild = scene::EncodeSettings(scene::Settings{-1000, 0, false, "", false});
  ASSERT_TRUE(osfile::MakeDirs(storage::LocalStoragePath()).has_value());
  ASSERT_TRUE(osfile::WriteFileSynced(path, wild).has_value());
  // Only the settings check is set, as no other save exists in this test.
  sources_.Checks.Settings = scene::CheckSettings;
  auto records = Run();
  ASSERT_FALSE(records.empty());
  ASSERT_FALSE(records.back().Error.has_value()) << records.back().Error->Message();
  const std::shared_ptr<LoadedData> loaded = records.back().LoadedData;
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->Settings.has_value());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(StartedManager(*loaded).host.bgmVolume, 100);
}

TEST(LoadAssets, TileSetMetadataPaths) {
  // The cases fix the shape of a metadata path: one leading segment, which may be empty, then
  // "tilesets", one directory and a name ending in ".json". A segment more or less, at either end,
  // does not match.
  struct Case {
    std::string path;
    bool metadata;
  } cases[] = {
      {"images/tilesets/a/b_metadata.json", true}, {"x/tilesets/y/.json", true},   {"/tilesets/y/z.json", true},
      {"images/tilesets/a/b.png", false},         {"images/tilesets/b.json", false}, {"a/images/tilesets/a/b.json", false},
      {"images/tileset/a/b.json", false},          {"images/tilesets/a/b/c.json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTileSetMetadataPath(c.path), c.metadata) << c.path;

  LoadedData out;
  const std::string archive =
      Archive({{"images/a.png", "PNG"}, {"images/tilesets/a/b_metadata.json", R"({"isAutoTile":true})"}});
  const FileBytes file(Bytes(archive.begin(), archive.end()));
  ASSERT_TRUE(ParseAssets(file, &out).has_value());
  // Two files went in; the metadata entry is decoded and leaves only the image here.
  EXPECT_EQ(out.Assets.size(), 1u);
  const FileBytes& png = out.Assets.at("images/a.png");
  EXPECT_EQ(png, (Bytes{'P', 'N', 'G'}));
  // The content starts at byte 22, after 3 bytes of map header, 2 + 12 for the path and 5 for the
  // content's header. It ends at 25, so it lies strictly inside the archive.
  EXPECT_TRUE(png.begin() > file.begin() && png.end() <= file.end()) << "the entry views the archive";
  // The entry only views the archive's bytes, so it has to carry the same owner as the file it
  // points into.
  EXPECT_EQ(png.Owner(), file.Owner());
  EXPECT_TRUE(out.AssetsMetadata.at("images/tilesets/a/b_metadata.json").IsAutoTile);
}

// Archive errors name the archive, and what they quote of it is escaped.
TEST(LoadAssets, ArchiveErrorsNameTheArchiveAndEscapeTheDamage) {
  // Still shaped like a metadata path despite its two odd bytes, so the entry reaches the JSON
  // decoder and its path lands in the error.
  std::string badMetadataPath = "images/tilesets/a\x01\xff/b.json";
  // In "cut short" the path ends at byte 20 and 0xc6 stands at 21. The cut at 24 leaves two of the
  // four length bytes, so the error gives offset 22, where the length begins.
  struct Case {
    const char* name;
    std::string archive, error;
  } cases[] = {
      {"not a map", std::string("\x93\x01", 2),
       "data: msgpack.Unmarshal error: assets.msgpack: msgpack: expected a map, found fixarray (0x93) at offset 0"},
      {"first path", std::string("\x81\x01\xa1x", 4),
       "data: msgpack.Unmarshal error: assets.msgpack: the first entry: msgpack: expected a string, found positive "
       "fixint (0x01) at offset 1"},
      {"cut short", Archive({{"images/\x1b[2Jx.png", "PNG"}}).substr(0, 24),
       "data: msgpack.Unmarshal error: assets.msgpack: entry \"images/\\x1b[2Jx.png\": msgpack: unexpected end of "
       "input at offset 22"},
      {"metadata", Archive({{badMetadataPath, "[1]"}}),
       "data: parsing asset metadata images/tilesets/a\\x01\\xff/b.json failed: assets.msgpack: data: JSON type error: "
       "cannot unmarshal array into tile-set metadata:\n[1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedData out;
    auto parsed = ParseAssets(FileBytes(Bytes(c.archive.begin(), c.archive.end())), &out);
    ASSERT_FALSE(parsed.has_value());
    // The whole message is compared, so text added after the cause would fail too.
    EXPECT_EQ(parsed.error().Message(), c.error);
  }
}

}  // namespace
}  // namespace load
