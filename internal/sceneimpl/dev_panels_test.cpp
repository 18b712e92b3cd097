// The developer panels over the sample game in a real map scene: the
// editors change the game's own switches and variables through the pointer
// while the game stands still, the configuration panel's switches hide the
// tap marker and the message windows from the map's drawing, and the game
// runs on and saves the new values once the panel is closed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/project.h"
#include "internal/debug/debug.h"
#include "internal/gamestate/screen.h"
#include "internal/gamestate/services.h"
#include "internal/sceneimpl/map_scene.h"
#include "internal/sceneimpl/testing/sample_scenes.h"
#include "internal/ui2/testing/reference_picture.h"
#include "internal/variables/variables.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"
#include "veskel/text/testing/gl.h"

namespace sceneimpl {
namespace {

const auto* const devPanelsGlEnvironment = veskel::glframe::AddEnvironment();

// What the test types, handed to the editor at its next update.
class TypedByTest final : public debug::Typing {
 public:
  std::u32string TypedChars() override { return std::exchange(Next, U""); }
  std::u32string Next;
};

class DevPanelsTest : public testing::SampleScenesTest {
 public:
  DevPanelsTest() { host.Typed = &typed; }
  void TearDown() override {
    screen.reset();
    SampleScenesTest::TearDown();
  }

  // Play in a portrait screen of 480 x 720, the panels' own width.
  void Play() {
    screen = veskel::NewImage(480, 720);
    Begin({.Width = 480, .Height = 720, .QuickPlay = true});
    Frame();
    ASSERT_NE(Current(), nullptr);
    ASSERT_FALSE(Current()->IsTitle());
  }
  // Ticks of the frame loop, each an update and then a drawing onto the
  // cleared screen, as the engine's frames are: the editor lays its rows
  // out for the screen it last drew on.
  void Frame(int64_t count = 1) {
    for (int64_t i = 0; i < count; i++) {
      Tick();
      Draw();
    }
  }
  void Draw() {
    screen->Clear();
    manager->Draw(*screen);
  }
  // The pointer pressed at (x, y) for a frame, released at the next.
  void TapAt(int64_t x, int64_t y) {
    game.Devices.MoveCursor(x, y);
    game.Devices.HoldMouse(input::MouseButtonLeft);
    Frame();
    game.Devices.ReleaseMouse(input::MouseButtonLeft);
    Frame();
  }
  // The scene drawn now, without a tick, read back.
  std::vector<uint8_t> Drawn() {
    Draw();
    return veskel::text::testing::Pixels(*screen);
  }
  // The screen's fade-out counter: it moves only while the game updates.
  int64_t FadeOutCount() { return CurrentGame().Screen().State().FadeOutCount; }
  bool Switch(int64_t id) { return CurrentGame().Variables().SwitchValue(id).value(); }
  int64_t Variable(int64_t id) { return CurrentGame().Variables().VariableValue(id).value(); }
  // The game saved through the manager now and read back by the game's own
  // reader.
  std::unique_ptr<gamestate::Game> SavedGame() {
    EXPECT_TRUE(CurrentGame().RequestSaveProgress(0, *manager));
    base::Result<std::unique_ptr<gamestate::Game>> resumed = gamestate::Game::Resume(manager->Progress(), game.host);
    EXPECT_TRUE(resumed) << resumed.error().Message();
    return resumed ? *std::move(resumed) : nullptr;
  }

