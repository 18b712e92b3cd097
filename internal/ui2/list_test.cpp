// The focus list's keys, its focus bar and the selector's values, arrows
// and layout.
#include "internal/ui2/list.h"

#include <gtest/gtest.h>

#include "internal/ui2/selector.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

// Initialised with the program's globals, so the environment is added before the tests run.
const auto* const listGlEnvironment = veskel::glframe::AddEnvironment();

// Counts the calls it gets and answers HandleInput with takes, so a test sees which items were
// reached and can let one claim the input.
class FakeItem final : public ListItem {
 public:
  FakeItem(int64_t x, int64_t y, int64_t width) : x_(x), y_(y), width_(width) {}
  void Draw(Canvas&) override { draws++; }
  bool HandleInput(int64_t, int64_t, int64_t) override {
    inputs++;
    return takes;
  }
  void Update() override { updates++; }
  int64_t Width() const override { return width_; }
  int64_t X() const override { return x_; }
  int64_t Y() const override { return y_; }

  int draws = 0, inputs = 0, updates = 0;
  bool takes = false;

 private:
  int64_t x_, y_, width_;
};

class ListTest : public WidgetTest {
 protected:
  FakeItem a{240, 100, 480}, b{240, 164, 480}, c{240, 228, 480};
};

TEST_F(ListTest, ThePointerDropsTheFocusAndADirectionBringsItBack) {
  PressAt(10, 10);
  Release();
  // The click before the constructor makes the pointer the last input, so the default 1 is
  // remembered but not focused.
  List list(env, {&a, &b, &c}, 1);
  EXPECT_EQ(list.Index(), -1) << "made right after a click";
  EXPECT_EQ(list.SelectedItem(), nullptr);
  RecordingCanvas canvas(960, 540);
  list.Draw(canvas);
  EXPECT_TRUE(canvas.Draws().empty()) << "no bar";
  EXPECT_EQ(a.draws, 1);

  // "Left" does not step through the list, so index 1 shows that the default was restored.
  Hold(input::KeyArrowLeft);
  Tick();
  EXPECT_TRUE(list.HandleInput(0, 0, 960));
  EXPECT_EQ(list.Index(), 1);
  EXPECT_EQ(list.SelectedItem(), &b);
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cursor"});
  EXPECT_EQ(a.inputs + b.inputs + c.inputs, 0) << "the key is not passed on";

  Let(input::KeyArrowLeft);
  PressAt(500, 500);
  EXPECT_FALSE(list.HandleInput(0, 0, 960));
  EXPECT_EQ(list.Index(), -1);
  EXPECT_EQ(a.inputs, 1) << "the pointer reaches the items";
}

TEST_F(ListTest, HoldingADirectionRepeatsFromTheThirtiethFrameWithoutWrapping) {
  List list(env, {&a, &b, &c}, 0);
  ASSERT_EQ(list.Index(), 0) << "nothing used yet in a landscape screen counts as keys";
  devices.Hold(input::KeyArrowDown);
  std::vector<int64_t> moves;  // the held frames in which the focus moved
  for (int64_t frame = 0; frame < 40;) {
    Tick();
    // Ticks before the key is reported as pressed are not counted, so frame 1 is the first held
    // one.
    if (!input.KeyPressed(input::KeyTypeDown)) continue;
    frame++;
    const int64_t before = list.Index();
    list.HandleInput(0, 0, 960);
    if (list.Index() != before) moves.push_back(frame);
  }
  // From 0 the two moves lead to 1 and 2; index 2 is the last of three, so the repeat at frame 36
  // has nowhere to go.
  EXPECT_EQ(moves, (std::vector<int64_t>{1, 30}));
  EXPECT_EQ(list.Index(), 2);
  EXPECT_EQ(sounds.Played.size(), 2u) << "nothing at the 36th frame, at the end";
  devices.Release(input::KeyArrowDown);
  Tick();

  devices.Hold(input::KeyArrowUp);
  devices.Hold(input::KeyArrowLeft);
  for (int i = 0; i < 3; i++) Tick();
  ASSERT_TRUE(input.KeyPressed(input::KeyTypeUp));
  // The items were already offered input on the held frames that moved nothing, so the counter is
  // compared with its value here and not with zero.
  const int before = a.inputs;
  list.HandleInput(0, 0, 960);
  EXPECT_EQ(list.Index(), 2) << "up with left held moves nothing";
  EXPECT_EQ(a.inputs, before + 1) << "the items get the input";
  a.takes = true;
  b.inputs = 0;
  EXPECT_TRUE(list.HandleInput(0, 0, 960));
  EXPECT_EQ(b.inputs, 0) << "the first item that takes it ends the offer";
}

