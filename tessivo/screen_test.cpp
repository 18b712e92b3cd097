// The sprite drawer against pixels read back from the GPU (OpenGL under the
// test display), and the options it picks.
#include "tessivo/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "veskel/glframe/glframe.h"

namespace tessivo {
namespace {

::testing::Environment* const environment = veskel::glframe::AddEnvironment();

class Images : public VeskelAssetInterface {
 public:
  std::map<std::string, std::shared_ptr<veskel::Image>, std::less<>> images;
  veskel::Image* GetImage(std::string_view id) override {
    auto it = images.find(id);
    return it != images.end() ? it->second.get() : nullptr;
  }
};

// An image of w x h opaque pixels of one colour.
std::shared_ptr<veskel::Image> Solid(int64_t w, int64_t h, veskel::RGBA c) {
  veskel::RGBAImage img(veskel::Rectangle{0, 0, w, h});
  for (size_t i = 0; i < img.Pix.size(); i += 4) {
    img.Pix[i] = c.R, img.Pix[i + 1] = c.G, img.Pix[i + 2] = c.B, img.Pix[i + 3] = c.A;
  }
  return veskel::NewImageFromImage(img);
}

veskel::RGBA64 Wide(veskel::RGBA c) {
  auto w = [](uint8_t v) { return static_cast<uint16_t>(v * 257); };
  return {w(c.R), w(c.G), w(c.B), w(c.A)};
}

// A root with one sprite node showing `cell` of image "img" with its
// top-left corner at (x, y).
struct Scene {
  Node root;
  Node* node = nullptr;

  Scene(Rect cell, double x, double y) {
    node = root.AddChild(std::make_unique<Node>());
    node->sprite = SpriteCell{"img", cell};
    node->position = {x + static_cast<double>(cell.w / 2), y + static_cast<double>(cell.h / 2)};
  }
  Sprite Laid() {
    root.UpdateTransformMatrix(true);
    root.UpdateAttributes(true);
    return node->ListedSprite();
  }
};

void ExpectNear(veskel::RGBA got, veskel::RGBA want, const std::string& where) {
  auto near = [](uint8_t a, uint8_t b) { return std::abs(int{a} - int{b}) <= 1; };
  EXPECT_TRUE(near(got.R, want.R) && near(got.G, want.G) && near(got.B, want.B) && near(got.A, want.A))
      << where << ": got (" << int{got.R} << ", " << int{got.G} << ", " << int{got.B} << ", " << int{got.A}
      << "), want (" << int{want.R} << ", " << int{want.G} << ", " << int{want.B} << ", " << int{want.A} << ")";
}

void ExpectDone(const base::Result<>& r) { ASSERT_TRUE(r) << r.error().Message(); }

// Each test body runs inside a frame; one more whole frame after it lets the
// test's deferred disposals run before the next test.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ExpectDone(veskel::glframe::BeginFrame()); }
  void TearDown() override {
    ExpectDone(veskel::glframe::EndFrame());
    ExpectDone(veskel::glframe::BeginFrame());
    ExpectDone(veskel::glframe::EndFrame());
  }
  // Ends the frame so far and begins the next, so what was drawn can be read.
  void NextFrame() {
    ExpectDone(veskel::glframe::EndFrame());
    ExpectDone(veskel::glframe::BeginFrame());
  }