  TypedByTest typed;
  std::shared_ptr<veskel::Image> screen;
};

// The editors' rows are 50 pixels high from the top: the group "Quest",
// then its switches 1 to 5; the group "Counters", then variables 1, 12 and
// 13. An item's value box spans x 360 to 459, its arrows the first and the
// last 20 pixels of it.
int64_t RowMiddle(int64_t row) { return 50 * row + 30; }

TEST_F(DevPanelsTest, TheSwitchEditorFlipsTheGamesSwitchesWhileTheGameStandsStill) {
  Play();
  CurrentGame().Screen().FadeOut(20);
  Frame();
  const int64_t held = FadeOutCount();
  ASSERT_GT(held, 0);
  Current()->ShowDebugPanel(debug::DebugPanelTypeSwitch);
  Frame();
  sounds.Played.clear();
  ASSERT_FALSE(Switch(2));
  TapAt(410, RowMiddle(2));  // "lantern lit"
  TapAt(410, RowMiddle(4));  // "brazier lit"
  TapAt(410, RowMiddle(4));
  TapAt(410, RowMiddle(4));
  EXPECT_TRUE(Switch(2));
  EXPECT_FALSE(Switch(3));
  EXPECT_TRUE(Switch(4));
  EXPECT_EQ(sounds.Played, std::vector<std::string>(4, "system/click"));
  Frame(5);
  EXPECT_EQ(FadeOutCount(), held) << "the game stands still while the editor shows";

  Current()->CloseDevPanels();
  EXPECT_EQ(Current()->ActiveDebugPanel(), nullptr);
  Frame(2);
  EXPECT_LT(FadeOutCount(), held) << "the game runs again";
  std::unique_ptr<gamestate::Game> saved = SavedGame();
  ASSERT_NE(saved, nullptr);
  EXPECT_TRUE(saved->Variables().SwitchValue(2).value());
  EXPECT_FALSE(saved->Variables().SwitchValue(3).value());
  EXPECT_TRUE(saved->Variables().SwitchValue(4).value());
}

TEST_F(DevPanelsTest, TheVariableEditorStepsByTheArrowsAndTakesATypedValue) {
  Play();
  Current()->ShowDebugPanel(debug::DebugPanelTypeVariable);
  Frame();
  const int64_t talks = Variable(1);
  TapAt(365, RowMiddle(1));  // the left arrow of "talks"
  EXPECT_EQ(Variable(1), talks - 1);
  TapAt(450, RowMiddle(1));
  TapAt(450, RowMiddle(1));
  EXPECT_EQ(Variable(1), talks + 1);

  TapAt(410, RowMiddle(3));  // the value of "the last of list 1"
  ASSERT_NE(Current()->ActiveDebugPanel(), nullptr);
  EXPECT_EQ(Current()->ActiveDebugPanel()->EditingEntityID(), 13);
  typed.Next = U"4";
  Frame();
  EXPECT_EQ(Variable(13), 4) << "the first digit replaces the value";
  typed.Next = U"2";
  Frame();
  EXPECT_EQ(Variable(13), 42);
  // The editor alone in the scene's place, the entry lit while it is
  // typed.
  ui2::ExpectReferencePicture(*screen, "testdata/dev_panel_variables.png");

  TapAt(100, 680);  // below the rows: the entry ends
  EXPECT_EQ(Current()->ActiveDebugPanel()->EditingEntityID(), std::nullopt);
  Current()->CloseDevPanels();
  Frame(2);
  std::unique_ptr<gamestate::Game> saved = SavedGame();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Variables().VariableValue(1).value(), talks + 1);
  EXPECT_EQ(saved->Variables().VariableValue(13).value(), 42);
}

// The editors are kept by type: shown again, one comes back as it was left.
TEST_F(DevPanelsTest, AnEditorShownAgainKeepsItsFolds) {
  Play();
  Current()->ShowDebugPanel(debug::DebugPanelTypeSwitch);
  Frame();
  TapAt(100, RowMiddle(0));  // folds "Quest"
  debug::DebugPanel* editor = Current()->ActiveDebugPanel();
  Current()->ShowDebugPanel(debug::DebugPanelTypeVariable);
  EXPECT_NE(Current()->ActiveDebugPanel(), editor);
  Current()->CloseDevPanels();
  Frame();
  Current()->ShowDebugPanel(debug::DebugPanelTypeSwitch);
  EXPECT_EQ(Current()->ActiveDebugPanel(), editor);
  Frame();
  TapAt(410, RowMiddle(1));  // would be "accepted" unfolded
  EXPECT_FALSE(Switch(1)) << "the group stays folded";
}

// One developer switch of the configuration panel: what makes the hidden
// thing show on the map, where its switch lies, and the game's flag.
struct HiddenCase {
  const char* name;
  std::function<void(DevPanelsTest&)> show;
  // The switch's row in layout units: baseY ((720 - 640) / 6) + 30 or + 54.
  int64_t switchY;
  std::function<bool(gamestate::Game&)> flag;
};

class HiddenFlagsTest : public DevPanelsTest, public ::testing::WithParamInterface<HiddenCase> {};

const HiddenCase hiddenCases[] = {
    {"TheTapMarker",
     [](DevPanelsTest& t) {
       t.TapAt(240, 560);  // a tile below the player: the walk shows the marker
       ASSERT_TRUE(t.CurrentGame().Services().Map.IsPlayerMovingByUserInput());
     },
     13 + 30, [](gamestate::Game& g) { return g.MarkerAlwaysHidden(); }},
    {"TheMessageWindows",
     [](DevPanelsTest& t) {
       // A tap on the elder at tile (4, 2): the player walks up and talks.
       t.TapAt(4 * 48 + 24, 48 + 2 * 48 + 24);
       for (int i = 0; i < 300 && !t.CurrentGame().Services().Map.IsMainSequenceEventExecuting(); i++) t.Frame();
       ASSERT_TRUE(t.CurrentGame().Services().Map.IsMainSequenceEventExecuting()) << "the elder talks";
       t.Frame(60);  // the message window has opened
     },
     13 + 54, [](gamestate::Game& g) { return g.WindowAlwaysHidden(); }},
};

TEST_P(HiddenFlagsTest, TheConfigurationPanelsSwitchHidesItFromTheMap) {
  const HiddenCase& c = GetParam();
  Play();
  Frame(3);
  c.show(*this);
  const std::vector<uint8_t> shown = Drawn();
  // The switch at x baseX ((480 / 3 - 120) / 2) + 72, 48 x 16 units, flips
  // on a press inside it.
  auto toggle = [&] {
    Current()->ShowDevConfigPanel();
    Frame();
    TapAt(3 * (20 + 72 + 24), 3 * (c.switchY + 8));
    Current()->CloseDevPanels();
  };
  toggle();
  EXPECT_TRUE(c.flag(CurrentGame()));
  const std::vector<uint8_t> hidden = Drawn();
  EXPECT_TRUE(hidden != shown) << "the drawing leaves it out";
  toggle();
  EXPECT_FALSE(c.flag(CurrentGame()));
  EXPECT_TRUE(Drawn() == shown) << "the same frame as before, since the game stood still";
}

INSTANTIATE_TEST_SUITE_P(Flags, HiddenFlagsTest, ::testing::ValuesIn(hiddenCases),
                         [](const ::testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

// An id the game's tables refuse, listed in the project: the editor's
// update fails with the tables' error and the run ends with it.
TEST_F(DevPanelsTest, AnIDTheTablesRefuseEndsTheRunWithItsError) {
  project.Game->System->Switches[0]->Items[0]->ID = -1;
  Play();
  Current()->ShowDebugPanel(debug::DebugPanelTypeSwitch);
  Frame();
  game.Devices.MoveCursor(410, RowMiddle(1));
  game.Devices.HoldMouse(input::MouseButtonLeft);
  Frame();
  game.Devices.ReleaseMouse(input::MouseButtonLeft);
  game.Devices.Tick();
  manager->UpdateInput();
  base::Result<> updated = manager->Update();
  ASSERT_FALSE(updated);
  EXPECT_NE(updated.error().Message().find("the developer panel's update: variables: the switch ID (-1)"),
            std::string::npos)
      << updated.error().Message();
}

}  // namespace
}  // namespace sceneimpl