TEST_F(ListTest, TheBarCoversTheItemAndSixtyFourPixelsEachSide) {
  List list(env, {&a, &b}, 0);
  list.Update();
  EXPECT_EQ(a.updates + b.updates, 2);
  RecordingCanvas canvas(960, 540);
  list.Draw(canvas);
  ASSERT_EQ(canvas.Draws().size(), 3u);
  const Draw& left = canvas.Draws()[0];
  const Draw& centre = canvas.Draws()[1];
  const Draw& right = canvas.Draws()[2];
  EXPECT_EQ(left.Cell, (veskel::Rectangle{1, 1, 121, 2}));
  EXPECT_EQ(centre.Cell, (veskel::Rectangle{121, 1, 122, 2}));
  EXPECT_EQ(right.Cell, (veskel::Rectangle{122, 1, 241, 2}));
  // The third and sixth elements are the translation: 240 - 64 = 176 and 100 - 8 = 92.
  EXPECT_EQ(Elements(left.GeoM), (std::array<double, 6>{1, 0, 176, 0, 48, 92}));
  EXPECT_EQ(Elements(centre.GeoM), (std::array<double, 6>{369, 0, 296, 0, 48, 92}));
  // The right piece starts at 240 + 480 - 119 + 64 = 665, exactly where the centre ends: 296 +
  // 369.
  EXPECT_EQ(Elements(right.GeoM), (std::array<double, 6>{1, 0, 665, 0, 48, 92}));
  // The far corner: 665 + 119 = 784 is 64 past the item's right edge at 720, and 92 + 48 = 140.
  EXPECT_EQ(right.GeoM.Apply(119, 1), (std::pair<double, double>{784, 140}));
  EXPECT_EQ(a.draws, 1) << "the items over the bar";

  // The strip's values: rising to 96, then falling.
  const veskel::Image& strip = *left.Source;
  EXPECT_EQ(strip.Size(), (std::pair<int64_t, int64_t>{241, 3}));
  const std::pair<int64_t, uint8_t> columns[] = {{0, 0}, {1, 0}, {60, 48}, {119, 95}, {120, 96}, {121, 96},
                                                 {122, 95}, {180, 48}, {240, 0}};
  for (auto [column, value] : columns) {
    EXPECT_EQ(strip.At(column, 1), (veskel::RGBA{value, value, value, value})) << "column " << column;
  }

  SetLanguage("ar");
  // Drops the first drawing, so that index 0 is the left piece of the mirrored one.
  canvas.Forget();
  list.Draw(canvas);
  EXPECT_EQ(canvas.Draws()[0].GeoM.Apply(0, 0).first, 960 - 176) << "the bar follows the mirrored item";
}

// With no items the default is -1, which keeps a direction key from setting a focus and from
// playing the sound.
TEST_F(ListTest, AnEmptyListOrABadDefaultNeverReachesAMissingItem) {
  List empty(env, {}, 0);
  EXPECT_EQ(empty.Index(), -1);
  Hold(input::KeyArrowDown);
  Tick();
  EXPECT_FALSE(empty.HandleInput(0, 0, 960));
  EXPECT_EQ(empty.SelectedItem(), nullptr);
  RecordingCanvas canvas(960, 540);
  empty.Draw(canvas);
  EXPECT_TRUE(canvas.Draws().empty());
  EXPECT_TRUE(sounds.Played.empty());

  // 7 is clamped to 1, the last of two items, and -3 further down to 0.
  List beyond(env, {&a, &b}, 7);
  EXPECT_EQ(beyond.SelectedItem(), &b) << "the nearest item";
  List below(env, {&a, &b}, -3);
  EXPECT_EQ(below.SelectedItem(), &a);
}

class SelectorTest : public WidgetTest {
 protected:
  std::unique_ptr<Selector> s;
  int changes = 0;
  void SetUp() override {
    WidgetTest::SetUp();
    s = NewSelector(env);
    // Each tag is one more than its index, so a test cannot mistake one for the other.
    s->SetValues({{"One", {}, int64_t{1}}, {"Two", {}, int64_t{2}}, {"Three", {}, int64_t{3}}});
    // Attached after the values are set, so changes counts what a test does afterwards.
    s->SetOnIndexChanged([this](Selector&) { changes++; });
    s->SetTitleText("Title");
  }
  // The value label's text as drawn.
  std::string Shown() {
    RecordingCanvas canvas(960, 540);
    s->Draw(canvas);
    // The title is drawn first and the value second; with fewer than two texts the result is empty
    // instead of an access past the end.
    std::vector<Draw> texts = canvas.Of(Draw::KindText);
    return texts.size() < 2 ? "" : texts[1].Text;
  }
};

