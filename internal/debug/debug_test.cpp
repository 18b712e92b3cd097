// The developer panels against a scripted game whose switches and
// variables are the game state's own tables.
#include "internal/debug/debug.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "internal/data/project.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "internal/variables/variables.h"
#include "veskel/glframe/glframe.h"

namespace debug {
namespace {

// A global, so that the environment is registered during static initialization, ahead of the
// tests.
const auto* const debugGlEnvironment = veskel::glframe::AddEnvironment();

// Items get consecutive ids from firstItem on and are named after them: Group(2, "Quests", 11, 5)
// holds "item 11" to "item 15".
std::shared_ptr<data::VariableData> Group(int64_t id, std::string name, int64_t firstItem, int64_t items) {
  auto group = std::make_shared<data::VariableData>();
  group->ID = id;
  group->Name = std::move(name);
  for (int64_t i = 0; i < items; i++) {
    group->Items.push_back(std::make_shared<data::VariableItem>(
        data::VariableItem{firstItem + i, "item " + std::to_string(firstItem + i)}));
  }
  return group;
}

class ScriptedGame final : public Game {
 public:
  ScriptedGame() {
    // Ids run on across the groups, 1 to 10 and 11 to 15, so no two switches share one. With the
    // two headers this makes 17 rows.
    system.Switches = {Group(1, "Doors", 1, 10), Group(2, "Quests", 11, 5)};
    system.Variables = {Group(1, "Counters", 1, 3)};
  }
  const data::System& System() const override { return system; }
  base::Result<bool> SwitchValue(int64_t id) override { return tables.SwitchValue(id); }
  base::Result<> SetSwitchValue(int64_t id, bool value) override { return tables.SetSwitchValue(id, value); }
  base::Result<int64_t> VariableValue(int64_t id) override { return tables.VariableValue(id); }
  base::Result<> SetVariableValue(int64_t id, int64_t value) override { return tables.SetVariableValue(id, value); }
  bool MarkerAlwaysHidden() const override { return marker; }
  void SetMarkerAlwaysHidden(bool hidden) override { marker = hidden; }
  bool WindowAlwaysHidden() const override { return window; }
  void SetWindowAlwaysHidden(bool hidden) override { window = hidden; }

  data::System system;
  variables::Variables tables;
  // The two flags start out different, so a panel that mixed them up would show the wrong state.
  bool marker = false, window = true;
};

class QueuedTyping final : public Typing {
 public:
  // Hands out the queued text once; later ticks get an empty string until a test sets Next again.
  std::u32string TypedChars() override { return std::exchange(Next, U""); }
  std::u32string Next;
};

class DebugPanelTest : public ui2::WidgetTest {
 protected:
  void Make(DebugPanelType type) {
    panel = std::make_unique<DebugPanel>(Env{input, sounds, images, typing}, game, type);
    // The panel learns the screen height from Draw. Without this frame the first press would meet
    // a height of 0, and the rows would be skipped as off screen.
    Frame();
  }
  // One tick of the map scene with the panel active: update, then draw.
  void Frame() {
    ASSERT_TRUE(panel->Update().has_value());
    // Drops the previous frame's records, so FindText finds just what this frame drew.
    canvas.Forget();
    panel->Draw(canvas);
  }
  // Press and release take a frame each: the panel highlights on the press and acts on the
  // release.
  void Tap(int64_t x, int64_t y) {
    PressAt(x, y);
    Frame();
    Release();
    Frame();
  }
  int64_t Variable(int64_t id) { return game.tables.VariableValue(id).value(); }

