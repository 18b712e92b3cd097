// The store's archive, names, variants and metadata, without decoding.
#include "internal/assets/assets.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/testing.h"
#include "internal/input/scripted_devices.h"
#include "internal/lang/lang.h"

namespace assets {
namespace {

// Each file holds the same three bytes, which are no PNG, so these archives serve only lookups
// that do not decode.
Archive Files(std::initializer_list<std::string> paths) {
  Archive archive;
  for (const std::string& p : paths) archive[p] = Bytes{1, 2, 3};
  return archive;
}

class StoreTest : public testing::Test {
 protected:
  // The language is set through a free function and not through the store, so it outlives a test.
  // It is put back to English on both sides, or a test that ends in Japanese would change the
  // variants the next one finds.
  void SetUp() override { lang::Set(languagetag::Language::MustParse("en")); }
  void TearDown() override { lang::Set(languagetag::Language::MustParse("en")); }

  // Replaces the whole archive: after a second call only the new paths can be found.
  void Fill(std::initializer_list<std::string> paths) { ASSERT_TRUE(store_.Set(Files(paths), {})); }
  // The order matters: the held key belongs to the scripted devices, and state_ takes it in only
  // with the Update after the Tick.
  void UseKeyboard() {
    devices_.Hold(input::KeyZ);
    devices_.Tick();
    state_.Update(1, 1);
  }
  // The device name decides the pad's family: "Sony DualShock 4" makes the psgamepad files match.
  void UseGamepad(const std::string& name) {
    input::GamepadID pad = devices_.Connect(name);
    devices_.HoldButton(pad, input::StandardGamepadButtonCenterCenter);
    devices_.Tick();
    state_.Update(1, 1);
  }

