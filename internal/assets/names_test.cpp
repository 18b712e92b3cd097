/*
 * Pins down how asset paths are split and joined: an image path into name, size, loop flag and
 * attribute, a metadata path into its image's name, and two path parts into one. Strings go in and
 * values are compared, so the tests share no state and can run in any order.
 */
#include "internal/assets/names.h"

#include <gtest/gtest.h>

#include <string>

namespace assets {
namespace {

TEST(AnalyzeImageFileName, ReadsTheSizeSuffix) {
  struct Case {
    std::string path;
    // A case that gives just the path leaves the other members at their defaults, so a failed
    // match must hand back the whole path, extension included.
    ImageFileName want;
  };
  const Case cases[] = {
      {"images/characters/hero_32_48_loop.png", {"images/characters/hero", 32, 48, true, ""}},
      {"images/ui/icon_16_16@ja.png", {"images/ui/icon", 16, 16, false, "ja"}},
      {"images/fx/rain_64_64.png", {"images/fx/rain", 64, 64, false, ""}},
      {"a_b_1_2_loop@zh-Hant.webp", {"a_b", 1, 2, true, "zh-Hant"}},
      // The name is the longest prefix that leaves a valid suffix.
      {"x_1_2_3_4.png", {"x_1_2", 3, 4, false, ""}},
      {"x@y_1_2.png", {"x@y", 1, 2, false, ""}},
      {"dir.v2/x_1_2.png", {"dir.v2/x", 1, 2, false, ""}},
      {"_1_2_3.png", {"_1", 2, 3, false, ""}},
      {"x_007_0.png", {"x", 7, 0, false, ""}},
      // No suffix: the path itself.
      {"images/title.png", {"images/title.png"}},
      {"_1_2.png", {"_1_2.png"}},
      {"x_1_2", {"x_1_2"}},
      {"x_1_2.", {"x_1_2."}},
      {"x_1_2.p-g", {"x_1_2.p-g"}},
      {"x_1_2@.png", {"x_1_2@.png"}},
      {"x_1_2@a_b.png", {"x_1_2@a_b.png"}},
      {"x_1_2_loop_loop.png", {"x_1_2_loop_loop.png"}},
      {"x_1_a.png", {"x_1_a.png"}},
      {"x__2.png", {"x__2.png"}},
      {"x\ny_1_2.png", {"x\ny_1_2.png"}},
      {"x_1_2@ja@ko.png", {"x_1_2@ja@ko.png"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AnalyzeImageFileName(c.path), c.want) << c.path;
}

TEST(NormalizeImageName, DropsSuffixAndAttribute) {
  EXPECT_EQ(NormalizeImageName("rain_64_64@ja"), "rain");
  EXPECT_EQ(NormalizeImageName("hero_32_48_loop"), "hero");
  // The extension keeps the size from standing at the end, so the name comes back whole.
  EXPECT_EQ(NormalizeImageName("hero_32_48.png"), "hero_32_48.png");
  EXPECT_EQ(NormalizeImageName("title"), "title");
}

TEST(NamesOfAnyLength, AreMatchedWithoutRecursion) {
  // About a million characters: a matcher that recursed per character would run out of stack here.
  // With no digits there is no size, so Width stays 0.
  std::string underscores(1 << 20, '_');
  EXPECT_EQ(AnalyzeImageFileName(underscores + ".png").Width, 0);
  std::string longName = std::string(1 << 20, 'a') + "_1_2.png";
  EXPECT_EQ(AnalyzeImageFileName(longName).Height, 2);
}

TEST(MetadataImageName, TakesTheNameBetweenImagesAndTheSuffix) {
  EXPECT_EQ(MetadataImageName("images/tilesets/forest/forest_metadata.json"), "tilesets/forest/forest");
  EXPECT_EQ(MetadataImageName("images/tilesets/a/b_metadata.json"), "tilesets/a/b");
  EXPECT_EQ(MetadataImageName("audio/tilesets/x/y.json"), std::nullopt);
  // Nothing stands between the directory and the suffix, and an empty name counts as none.
  EXPECT_EQ(MetadataImageName("images/_metadata.json"), std::nullopt);
  EXPECT_EQ(MetadataImageName("images/tilesets/a/b.json"), std::nullopt);
}

TEST(JoinPath, DropsTrailingSlashes) {
  EXPECT_EQ(JoinPath("images", "a/b"), "images/a/b");
  EXPECT_EQ(JoinPath("alt//", "a"), "alt/a");
  // A directory of slashes alone trims to empty, which adds no slash, so the result stays
  // relative.
  EXPECT_EQ(JoinPath("///", "a"), "a");
  EXPECT_EQ(JoinPath("", "a"), "a");
}

}  // namespace
}  // namespace assets