  ScriptedGame game;
  QueuedTyping typing;
  ui2::RecordingCanvas canvas{480, 600};
  // Declared last, so it is destroyed before the game and the typing it refers to.
  std::unique_ptr<DebugPanel> panel;
};

TEST_F(DebugPanelTest, TappingASwitchFlipsIt) {
  Make(DebugPanelTypeSwitch);
  // The first item's row starts at 50, below its group's header, and its box covers y 60 to 99.
  Tap(400, 80);  // the first item's value box
  EXPECT_TRUE(game.tables.SwitchValue(1).value());
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/click"});
  EXPECT_EQ(sounds.Volumes, std::vector<double>{0.1});
  const ui2::Draw* on = canvas.FindText("ON");
  ASSERT_NE(on, nullptr);
  EXPECT_EQ((std::pair{on->X, on->Y}), (std::pair<int64_t, int64_t>{360 + 45, 60 + 10}));
  EXPECT_EQ(game.tables.SwitchValue(2).value(), false);
}

TEST_F(DebugPanelTest, TappingAGroupFoldsItAndTheScrollRangeShrinks) {
  Make(DebugPanelTypeSwitch);
  // A wheel of -100 asks for 4 times that, -400, which the limit cuts to -300. The next frame
  // still coasts downwards and must stay there.
  devices.SetWheel(0, -100);
  Tick();
  Frame();
  devices.SetWheel(0, 0);
  Tick();
  Frame();
  // 2 groups and 15 items: the last row ends 50 above the bottom.
  EXPECT_EQ(panel->ScrollY(), 600 - (17 + 1) * 50);
  devices.SetWheel(0, 100);
  Tick();
  Frame();
  devices.SetWheel(0, 0);
  Tick();
  Frame();
  ASSERT_EQ(panel->ScrollY(), 0);
  // The list is still coasting from the wheel. The press sets its speed to 0 before touches are
  // looked at, so the tap counts.
  Tap(100, 30);  // the first group's header
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/click"});
  EXPECT_EQ(canvas.FindText("item 1"), nullptr) << "folded";
  ASSERT_NE(canvas.FindText("Quests"), nullptr);
  EXPECT_EQ(canvas.FindText("Quests")->Y, 50 + 10 + 10) << "the next group moves up";
  devices.SetWheel(0, -100);
  Tick();
  Frame();
  // The limit for 7 rows is 600 - 8 * 50 = 200, above zero, so the list is put back to 0.
  EXPECT_EQ(panel->ScrollY(), 0) << "7 rows fit: nothing to scroll";
  EXPECT_FALSE(game.system.Switches[0]->IsFolded) << "the project's record stays as read";
}

TEST_F(DebugPanelTest, ADragScrollsAndSuppressesTouchesUntilTheListRests) {
  Make(DebugPanelTypeSwitch);
  // y 380 lies in the box of item 7 (360 to 399), so without the drag this would flip switch 7.
  PressAt(400, 380);
  Frame();
  // Five steps of 20 pixels, each above the drag threshold of 5, and 100 in all.
  for (int y = 360; y >= 280; y -= 20) {
    HoldAt(400, y);
    Frame();
  }
  EXPECT_EQ(panel->ScrollY(), -100);
  Release();
  Frame();
  EXPECT_FALSE(game.tables.SwitchValue(7).value()) << "the release after a drag touches nothing";
  // The last step left a speed of -20, decayed to -18, so the release frame moves the list on to
  // -118.
  EXPECT_LT(panel->ScrollY(), -100) << "thrown on";
  EXPECT_TRUE(sounds.Played.empty());
}

TEST_F(DebugPanelTest, VariablesStepByTheArrowsAndTakeATypedValue) {
  Make(DebugPanelTypeVariable);
  // x 365 is in the left arrow and 450, below, in the right one: from 0 the value goes to -1, then
  // 0, then 1.
  Tap(365, 80);
  EXPECT_EQ(Variable(1), -1);
  Tap(450, 80);
  Tap(450, 80);
  EXPECT_EQ(Variable(1), 1);
  // A value other than 0 tells replacing from appending: the digit 4 must give 4, not 74.
  ASSERT_TRUE(game.tables.SetVariableValue(2, 7).has_value());
  Tap(410, 130);  // the middle of the second item's box
  EXPECT_EQ(panel->EditingEntityID(), 2);
  typing.Next = U"4";
  Tick();
  Frame();
  EXPECT_EQ(Variable(2), 4) << "the first digit replaces the value";
  typing.Next = U"2";
  Tick();
  Frame();
  EXPECT_EQ(Variable(2), 42);
  const ui2::Draw* entry = canvas.FindText("42");
  ASSERT_NE(entry, nullptr);
  // x is 360 plus the inset of 45; y is the row's top 100, plus 10 to the box and 10 to the text.
  EXPECT_EQ((std::pair{entry->X, entry->Y}), (std::pair<int64_t, int64_t>{405, 120}));
  typing.Next = U"-";
  Tick();
  Frame();
  EXPECT_EQ(Variable(2), 42) << "\"-\" alone keeps the value";
  // The x is skipped and the 5 joins the "-" typed before it.
  typing.Next = U"x5";
  Tick();
  Frame();
  EXPECT_EQ(Variable(2), -5);
  ASSERT_TRUE(game.tables.SetVariableValue(2, 100).has_value());
  Tick();
  Frame();
  EXPECT_EQ(Variable(2), -5) << "written every tick while edited";
  // A point outside the boxes, so the press does nothing but end the editing.
  PressAt(10, 500);
  Frame();
  EXPECT_EQ(panel->EditingEntityID(), std::nullopt) << "a new press ends the editing";
  Release();
  Frame();
  ASSERT_TRUE(game.tables.SetVariableValue(2, 100).has_value());
  Tick();
  Frame();
  EXPECT_EQ(Variable(2), 100);
}

TEST_F(DebugPanelTest, AnUnknownTypeStopsTheProgram) {
  // Constructing with an unknown type succeeds; the first Update is what stops.
  DebugPanel panel(Env{input, sounds, images, typing}, game, "item");
  EXPECT_EQ(base::PanicMessage([&] { (void)panel.Update(); }), "Update: invalid entityType item");
}

class RecordedWidgets final : public PortraitWidgets {
 public:
  // One record for each widget asked for, in order, which lets the test find them by index and
  // call the switch callbacks itself.
  struct Made {
    std::string What;
    int64_t X, Y;
    bool On;
    std::function<void(bool)> OnToggled;
  };
  class Stub final : public Widget {
   public:
    void Update(int64_t) override {}
    void Draw(ui2::Canvas&) override {}
  };
  std::unique_ptr<Widget> NewLabel(int64_t x, int64_t y, std::string text) override {
    made.push_back({"label " + text, x, y, false, nullptr});
    return std::make_unique<Stub>();
  }
  std::unique_ptr<Widget> NewSwitchButton(int64_t x, int64_t y, bool on, std::function<void(bool)> f) override {
    made.push_back({"switch", x, y, on, std::move(f)});
    return std::make_unique<Stub>();
  }
  std::vector<Made> made;
};

TEST(DevConfigPanel, TwoSwitchesBoundToTheHiddenFlags) {
  ScriptedGame game;
  RecordedWidgets widgets;
  DevConfigPanel panel(widgets, game);
  panel.Update(480, 720);
  // The second call must not create the widgets again; the count of 4 below shows that.
  panel.Update(480, 720);
  ASSERT_EQ(widgets.made.size(), 4u) << "laid out once";
  // baseX (160 - 120) / 2 = 20, baseY (720 - 640) / 6 = 13.
  EXPECT_EQ(widgets.made[0].What, "label Marker idden");
  // From the base (20, 13) the label is 32 down, and its switch 72 across and 30 down. The second
  // pair sits 24 lower.
  EXPECT_EQ((std::pair{widgets.made[0].X, widgets.made[0].Y}), (std::pair<int64_t, int64_t>{20, 45}));
  EXPECT_EQ((std::tuple{widgets.made[1].X, widgets.made[1].Y, widgets.made[1].On}),
            (std::tuple<int64_t, int64_t, bool>{92, 43, false}));
  EXPECT_EQ(widgets.made[2].What, "label Window Hidden");
  EXPECT_EQ((std::pair{widgets.made[2].X, widgets.made[2].Y}), (std::pair<int64_t, int64_t>{20, 69}));
  EXPECT_EQ((std::tuple{widgets.made[3].X, widgets.made[3].Y, widgets.made[3].On}),
            (std::tuple<int64_t, int64_t, bool>{92, 67, true}));
  // Each callback gets the opposite of its flag's starting state, so both flags must change, and
  // each through its own switch.
  widgets.made[1].OnToggled(true);
  widgets.made[3].OnToggled(false);
  EXPECT_TRUE(game.marker);
  EXPECT_FALSE(game.window);
}

}  // namespace
}  // namespace debug