TEST_F(SelectorTest, SetIndexRefusesTheCurrentAndOutsideIndices) {
  EXPECT_EQ(s->Index(), 0);
  EXPECT_EQ(Shown(), "One");
  EXPECT_FALSE(s->SetIndex(0));
  // Valid indices are 0 to 2, so 3 and -1 lie just outside; a refusal returns false and does not
  // run the handler.
  EXPECT_FALSE(s->SetIndex(3));
  EXPECT_FALSE(s->SetIndex(-1));
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(s->SetIndex(1));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(std::get<int64_t>(s->SelectedValue()->Tag), 2);
  EXPECT_EQ(Shown(), "Two");
  // Renaming the selected value reaches the drawn label at once, yet it is no index change, so the
  // count stays at 1.
  s->SetValueString(1, "Deux");
  EXPECT_EQ(Shown(), "Deux");
  EXPECT_EQ(s->SelectedValue()->String, "Deux");
  EXPECT_EQ(changes, 1);
  // No expectation follows: a call for an index without a value only has to return.
  s->SetValueString(9, "nothing");

  auto bare = NewSelector(env);
  EXPECT_EQ(bare->SelectedValue(), nullptr);
  EXPECT_FALSE(bare->SetIndex(0));
}

TEST_F(SelectorTest, TheArrowsStepAndAreDisabledAtTheEnds) {
  s->SetX(240);
  s->SetY(110);
  s->Update();
  EXPECT_TRUE(s->ArrowLeft().Disabled());
  EXPECT_FALSE(s->ArrowRight().Disabled());
  EXPECT_EQ((std::pair{s->ArrowLeft().X(), s->ArrowLeft().Y()}), (std::pair<int64_t, int64_t>{480, 112}));
  EXPECT_EQ((std::pair{s->ArrowRight().X(), s->ArrowRight().Y()}), (std::pair<int64_t, int64_t>{705, 112}));
  EXPECT_EQ(s->Width(), 480);
  // At index 0 the left arrow is disabled, so even a forced press changes nothing.
  s->ForcePressDecrement();
  EXPECT_FALSE(s->HandleInput(0, 0, 960));
  EXPECT_EQ(changes, 0);

  s->ForcePressIncrement();
  EXPECT_TRUE(s->HandleInput(0, 0, 960));
  EXPECT_EQ(s->Index(), 1);
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cursor"});
  EXPECT_TRUE(s->ArrowLeft().Disabled()) << "not before the next update";
  s->Update();
  EXPECT_FALSE(s->ArrowLeft().Disabled());

  for (int i = 0; i < 4; i++) s->HandleInput(0, 0, 960);  // the force press's look runs out
  // The point lies 7 to the right of and 8 below the right arrow's corner at 705, 112.
  PressAt(712, 120);
  s->HandleInput(0, 0, 960);
  // The step comes with the release; the call before it only lets the arrow see the press.
  Release();
  EXPECT_TRUE(s->HandleInput(0, 0, 960)) << "a tap on the right arrow";
  EXPECT_EQ(s->Index(), 2);
  s->Update();
  EXPECT_TRUE(s->ArrowRight().Disabled());

  RecordingCanvas canvas(960, 540);
  s->SetTitleText("BGM");
  s->Draw(canvas);
  const std::vector<Draw> texts = canvas.Of(Draw::KindText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ((std::pair{texts[0].Text, texts[0].X}), (std::pair<std::string, int64_t>{"BGM", 240}));
  // 600 is midway between the left arrow's 480 and the selector's right edge, 240 + 480 = 720.
  EXPECT_EQ((std::pair{texts[1].Text, texts[1].X}), (std::pair<std::string, int64_t>{"Three", 600}));
  EXPECT_EQ(texts[1].TextOptions.TextAlign, "center");
  EXPECT_EQ(texts[1].TextOptions.Scale, 2);
}

TEST_F(SelectorTest, APressedArrowLosesItsBlue) {
  s->SetIndex(1);
  s->Update();
  s->ForcePressDecrement();
  RecordingCanvas canvas(960, 540);
  s->Draw(canvas);
  const std::vector<Draw> pictures = canvas.Of(Draw::KindImage);
  ASSERT_EQ(pictures.size(), 2u);
  const veskel::Image& pressed = *pictures[0].Source;
  // Addresses are compared: the pressed arrow is drawn from a picture of its own, while the other
  // one uses the built-in image itself.
  EXPECT_NE(&pressed, images.BuiltInImage("arrow_left").get());
  EXPECT_EQ(pressed.At(7, 14), (veskel::RGBA{255, 255, 0, 255}));
  EXPECT_EQ(pictures[1].Source, images.BuiltInImage("arrow_right").get());
}

}  // namespace
}  // namespace ui2