  // Each member takes a pointer to the one above it, so this order builds the target first and
  // destroys it last.
  input::ScriptedDevices devices_;
  input::State state_{&devices_};
  Store store_{&state_};
};

TEST_F(StoreTest, SizeSuffixedFilesGiveShortKeys) {
  Fill({"images/characters/hero_32_48_loop.png", "images/ui/icon_16_16@ja.png", "images/fx/rain_64_64.png"});
  EXPECT_EQ(store_.Aliases().at("images/characters/hero"), "images/characters/hero_32_48_loop.png");
  EXPECT_EQ(store_.Aliases().at("images/ui/icon@ja"), "images/ui/icon_16_16@ja.png");
  // The file name gives 32 x 48, and "_loop" gives the loop type. Without "_loop", as in
  // rain_64_64, the type is ping-pong.
  EXPECT_EQ(store_.GetLocalizedSizeAndRepeatInfo("characters/hero"), (SizeAndRepeatInfo{32, 48, RepeatTypeLoop}));
  EXPECT_EQ(store_.GetLocalizedSizeAndRepeatInfo("fx/rain"), (SizeAndRepeatInfo{64, 64, RepeatTypePingPong}));
  EXPECT_EQ(store_.GetLocalizedSizeAndRepeatInfo("ui/icon"), std::nullopt) << "only the Japanese file has one";
  // The archive is not set again, so the language must be read at each lookup. "ja-JP" also has to
  // reach a file marked only "@ja".
  lang::Set(languagetag::Language::MustParse("ja-JP"));
  EXPECT_EQ(store_.GetLocalizedSizeAndRepeatInfo("ui/icon"), (SizeAndRepeatInfo{16, 16, RepeatTypePingPong}));
  EXPECT_EQ(store_.LocalizedImagePath("ui/icon"), "images/ui/icon_16_16@ja.png");
  // With no Japanese file for the hero, the plain one still serves.
  EXPECT_EQ(store_.LocalizedImagePath("characters/hero"), "images/characters/hero_32_48_loop.png");
}

TEST_F(StoreTest, TheLanguageVariantWinsOverThePlainFile) {
  Fill({"images/titles/title@ja.png", "images/titles/title.png"});
  lang::Set(languagetag::Language::MustParse("ja"));
  EXPECT_EQ(store_.LocalizedImagePath("titles/title"), "images/titles/title@ja.png");
  lang::Set(languagetag::Language::MustParse("fr"));
  EXPECT_EQ(store_.LocalizedImagePath("titles/title"), "images/titles/title.png");
}

TEST_F(StoreTest, ChineseTriesItsScriptThenItsBaseThenNone) {
  // "zh-TW" names a region and no script, so the lookup has to work out Hant by itself.
  lang::Set(languagetag::Language::MustParse("zh-TW"));
  Fill({"images/t@zh-Hant.png", "images/t@zh.png", "images/t.png"});
  EXPECT_EQ(store_.LocalizedImagePath("t"), "images/t@zh-Hant.png");
  // The Simplified file must not stand in for the Traditional one: the base "zh" comes next, and
  // without that the plain file.
  Fill({"images/t@zh-Hans.png", "images/t@zh.png", "images/t.png"});
  EXPECT_EQ(store_.LocalizedImagePath("t"), "images/t@zh.png");
  Fill({"images/t@zh-Hans.png", "images/t.png"});
  EXPECT_EQ(store_.LocalizedImagePath("t"), "images/t.png");
}

TEST_F(StoreTest, DeviceVariantsFollowTheLastKeyDevice) {
  const std::initializer_list<std::string> all = {
      "images/b@censored.png",  "images/b@keyboard.png",          "images/b@psgamepad_bottom_action.png",
      "images/b@gamepad_bottom_action.png", "images/b@psgamepad.png", "images/b@gamepad.png",
      "images/b@xbgamepad_right_action.png", "images/b@en.png",   "images/b.png"};
  Fill(all);
  EXPECT_EQ(store_.LocalizedImagePath("b"), "images/b@en.png") << "no key device yet";
  // The censored file goes before the English one, and clearing the flag brings the usual order
  // back without a new Set.
  store_.SetCensored(true);
  EXPECT_EQ(store_.LocalizedImagePath("b"), "images/b@censored.png");
  store_.SetCensored(false);
  UseKeyboard();
  EXPECT_EQ(store_.LocalizedImagePath("b"), "images/b@keyboard.png");
}

TEST_F(StoreTest, GamepadVariantsTryThePadsOwnFirst) {
  UseGamepad("Sony DualShock 4");
  // Best match first. Pass n leaves out the first n files, so pass 0 has all six and expects the
  // psgamepad bottom-action file, while pass 5 is left with images/b.png alone.
  const char* order[] = {"images/b@psgamepad_bottom_action.png", "images/b@gamepad_bottom_action.png",
                         "images/b@psgamepad.png", "images/b@gamepad.png", "images/b@en.png", "images/b.png"};
  for (size_t first = 0; first < std::size(order); first++) {
    Archive archive;
    for (size_t i = first; i < std::size(order); i++) archive[order[i]] = {1};
    // These three are present in every pass and must never win: another device, another pad
    // family, and the action that is not the current style.
    archive["images/b@keyboard.png"] = {1};
    archive["images/b@xbgamepad.png"] = {1};
    archive["images/b@psgamepad_right_action.png"] = {1};
    ASSERT_TRUE(store_.Set(std::move(archive), {}));
    EXPECT_EQ(store_.LocalizedImagePath("b"), order[first]);
  }
  // The archive is still that of the last pass, with the plain file and the three extras. The new
  // style makes the right-action file match, and it beats images/b.png.
  state_.SetGamepadStyle(input::GamepadStyleRightAction);
  EXPECT_EQ(store_.LocalizedImagePath("b"), "images/b@psgamepad_right_action.png");
}

TEST_F(StoreTest, TheAlternativeFolderComesFirst) {
  Fill({"alt/x.png", "images/x.png", "images/only.png", "images/p.png", "alt/p@en.png"});
  // The trailing slash must not be doubled: the path found is "alt/x.png".
  store_.SetAltImageDir("alt/");
  EXPECT_EQ(store_.LocalizedImagePath("x"), "alt/x.png");
  EXPECT_EQ(store_.LocalizedImagePath("only"), "images/only.png");
  // The language variants are tried inside the alternative folder too, ahead of the plain file in
  // images.
  EXPECT_EQ(store_.LocalizedImagePath("p"), "alt/p@en.png");
  EXPECT_TRUE(store_.ImageExists("only"));
  EXPECT_EQ(store_.LocalizedImagePath("none"), std::nullopt);
  EXPECT_EQ(store_.GetLocalizedImage("none").error().Message(), "assets: GetLocalizedImage() image not found: none")
      << "a saved game may name an image the game does not have";
  // GetImage takes a file name with its extension and treats a missing file as fatal, where
  // GetLocalizedImage returns an error. The message names the path in images, the last one tried.
  EXPECT_EQ(base::PanicMessage([&] { (void)store_.GetImage("none.png"); }), "assets: image not found: images/none.png");
}

TEST_F(StoreTest, ImageExistsLooksOnlyAtThePlainAndTheFullLanguageNames) {
  lang::Set(languagetag::Language::MustParse("zh-Hant"));
  Fill({"images/a_4_4.png", "images/b_4_4@zh-Hant.png", "images/c.png", "images/d@zh-Hant.png",
        "images/e@zh.png", "images/f@keyboard.png", "images/g@censored.png"});
  // Censoring and the keyboard are both active, so f and g are refused because ImageExists leaves
  // those variants out, not because they do not apply.
  store_.SetCensored(true);
  UseKeyboard();
  for (const char* key : {"a", "b", "c", "d"}) EXPECT_TRUE(store_.ImageExists(key)) << key;
  // e has only the base language, f and g only a device or censored variant, and h no file at all.
  for (const char* key : {"e", "f", "g", "h"}) EXPECT_FALSE(store_.ImageExists(key)) << key;
}

TEST_F(StoreTest, MetadataIsStoredUnderItsImageName) {
  data::AssetMetadata forest;
  forest.IsAutoTile = true;
  // The metadata key loses "images/" and "_metadata.json", which leaves "tilesets/forest/forest",
  // the name used for the lookup.
  ASSERT_TRUE(store_.Set(Files({"images/tilesets/forest/forest.png"}),
                         {{"images/tilesets/forest/forest_metadata.json", forest}}));
  EXPECT_TRUE(store_.GetMetadata("tilesets/forest/forest").IsAutoTile);
  EXPECT_EQ(base::PanicMessage([&] { (void)store_.GetMetadata("tilesets/x/x"); }),
            "assets: image metadata not found: tilesets/x/x");
}

TEST_F(StoreTest, AMisnamedMetadataFileFailsSetAndKeepsTheStore) {
  Fill({"images/kept.png"});
  // This path has neither the "images/" prefix nor the "_metadata.json" suffix. Set must find that
  // out before it replaces anything, so the old archive stays whole.
  base::Result<> r = store_.Set(Files({"images/new.png"}), {{"audio/tilesets/x/y.json", {}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "assets: invalid image metadata: audio/tilesets/x/y.json");
  EXPECT_TRUE(store_.Exists("images/kept.png"));
  EXPECT_FALSE(store_.Exists("images/new.png"));
}

TEST_F(StoreTest, ResourcesAreArchiveKeysOnly) {
  Fill({"audio/se/click.ogg"});
  EXPECT_EQ(store_.GetResource("audio/se/click.ogg"), (Bytes{1, 2, 3}));
  // Paths are compared as they are written: ".." is not resolved, even where the result would name
  // a file in the archive.
  EXPECT_FALSE(store_.Exists("audio/se/../se/click.ogg"));
  EXPECT_EQ(base::PanicMessage([&] { (void)store_.GetResource("../project.msgpack"); }),
            "assets: resource not found: ../project.msgpack");
}

}  // namespace
}  // namespace assets
