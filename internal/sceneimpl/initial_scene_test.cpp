// The initial scene's choice and the logo scene's count over the sample
// game.
#include "internal/sceneimpl/initial_scene.h"

#include <gtest/gtest.h>

#include "internal/assets/testing/png_writer.h"
#include "internal/sceneimpl/testing/sample_scenes.h"

namespace sceneimpl {
namespace {

class InitialSceneTest : public testing::SampleScenesTest {
 protected:
  // The game's assets with a logo image of 40 x 20.
  void AddLogo() { AddAsset("images/system/splash/info.png", assets::SolidPNG(40, 20, {200, 180, 40, 255})); }
  PortraitSplashScene* Logo() const { return dynamic_cast<PortraitSplashScene*>(manager->Current()); }
};

TEST_F(InitialSceneTest, WithoutALogoTheTitleComesFirst) {
  Begin();
  ASSERT_NE(Current(), nullptr);
  EXPECT_TRUE(Current()->IsTitle());
}

TEST_F(InitialSceneTest, QuickPlaySkipsTheLogoAndTheTitle) {
  AddLogo();
  Begin({.QuickPlay = true});
  ASSERT_NE(Current(), nullptr);
  EXPECT_FALSE(Current()->IsTitle());
  EXPECT_TRUE(Current()->InitialState());
}

TEST_F(InitialSceneTest, TheLogoShowsFor180TicksThenFadesToTheTitle) {
  AddLogo();
  Begin();
  ASSERT_NE(Logo(), nullptr);
  Tick(179);
  EXPECT_EQ(Logo()->Count(), 1);
  EXPECT_FALSE(manager->Fading());
  Tick();
  EXPECT_EQ(Logo()->Count(), 0);
  EXPECT_TRUE(manager->Fading()) << "the fade-out starts at the 180th update";
  Tick(29);
  ASSERT_NE(Logo(), nullptr);
  Tick();
  ASSERT_NE(Current(), nullptr);
  EXPECT_TRUE(Current()->IsTitle());
}

TEST_F(InitialSceneTest, ATapSkipsOnceAndWaitsForTheStartUpFade) {
  AddLogo();
  Begin({.FadeIn = 30});
  game.Devices.MoveCursor(100, 100);
  game.Devices.HoldMouse(input::MouseButtonLeft);
  Tick();
  EXPECT_EQ(Logo()->Count(), 0);
  // Held on, the press changes nothing more while the fade-in runs.
  Tick(29);
  EXPECT_LT(Logo()->Count(), 0);
  ASSERT_NE(Logo(), nullptr);
  game.Devices.ReleaseMouse(input::MouseButtonLeft);
  Tick();  // the first tick after the fade-in asks for the title
  Tick(30);
  ASSERT_NE(Current(), nullptr);
  EXPECT_TRUE(Current()->IsTitle());
}

TEST_F(InitialSceneTest, KeysDoNotSkipTheLogo) {
  AddLogo();
  Begin();
  Type(input::KeyEnter);
  Type(input::KeyEscape);
  EXPECT_EQ(Logo()->Count(), SplashTicks - 6);
}

}  // namespace
}  // namespace sceneimpl