  // Draws the sprite onto an 8 x 8 destination filled with `background` and
  // reads the destination back.
  std::shared_ptr<veskel::Image> Draw(const Sprite& sprite, veskel::RGBA background, double ox = 0, double oy = 0) {
    auto dst = veskel::NewImage(32, 32);
    dst->Fill(Wide(background));
    Screen().DrawTessivoSprite(*dst, images_, sprite, ox, oy);
    NextFrame();
    return dst;
  }
  Images images_;
};

constexpr veskel::RGBA kClear{0, 0, 0, 0};

TEST_F(ScreenTest, ColourShiftDarkensBelowZeroAndLiftsAboveIt) {
  images_.images["img"] = Solid(4, 4, {200, 100, 50, 255});
  Scene s({0, 0, 4, 4}, 2, 2);
  s.node->color = {-0.5, 0, 0.5};
  auto dst = Draw(s.Laid(), kClear);
  ExpectNear(dst->At(3, 3), {100, 100, 178, 255}, "inside");
  ExpectNear(dst->At(1, 1), kClear, "outside");
}

TEST_F(ScreenTest, BlendKindsComposeWithTheDestination) {
  struct Case {
    const char* blend;
    double alpha;
    veskel::RGBA cell, background, want;
  } cases[] = {
      // Half opacity halves a normal sprite's premultiplied colour.
      {"", 0.5, {200, 0, 0, 255}, {0, 0, 0, 0}, {100, 0, 0, 128}},
      // "add" adds the premultiplied colours.
      {"add", 1, {100, 20, 0, 255}, {50, 50, 50, 255}, {150, 70, 50, 255}},
      // "mul" at opacity 1 multiplies the destination by the cell.
      {"mul", 1, {128, 64, 255, 255}, {200, 200, 200, 255}, {100, 50, 200, 255}},
      // ... and at 0.25 lifts the cell's colours by 0.75 towards white first.
      {"mul", 0.25, {100, 50, 0, 255}, {200, 200, 200, 255}, {200, 189, 150, 255}},
  };
  for (const Case& c : cases) {
    images_.images["img"] = Solid(4, 4, c.cell);
    Scene s({0, 0, 4, 4}, 0, 0);
    s.node->blendType = c.blend;
    s.node->alpha = c.alpha;
    auto dst = Draw(s.Laid(), c.background);
    ExpectNear(dst->At(1, 1), c.want, std::string("blend \"") + c.blend + "\" at " + std::to_string(c.alpha));
  }
}

TEST_F(ScreenTest, NothingIsDrawnAtZeroOpacityOrWithoutAnImageId) {
  images_.images["img"] = Solid(4, 4, {255, 255, 255, 255});
  for (const char* blend : {"", "mul"}) {
    Scene s({0, 0, 4, 4}, 0, 0);
    s.node->blendType = blend;
    s.node->alpha = 0;
    ExpectNear(Draw(s.Laid(), {10, 20, 30, 255})->At(1, 1), {10, 20, 30, 255}, std::string("zero opacity ") + blend);
  }
  Scene empty({0, 0, 4, 4}, 0, 0);
  empty.node->sprite->srcPath = "";
  ExpectNear(Draw(empty.Laid(), {10, 20, 30, 255})->At(1, 1), {10, 20, 30, 255}, "no image id");
  Scene unknown({0, 0, 4, 4}, 0, 0);
  unknown.node->sprite->srcPath = "not-an-image";
  ExpectNear(Draw(unknown.Laid(), {10, 20, 30, 255})->At(1, 1), {10, 20, 30, 255}, "an image the host lacks");
  // A faint sprite still goes through: white at 0.5 % is the background's
  // colour plus the little it adds.
  Scene faint({0, 0, 4, 4}, 0, 0);
  faint.node->alpha = 0.2;
  ExpectNear(Draw(faint.Laid(), {0, 0, 0, 255})->At(1, 1), {51, 51, 51, 255}, "faint");
}

TEST_F(ScreenTest, CellsArePickedOutAndCutAtTheImageEdge) {
  // Left half red, right half blue.
  veskel::RGBAImage img(veskel::Rectangle{0, 0, 4, 4});
  for (int64_t y = 0; y < 4; ++y) {
    for (int64_t x = 0; x < 4; ++x) {
      uint8_t* p = &img.Pix[static_cast<size_t>(y * img.Stride + 4 * x)];
      p[0] = x < 2 ? 255 : 0, p[2] = x < 2 ? 0 : 255, p[3] = 255;
    }
  }
  images_.images["img"] = veskel::NewImageFromImage(img);
  // A cell from x 2 reaching 2 pixels past the right edge: only the two
  // blue columns are drawn, at the cell's own origin.
  Scene s({2, 0, 4, 4}, 4, 4);
  auto dst = Draw(s.Laid(), kClear);
  ExpectNear(dst->At(4, 4), {0, 0, 255, 255}, "first column of the cell");
  ExpectNear(dst->At(5, 7), {0, 0, 255, 255}, "second column of the cell");
  ExpectNear(dst->At(6, 4), kClear, "past the image's edge");
  ExpectNear(dst->At(3, 4), kClear, "left of the cell");
}

TEST_F(ScreenTest, OffsetMovesTheSpriteWhateverItsTransform) {
  images_.images["img"] = Solid(2, 2, {0, 255, 0, 255});
  Scene s({0, 0, 2, 2}, 0, 0);
  s.root.rotation = std::numbers::pi / 2;
  s.root.position = {4, 0};  // the quarter turn puts the cell at x 2..4, y 0..2
  auto dst = Draw(s.Laid(), kClear, 10, 20);
  ExpectNear(dst->At(13, 21), {0, 255, 0, 255}, "moved cell");
  ExpectNear(dst->At(3, 1), kClear, "where it would be without the offset");
}

// One drawer over several frames keeps the cells it cut: each cell still
// shows its own pixels, a new image under the same id and a disposed image
// are drawn as they are now, and an image the host let go is let go too.
TEST_F(ScreenTest, KeptCellsDrawWhatNewOnesWould) {
  // Left half red, right half blue.
  veskel::RGBAImage pixels(veskel::Rectangle{0, 0, 4, 2});
  for (int64_t y = 0; y < 2; ++y) {
    for (int64_t x = 0; x < 4; ++x) {
      uint8_t* p = &pixels.Pix[static_cast<size_t>(y * pixels.Stride + 4 * x)];
      p[0] = x < 2 ? 255 : 0, p[2] = x < 2 ? 0 : 255, p[3] = 255;
    }
  }
  images_.images["img"] = veskel::NewImageFromImage(pixels);
  Screen screen;
  auto draw = [&](Rect cell) {
    Scene s(cell, 0, 0);
    auto dst = veskel::NewImage(8, 8);
    screen.DrawTessivoSprite(*dst, images_, s.Laid(), 0, 0);
    NextFrame();
    return dst->At(0, 0);
  };
  const veskel::RGBA red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
  ExpectNear(draw({0, 0, 2, 2}), red, "left cell");
  ExpectNear(draw({2, 0, 2, 2}), blue, "right cell");
  ExpectNear(draw({0, 0, 2, 2}), red, "left cell again");
  images_.images["img"] = Solid(4, 2, green);
  ExpectNear(draw({0, 0, 2, 2}), green, "a new image under the same id");
  images_.images["img"]->Dispose();
  ExpectNear(draw({0, 0, 2, 2}), kClear, "a disposed image");

  images_.images["img"] = Solid(4, 2, green);
  ExpectNear(draw({0, 0, 2, 2}), green, "the image before it is let go");
  ExpectNear(draw({2, 0, 2, 2}), green, "its second cell");
  std::weak_ptr<veskel::Image> lost = images_.images["img"];
  images_.images["img"] = Solid(4, 2, red);
  Scene other({2, 0, 2, 2}, 0, 0);
  auto dst = veskel::NewImage(8, 8);
  for (uint64_t i = 0; i < Screen::SweepDraws; ++i) screen.DrawTessivoSprite(*dst, images_, other.Laid(), 0, 0);
  NextFrame();
  EXPECT_TRUE(lost.expired());
  ExpectNear(dst->At(0, 0), red, "the image after");
}

// A list drawn in one call gives the pixels of its sprites drawn one call
// each, in list order: overlapping cells of every blend, a sprite of zero
// opacity, one without an image id, one without a node and one of an image
// the host does not have among them, runs of one image id and of another,
// more sprites than the drawer fetches ahead or hands the engine at once.
TEST_F(ScreenTest, AListDrawsAsItsSpritesOneByOne) {
  images_.images["img"] = Solid(4, 4, {180, 90, 40, 200});
  images_.images["other"] = Solid(4, 4, {30, 200, 90, 255});
  // One text for each id, so that the drawer's "same id" is seen both by
  // the same text and by equal texts in different places.
  static const std::string other_a = "other", other_b = "other", missing = "missing";
  Node root;
  std::vector<Node*> nodes;
  const char* blends[] = {"", "add", "mul", "alpha"};
  // More sprites of one image than the drawer hands the engine at once.
  for (int i = 0; i < 150; ++i) {
    Node* n = root.AddChild(std::make_unique<Node>());
    n->sprite = SpriteCell{"img", {0, 0, 4, 4}};
    n->position = {2.0 + i % 6, 2.0 + i / 4 % 6};
    n->alpha = i == 5 ? 0 : 0.3 + 0.03 * (i % 24);
    n->color = {i % 3 == 0 ? -0.4 : 0, i % 4 == 1 ? 0.3 : 0, -0.1};
    n->blendType = blends[i % 4];
    n->rotation = i % 5 == 0 ? 0.3 : 0;
    if (i == 9) n->sprite->srcPath = "";
    if (i >= 16 && i < 19) n->sprite->srcPath = other_a;
    if (i == 19 || i == 22 || i == 148 || i == 149) n->sprite->srcPath = other_b;
    if (i == 20) n->sprite->srcPath = missing;
    nodes.push_back(n);
  }
  root.UpdateTransformMatrix(true);
  root.UpdateAttributes(true);
  std::vector<Sprite> sprites;
  for (size_t i = 0; i < nodes.size(); ++i) {
    sprites.push_back(nodes[i]->ListedSprite());
    if (i == 13) sprites.push_back(Sprite{});
  }
  auto one_by_one = veskel::NewImage(16, 16), listed = veskel::NewImage(16, 16);
  one_by_one->Fill(Wide({20, 40, 60, 255}));
  listed->Fill(Wide({20, 40, 60, 255}));
  Screen each, all;
  for (const Sprite& sp : sprites) each.DrawTessivoSprite(*one_by_one, images_, sp, 1, 0);
  all.DrawTessivoSprites(*listed, images_, sprites, 1, 0);
  NextFrame();
  int differing = 0;
  bool green = false;  // only the other image is much greener than red
  for (int64_t y = 0; y < 16; ++y) {
    for (int64_t x = 0; x < 16; ++x) {
      const veskel::RGBA a = one_by_one->At(x, y), b = listed->At(x, y);
      differing += a.R != b.R || a.G != b.G || a.B != b.B || a.A != b.A;
      green = green || b.G > b.R + 60;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(green) << "the other image drew";
  // The sprites did draw: the background is covered where they lie.
  const veskel::RGBA covered = listed->At(4, 4);
  EXPECT_FALSE(covered.R == 20 && covered.G == 40 && covered.B == 60);
}

// A list's draws hold the engine's frame lock between them, but not while
// the host is asked for an image: a host that waits there for another
// thread's draw gets it, where it would otherwise wait for itself.
TEST_F(ScreenTest, TheHostIsAskedForImagesOutsideTheDrawsHold) {
  class WaitingImages : public Images {
   public:
    std::shared_ptr<veskel::Image> scratch = veskel::NewImage(4, 4);
    int asked = 0;
    veskel::Image* GetImage(std::string_view id) override {
      ++asked;
      veskel::Image* image = Images::GetImage(id);
      std::thread other([&] { scratch->DrawImage(*image); });
      other.join();
      return image;
    }
  } host;
  host.images["img"] = Solid(4, 4, {180, 90, 40, 255});
  host.images["other"] = Solid(4, 4, {30, 200, 90, 255});
  Scene first({0, 0, 4, 4}, 0, 0), second({0, 0, 4, 4}, 4, 0);
  static const std::string other = "other";
  second.node->sprite->srcPath = other;
  const std::vector<Sprite> sprites = {first.Laid(), second.Laid()};
  auto dst = veskel::NewImage(8, 4);
  Screen().DrawTessivoSprites(*dst, host, sprites, 0, 0);
  NextFrame();
  EXPECT_EQ(host.asked, 2);
  ExpectNear(dst->At(1, 1), {180, 90, 40, 255}, "first");
  ExpectNear(dst->At(5, 1), {30, 200, 90, 255}, "second");
  ExpectNear(host.scratch->At(1, 1), {30, 200, 90, 255}, "the other thread's draw");
}

TEST(SpriteOptions, OnlyTheNodesOwnScaleAndRotationChooseTheFilter) {
  struct Case {
    Point scale;
    double rotation;
    veskel::Filter want;
  } cases[] = {
      {{1, 1}, 0, veskel::FilterNearest},
      {{1, 1.01}, 0, veskel::FilterLinear},
      {{1, 1}, 0.1, veskel::FilterLinear},
      {{std::numeric_limits<double>::quiet_NaN(), 1}, 0, veskel::FilterLinear},
  };
  for (const Case& c : cases) {
    Scene s({0, 0, 4, 4}, 0, 0);
    s.root.rotation = 1;  // the root's turn does not count
    s.root.scale = {2, 2};
    s.node->scale = c.scale;
    s.node->rotation = c.rotation;
    EXPECT_EQ(SpriteDrawOptions(s.Laid(), 0, 0).Filter, c.want) << c.scale.y << " " << c.rotation;
  }
}

// The colour matrix is the one the drawing rule builds step by step: the
// shift's scale, then its translation, then the opacity (a translation
// towards white for "mul", an alpha scale otherwise), element for element.
TEST(SpriteOptions, ColourMatrixIsTheShiftThenTheOpacity) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::array<double, 3> color;
    double alpha;
    const char* blend;
  } cases[] = {
      {{0, 0, 0}, 1, ""},          {{0, 0, 0}, 0.5, ""},         {{0, 0, 0}, 0.5, "add"},
      {{-0.0, 0, -0.0}, 0.5, ""},  {{-0.0, -0.0, -0.0}, 0.5, "mul"},
      {{0, 0, 0}, 0.25, "mul"},    {{0, 0, 0}, 1, "mul"},        {{-0.5, 0, 0.5}, 1, ""},
      {{-0.5, -0.25, 0}, 0.3, ""}, {{-0.5, -0.25, 0}, 0.3, "mul"}, {{0.2, -1, 0.7}, 0.6, "add"},
      {{0.2, 0.1, 0.7}, 0.6, "mul"}, {{1e-50, 0, 0}, 0.5, ""},    {{-1e-12, 0, 0}, 0.5, ""},
      {{-1e-12, 0, 0}, 1, "alpha"}, {{-kInf, 0, 0}, 0.5, ""},    {{0, 0, 0}, kNaN, ""},
      {{0, 0, 0}, kInf, ""},       {{0.5, 0, 0}, kInf, ""},      {{0, 0, 0}, 1e300, "mul"},
  };
  for (const Case& c : cases) {
    Scene s({0, 0, 4, 4}, 0, 0);
    s.node->color = c.color;
    s.node->alpha = c.alpha;
    s.node->blendType = c.blend;
    const veskel::ColorM got = SpriteDrawOptions(s.Laid(), 0, 0).ColorM;
    const auto& k = c.color;
    veskel::ColorM want;
    want.Scale(k[0] < 0 ? 1 + k[0] : 1, k[1] < 0 ? 1 + k[1] : 1, k[2] < 0 ? 1 + k[2] : 1, 1);
    want.Translate(k[0] > 0 ? k[0] : 0, k[1] > 0 ? k[1] : 0, k[2] > 0 ? k[2] : 0, 0);
    if (std::string_view(c.blend) == "mul") {
      want.Translate(1 - c.alpha, 1 - c.alpha, 1 - c.alpha, 0);
    } else {
      want.Scale(1, 1, 1, c.alpha);
    }
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 5; ++j) {
        const double g = got.Element(i, j), w = want.Element(i, j);
        EXPECT_TRUE(g == w || (std::isnan(g) && std::isnan(w)))
            << "colour (" << k[0] << ", " << k[1] << ", " << k[2] << ") alpha " << c.alpha << " blend \""
            << c.blend << "\" element (" << i << ", " << j << "): got " << g << ", want " << w;
      }
    }
  }
}

TEST(SpriteOptions, TransformIsTheNodesMatrixInColumnForm) {
  Scene s({0, 0, 32, 32}, 84, 34);
  s.node->scale = {2, 1};
  const veskel::GeoM g = SpriteDrawOptions(s.Laid(), 10, 20).GeoM;
  const Matrix m = s.node->WorldTransform();
  EXPECT_EQ(g.Element(0, 0), m.m[0][0]);
  EXPECT_EQ(g.Element(0, 1), m.m[1][0]);
  EXPECT_EQ(g.Element(0, 2), m.m[2][0] + 10);
  EXPECT_EQ(g.Element(1, 0), m.m[0][1]);
  EXPECT_EQ(g.Element(1, 1), m.m[1][1]);
  EXPECT_EQ(g.Element(1, 2), m.m[2][1] + 20);
  EXPECT_EQ(SpriteDrawOptions(s.Laid(), 0, 0).CompositeMode, veskel::CompositeModeSourceOver);
}

}  // namespace
}  // namespace tessivo
