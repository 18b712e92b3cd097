// Images at the driver level: texture sides, uploads in order through the
// upload ring, read-back past the row pitch, and a release held back until
// the GPU is done with the texture.
#include <gtest/gtest.h>

#include <cstring>

#include "veskel/internal/graphicsdriver/directx/testing_windows.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::graphicsdriver::directx {
namespace {

// Each test runs inside one Begin and End pair of the driver the tests share: SetUp opens the
// frame and TearDown ends it without presenting. Only after End are the images made by New
// disposed.
class ImagesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(g_.Begin()); }
  void TearDown() override {
    EXPECT_TRUE(g_.End(false));
    for (graphicsdriver::Image* image : images_) image->Dispose();
  }
  // Records the image so that TearDown disposes it. A test that disposes an image by itself makes
  // it with g_.NewImage instead, as the last test does.
  Image& New(int w, int h) {
    auto i = g_.NewImage(w, h);
    if (!i) ADD_FAILURE() << i.error().Message();
    images_.push_back(*i);
    return static_cast<Image&>(**i);
  }
  // Gives w * h pixels row by row with no padding, one uint32_t each, so a test can compare them
  // with a plain vector.
  std::vector<uint32_t> Read(Image& image, int w, int h) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    auto r = image.ReadPixels(std::span<uint8_t>(reinterpret_cast<uint8_t*>(pixels.data()), pixels.size() * 4));
    EXPECT_TRUE(r) << r.error().Message();
    return pixels;
  }
  static std::span<const uint8_t> Bytes(const std::vector<uint32_t>& p) {
    return {reinterpret_cast<const uint8_t*>(p.data()), p.size() * 4};
  }

  Graphics& g_ = TestGraphics();
  std::vector<graphicsdriver::Image*> images_;
};

TEST_F(ImagesTest, TexturesArePowersOfTwoOfAtLeastSixteen) {
  struct Case {
    int w, h, tw, th;
  };
  // Each side is rounded by itself: 17 goes up to 32 and 300 to 512, 1 and 3 are raised to the
  // minimum of 16, and 16 and 64 stay as they are.
  for (const Case& c : {Case{1, 1, 16, 16}, Case{17, 300, 32, 512}, Case{16, 16, 16, 16}, Case{64, 3, 64, 16}}) {
    Image& image = New(c.w, c.h);
    const D3D12_RESOURCE_DESC desc = image.Resource()->GetDesc();
    EXPECT_EQ(desc.Width, static_cast<UINT64>(c.tw)) << c.w;
    EXPECT_EQ(desc.Height, static_cast<UINT>(c.th)) << c.h;
    EXPECT_EQ(image.TextureWidth(), c.tw);
    EXPECT_EQ(image.TextureHeight(), c.th);
  }
}

TEST_F(ImagesTest, UploadsLandInOrderAndReadsSkipTheRowPitch) {
  // 3 x 2 pixels in a 16-wide texture: a row pitch of 256 bytes for 12
  // bytes of pixels.
  Image& image = New(3, 2);
  const std::vector<uint32_t> all(6, 0x11223344);
  const std::vector<uint32_t> corner = {0xff0000ff, 0xff00ff00};
  // The second region overlaps the first: from (1, 1), two pixels wide, it covers indices 4 and 5
  // of the six. Were the order reversed, the fill would hide it.
  const ReplacePixelsArgs args[] = {{.Pixels = Bytes(all), .X = 0, .Y = 0, .Width = 3, .Height = 2},
                                    {.Pixels = Bytes(corner), .X = 1, .Y = 1, .Width = 2, .Height = 1}};
  ASSERT_TRUE(image.ReplacePixels(args));
  const std::vector<uint32_t> later = {0xffff0000};
  // A call of its own, which replaces index 0 only and so shows that later calls land over earlier
  // ones.
  const ReplacePixelsArgs third[] = {{.Pixels = Bytes(later), .X = 0, .Y = 0, .Width = 1, .Height = 1}};
  ASSERT_TRUE(image.ReplacePixels(third));
  EXPECT_EQ(Read(image, 3, 2),
            (std::vector<uint32_t>{0xffff0000, 0x11223344, 0x11223344, 0x11223344, 0xff0000ff, 0xff00ff00}));
}

TEST_F(ImagesTest, ADisposedSourceLivesUntilItsSlotIsRecycled) {
  Image& dst = New(16, 16);
  auto made = g_.NewImage(16, 16);
  ASSERT_TRUE(made);
  auto& src = static_cast<Image&>(**made);
  const std::vector<uint32_t> green(256, 0xff00ff00);
  const ReplacePixelsArgs fill[] = {{.Pixels = Bytes(green), .X = 0, .Y = 0, .Width = 16, .Height = 16}};
  ASSERT_TRUE(src.ReplacePixels(fill));
  // Four vertices of position, texture coordinate and colour. The 16 x 16 image fills its texture,
  // so coordinates 0 to 1 put one source texel on each target pixel.
  const float quad[] = {0, 0,  0, 0, 1, 1, 1, 1, 16, 0,  1, 0, 1, 1, 1, 1,
                        0, 16, 0, 1, 1, 1, 1, 1, 16, 16, 1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(g_.SetVertices(quad, QuadIndices));
  ASSERT_TRUE(g_.DrawTriangles(dst.ID(), {.Sources = {src.ID()}},
                               {.Mode = CompositeModeCopy, .DstRegion = {0, 0, 16, 16}, .SrcRegion = {0, 0, 1, 1}},
                               IdentityColorM(), 6, 0));
  // Compared as a difference, since the shared driver may already hold other disposals.
  const int pending = g_.PendingDisposals();
  ID3D12Resource* texture = src.Resource();
  // The test's own reference keeps the pointer valid past Dispose, and the count that Release
  // returns then tells whether another holder is left.
  texture->AddRef();
  src.Dispose();
  EXPECT_EQ(g_.image(src.ID()), nullptr);
  EXPECT_EQ(g_.PendingDisposals(), pending + 1);
  // The texture still has the driver's reference besides this one.
  EXPECT_GT(texture->Release(), 0u);
  // The draw recorded before the dispose runs with it.
  EXPECT_EQ(Read(dst, 16, 16), green);
}

}  // namespace
}  // namespace veskel::graphicsdriver::directx
