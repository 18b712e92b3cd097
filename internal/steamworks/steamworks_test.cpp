// Runs against the stand-in library, which the build puts beside this test.
#include "internal/steamworks/steamworks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "base/fatal.h"
#include "internal/steamworks/library.h"

namespace steamworks {
namespace {

// Sets an environment variable for the stand-in; "" clears it.
void SetEnv(const std::string& name, const std::string& value) {
  static std::set<std::string>* kept = new std::set<std::string>;  // putenv keeps the text
  char* text = const_cast<char*>(kept->insert(name + "=" + value).first->c_str());
  putenv(text);
}

class SteamworksTest : public testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"PLAYER_STEAM_INSTALL_DIR", "PLAYER_STEAM_USER_ID", "PLAYER_STEAM_LANGUAGE",
                             "PLAYER_STEAM_FAIL", "PLAYER_STEAM_ACHIEVEMENTS"}) {
      SetEnv(name, "");
    }
  }
};

TEST_F(SteamworksTest, InitAndItsFailureSwitch) {
  EXPECT_TRUE(Init());
  SetEnv("PLAYER_STEAM_FAIL", "StoreStats,Init");
  EXPECT_FALSE(Init());
}

TEST_F(SteamworksTest, UserLanguageAndInstallFolderFromTheEnvironment) {
  EXPECT_EQ(SteamID(), 76561197960265729u);
  EXPECT_EQ(CurrentGameLanguage(), "english");
  SetEnv("PLAYER_STEAM_USER_ID", "18446744073709551615");
  SetEnv("PLAYER_STEAM_LANGUAGE", "japanese");
  SetEnv("PLAYER_STEAM_INSTALL_DIR", "/games/sample");
  EXPECT_EQ(SteamID(), 18446744073709551615u);
  EXPECT_EQ(CurrentGameLanguage(), "japanese");
  EXPECT_EQ(AppInstallDir(480), "/games/sample");
  SetEnv("PLAYER_STEAM_FAIL", "GetAppInstallDir");
  EXPECT_EQ(AppInstallDir(480), "");
}

TEST_F(SteamworksTest, TheDefaultInstallFolderHoldsTheExecutable) {
  std::filesystem::path dir = AppInstallDir(480);
  ASSERT_FALSE(dir.empty());
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("steamworks_test")) found = true;
  }
  EXPECT_TRUE(found) << dir;
}

TEST_F(SteamworksTest, InstallFolderBufferIsCutAt4095BytesAndTheZero) {
  using GetDir = uint32_t (*)(void*, uint32_t, char*, uint32_t);
  auto get_dir = reinterpret_cast<GetDir>(Symbol(Library(), "SteamAPI_ISteamApps_GetAppInstallDir"));
  std::string long_dir(5000, 'd');
  SetEnv("PLAYER_STEAM_INSTALL_DIR", long_dir);
  EXPECT_EQ(AppInstallDir(480), long_dir.substr(0, 4095));

  char small[8];
  EXPECT_EQ(get_dir(nullptr, 480, small, sizeof small), 8u);
  EXPECT_EQ(std::string(small), "ddddddd");
  SetEnv("PLAYER_STEAM_INSTALL_DIR", "abc");
  EXPECT_EQ(get_dir(nullptr, 480, small, sizeof small), 4u);
  EXPECT_EQ(std::string(small), "abc");
}

TEST_F(SteamworksTest, StoredAchievementsReachTheFile) {
  std::random_device rd;
  std::string file = (std::filesystem::temp_directory_path() / ("achievements-" + std::to_string(rd()))).string();
  SetEnv("PLAYER_STEAM_ACHIEVEMENTS", file);
  auto contents = [&] {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };

  ASSERT_TRUE(RequestCurrentStats());
  EXPECT_TRUE(SetAchievement("FIRST_STEP"));
  EXPECT_TRUE(SetAchievement("ALL_ITEMS"));
  EXPECT_EQ(contents(), "") << "nothing before the store";
  SetEnv("PLAYER_STEAM_FAIL", "StoreStats");
  EXPECT_FALSE(StoreStats());
  EXPECT_EQ(contents(), "");
  SetEnv("PLAYER_STEAM_FAIL", "SetAchievement");
  EXPECT_FALSE(SetAchievement("LOST"));
  SetEnv("PLAYER_STEAM_FAIL", "");
  EXPECT_TRUE(StoreStats());
  EXPECT_TRUE(StoreStats());
  EXPECT_EQ(contents(), "FIRST_STEP\nALL_ITEMS\n");
  std::filesystem::remove(file);
}

TEST(SteamworksLibrary, AMissingFunctionStopsTheProgram) {
  try {
    (void)Symbol(Library(), "SteamAPI_NoSuchFunction");
    FAIL() << "no stop";
  } catch (const base::Panic& panic) {
    EXPECT_EQ(std::string(panic.message()).rfind("steamworks: SteamAPI_NoSuchFunction is missing from ", 0), 0u);
  }
}

}  // namespace
}  // namespace steamworks
