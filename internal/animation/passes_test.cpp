// The drawing passes, read back from the GPU: which animations and layers
// each pass draws, and in what order.
#include <gtest/gtest.h>

#include <functional>

#include "internal/animation/animations.h"
#include "internal/animation/asset_manager.h"
#include "internal/animation/testing/scripted_game.h"
#include "internal/assets/testing/png_writer.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace veskel {
// The channels are bytes, which a stream would print as characters, hence the conversion to int.
void PrintTo(const RGBA& c, std::ostream* os) {
  *os << "(" << int{c.R} << ", " << int{c.G} << ", " << int{c.B} << ", " << int{c.A} << ")";
}
}  // namespace veskel

namespace animation {
namespace {

const auto* const passesEnvironment = veskel::glframe::AddEnvironment();

// None is the value of a pixel that no pass has drawn on, as a new image starts transparent.
constexpr veskel::RGBA Red{255, 0, 0, 255}, Blue{0, 0, 255, 255}, None{0, 0, 0, 0};

// A 2 x 2 cell of the image from frame 0 to 20 in a layer of the priority.
std::string Cell(const std::string& image, int64_t priority, const std::string& name = "t") {
  return Layer(ImageTimeline(name, image, 20), priority);
}

// Runs the manager against a scripted game and reads the result from small images. A test sets
// documents, plays them, updates the manager and then draws, because it is the update that moves
// the animations to their places and times and the draw that lays them out.
class PassesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The emitter: a red cell, and a timeline that emits "spark", a blue
    // one, on every frame it enters.
    Files({{"red1", Document(Cell("red", 1))},
           {"spark", Document(Cell("blue", 0))},
           {"emitter", Document(Layer(ImageTimeline("r", "red", 30) + "," + R"({"name": "s",
               "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 30, "value": 255, "tween": "fix"}],
               "source": [{"frameNo": 0, "type": "Animation", "id": "spark", "emitter": true, "speed": 100},
                          {"frameNo": 30, "wait": true}]})"))}});
    animations_.Update(game_);
  }
  // Made anew for each call, since every set of documents goes to the store together with its
  // images.
  static assets::Archive Images() {
    assets::Archive images;
    images["images/animations/red.png"] = assets::SolidPNG(2, 2, Red);
    images["images/animations/blue.png"] = assets::SolidPNG(2, 2, Blue);
    return images;
  }
  void Files(std::map<std::string, std::string> documents) { files_.Set(documents, Images()); }
  // Plays with event 3 as the caller, no target and speed 1. A character origin without an id of
  // its own therefore stands for character 3.
  base::Result<int64_t> Play(int64_t id, const std::string& name, const AnimationPosition& origin,
                             const std::string& priority = "top", const std::string& playType = "loop") {
    return animations_.PlayAnimation(game_, 3, id, name, origin, Position("none", 0, 0), priority, playType, 1);
  }

  // The order of declaration matters: the manager of animations refers to the assets and the game,
  // and the assets to the files, so each is built after what it uses and destroyed before it.
  TestStore files_;
  AssetManager assets_{files_.store()};
  ScriptedGame game_;
  Animations animations_{assets_, game_, game_.effects};
  veskel::glframe::Frame frame_;
  std::shared_ptr<veskel::Image> dst_ = veskel::NewImage(8, 8);
};

TEST_F(PassesTest, SpritesOfOnePassInterleaveByPriorityThenListOrder) {
  Files(
      {{"red1", Document(Cell("red", 1))}, {"blue1", Document(Cell("blue", 1))}, {"blue2", Document(Cell("blue", 2))}});
  // Blue is played before red but has the higher layer priority, so drawing in list order alone
  // would leave red on top at (1, 1).
  Play(1, "blue2", Position("map", 1, 1));
  Play(2, "red1", Position("map", 1, 1));
  // The cells at (4, 4) cover 3 to 4 on both axes and those at (1, 1) cover 0 to 1, so the two
  // pairs do not touch and (6, 6) lies outside both.
  Play(3, "blue1", Position("map", 4, 4));
  Play(4, "red1", Position("map", 4, 4));
  animations_.Update(game_);
  animations_.DrawAnimations(*dst_, "top", 0, 0);
  EXPECT_EQ(dst_->At(1, 1), Blue) << "priority 0.02 of the first above 0.01 of the second";
  EXPECT_EQ(dst_->At(4, 4), Red) << "equal priorities in list order";
  EXPECT_EQ(dst_->At(6, 6), None);
}

// A oneshot whose last tick entered its last frames is laid out by the next
// draw for their events, and shows nothing there.
TEST_F(PassesTest, AOneshotEndedInATickHandsOverItsLastFrameAtTheNextDrawAndIsNotDrawn) {
  Files({{"last", Document(Cell("red", 1), R"({"frameNo": 20, "name": "keyvalue", "args": {"key": "end", "value": 1}})")}});
  // At speed 5 a tick moves the time by 2.45 frames: eight ticks reach 19.6, just short of the
  // event at frame 20, and the ninth reaches 22.05, past the end.
  animations_.PlayAnimation(game_, 3, 1, "last", Position("map", 1, 1), Position("none", 0, 0), "top", "oneshot", 5);
  for (int tick = 0; tick < 8; ++tick) {  // to 19.6
    animations_.Update(game_);
    animations_.DrawAnimations(*dst_, "top", 0, 0);
  }
  EXPECT_EQ(dst_->At(1, 1), Red);
  EXPECT_TRUE(game_.eventValues.empty());
  animations_.Update(game_);  // 22.05: frame 20 entered, and the animation done
  // The update alone ends the animation, but its event waits for the next pass that selects it,
  // here the "top" pass below.
  EXPECT_FALSE(animations_.IsPlaying(1));
  // A new image, because dst_ still holds the red of the earlier ticks.
  auto last = veskel::NewImage(8, 8);
  animations_.DrawAnimations(*last, "top", 0, 0);
  EXPECT_EQ(last->At(1, 1), None);
  EXPECT_EQ(game_.eventValues, (std::vector<ScriptedGame::EventValue>{{1, "end", 1}}));
  // One more update and draw must not hand the event over a second time.
  animations_.Update(game_);
  animations_.DrawAnimations(*last, "top", 0, 0);
  EXPECT_EQ(game_.eventValues.size(), 1u);
}

TEST_F(PassesTest, EachPassDrawsItsOwnAnimationsAtItsOffset) {
  Files({{"red1", Document(Cell("red", 1))}, {"hidden", Document(Cell("red", -1))}});
  // A cell is centred on its node: the 2 x 2 cells of animations at (x, y)
  // cover x - 1 to x and y - 1 to y.
  game_.pictures[7] = {6, 1};
  // Character 3 at (1, 5) puts its cell's corner at (0, 4), and picture 7 at (6, 1) puts its
  // corner at (5, 0).
  game_.characters[3] = {1, 5};
  Play(1, "red1", Position("map", 1, 1), "bottom");
  Play(2, "red1", Position("map", 3, 1), "overlay");
  Play(3, "red1", Position("character", 0, 0), "origin");  // the calling event, 3
  Play(4, "red1", Position("picture", 0, 0, 7), "origin");
  Play(5, "red1", Position("map", 7, 7), "origin");  // an origin that is drawn with nothing
  // Selected by the "bottom" pass, but its layer priority of -1 lies below the pass's range, which
  // starts at 0, so nothing may show at (6, 0).
  Play(6, "hidden", Position("map", 7, 1), "bottom");
  animations_.Update(game_);
  struct Case {
    const char* what;
    std::function<void(veskel::Image&)> draw;
    std::vector<std::pair<int, int>> red;  // the top-left corners of the red cells
  };
  // The case of picture 3 checks that the passes compare the kind of origin as well as its id: an
  // animation with origin id 3 exists, but it belongs to a character.
  const Case cases[] = {
      {"bottom", [&](veskel::Image& d) { animations_.DrawAnimations(d, "bottom", 0, 0); }, {{0, 0}}},
      {"bottom moved", [&](veskel::Image& d) { animations_.DrawAnimations(d, "bottom", 1, 2); }, {{1, 2}}},
      {"overlay", [&](veskel::Image& d) { animations_.DrawAnimations(d, "overlay", 0, 0); }, {{2, 0}}},
      {"top", [&](veskel::Image& d) { animations_.DrawAnimations(d, "top", 0, 0); }, {}},
      {"character 3", [&](veskel::Image& d) { animations_.DrawCharacterOriginAnimations(d, 3, 0, 0); }, {{0, 4}}},
      {"character 4", [&](veskel::Image& d) { animations_.DrawCharacterOriginAnimations(d, 4, 0, 0); }, {}},
      {"picture 7", [&](veskel::Image& d) { animations_.DrawPictureOriginAnimations(d, 7, 0, 0); }, {{5, 0}}},
      {"picture 3", [&](veskel::Image& d) { animations_.DrawPictureOriginAnimations(d, 3, 0, 0); }, {}},
  };
  for (const Case& c : cases) {
    auto dst = veskel::NewImage(8, 8);
    c.draw(*dst);
    // Goes over the whole image, so a sprite drawn by the wrong pass or at the wrong place fails
    // too, not just a missing one.
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        bool red = false;
        for (auto [cx, cy] : c.red) red = red || (x >= cx && x < cx + 2 && y >= cy && y < cy + 2);
        EXPECT_EQ(dst->At(x, y), red ? Red : None) << c.what << " at " << x << ", " << y;
      }
    }
  }
}

TEST_F(PassesTest, ABackgroundGroundAnimationsHighLayersAreDrawnWithTheForeground) {
  // The priorities 5 and 1500 lie on either side of TopLayerPriority, where the ground passes
  // split a background animation's layers.
  Files({{"ground", Document(Cell("red", 5) + "," + Cell("blue", 1500))}, {"front", Document(Cell("blue", 0))}});
  const int64_t ground = animations_.PlayGroundAnimation("ground", "background");  // cells at (-1, -1) to (0, 0)
  animations_.Update(game_);
  animations_.DrawGroundAnimations(*dst_, "background", 0, 0);
  // Both cells cover this pixel and blue has the higher priority, so red here means that the
  // background pass left the blue layer out.
  EXPECT_EQ(dst_->At(0, 0), Red);
  auto foreground = veskel::NewImage(8, 8);
  animations_.DrawGroundAnimations(*foreground, "foreground", 0, 0);
  EXPECT_EQ(foreground->At(0, 0), Blue);

  // Taken away so that its blue layer cannot be mistaken for the blue of "front" in the foreground
  // pass.
  animations_.Remove(ground);
  animations_.PlayGroundAnimation("front", "foreground");
  animations_.Update(game_);
  auto again = veskel::NewImage(8, 8);
  // The offset of 6 moves the cell from rows -1 to 0 down to rows 5 to 6, hence the reads at (0,
  // 6).
  animations_.DrawGroundAnimations(*again, "background", 0, 6);
  EXPECT_EQ(again->At(0, 6), None) << "the foreground animation is not in the background pass";
  animations_.DrawGroundAnimations(*again, "foreground", 0, 6);
  EXPECT_EQ(again->At(0, 6), Blue);
  auto top = veskel::NewImage(8, 8);
  // DrawAnimations turns down both ground origins before it compares the priority.
  animations_.DrawAnimations(*top, "bottom", 0, 0);
  EXPECT_EQ(top->At(0, 0), None) << "ground animations are drawn by the ground passes only";
}

TEST_F(PassesTest, AFrozenAnimationKeepsShowingItsLastFrame) {
  Files({{"red1", Document(Cell("red", 1))}});
  Play(1, "red1", Position("map", 0, 0), "top", "freeze");
  // Enough ticks to run past the last frame at 20, which the assertion below makes sure of. A
  // frozen animation no longer counts as playing, yet it stays in the list the passes draw.
  for (int i = 0; i < 200; ++i) animations_.Update(game_);
  ASSERT_FALSE(animations_.IsPlaying(1));
  animations_.DrawAnimations(*dst_, "top", 0, 0);
  EXPECT_EQ(dst_->At(0, 0), Red);
}

TEST_F(PassesTest, AnimationsEmittedDuringAPassAreDrawnByTheLaterPasses) {
  // The layout in the draw emits the child, not the update. It takes over the emitter's place and
  // its "top" priority through the tag, so a later "top" pass selects it.
  Play(1, "emitter", Position("map", 0, 0));
  animations_.Update(game_);
  animations_.DrawAnimations(*dst_, "top", 0, 0);
  EXPECT_EQ(dst_->At(0, 0), Red) << "the emitter alone";
  auto later = veskel::NewImage(8, 8);
  // No update comes between the two draws: the child was appended to the list during the first
  // pass, which had fixed its count beforehand, and the second pass counts it in.
  animations_.DrawAnimations(*later, "top", 0, 0);
  EXPECT_EQ(later->At(0, 0), Blue) << "its child, of the same priority, after it";
}

}  // namespace
}  // namespace animation
