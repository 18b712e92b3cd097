// The pictures' test fixture: an asset store with picture images over the
// real engine, the typed-text stand-in, live values, a recording animation
// drawer and a scripted speaker character.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/assets/assets.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/data/project.h"
#include "internal/data/texts.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/input/scripted_devices.h"
#include "internal/lang/lang.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/picture/picture.h"
#include "internal/picture/testing/typed_texts.h"
#include "internal/picture/tinted_copies.h"
#include "internal/shader/shader.h"
#include "internal/world/world.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace picture {

// The text id n.
inline data::UUID TextIDOf(int n) {
  data::UUID::Bytes bytes{};
  bytes[15] = static_cast<uint8_t>(n);
  return data::UUID(bytes);
}

// A shader that draws its source as it is.
inline constexpr std::string_view IdentityShaderSource = R"(package main

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	return imageSrc0At(texCoord)
}
)";

// The live values of the game, with a count of the reads of each variable.
// A variable id or index from Limit up is refused, as the game's tables
// refuse ids outside them; others absent from a map read 0 (the nil text id,
// the empty text). Passed where message-text values are asked for.
class LiveValues final : public world::Values, public world::InterpreterVariables {
 public:
  static constexpr int64_t Limit = 1000;

  base::Result<int64_t> VariableValue(int64_t index) override {
    if (index >= Limit) return base::Fail("live: variable %d", index);
    ++reads[index];
    return variables[index];
  }
  base::Result<data::UUID> ItemValueString(int64_t item) override { return items[item]; }
  base::Result<int64_t> ArgNumberVariableValue(int64_t, int64_t index) override { return Read(args, index); }
  base::Result<std::string> ArgStringVariableValue(int64_t, int64_t index) override { return Read(argStrings, index); }
  base::Result<data::UUID> ArgLocalizedStringVariableValue(int64_t, int64_t index) override {
    return Read(argTexts, index);
  }
  base::Result<int64_t> LocalNumberVariableValue(int64_t, int64_t index) override { return Read(locals, index); }

  operator messagesyntax::GameStateValues() { return {*this, *this}; }

  std::map<int64_t, int64_t> variables, args, locals, reads;
  std::map<int64_t, std::string> argStrings;
  std::map<int64_t, data::UUID> argTexts, items;

 private:
  template <class T>
  static base::Result<T> Read(std::map<int64_t, T>& values, int64_t index) {
    if (index >= Limit) return base::Fail("live: interpreter variable %d", index);
    return values[index];
  }
};

// Records the pictures whose origin animations were drawn, in order.
class RecordingDrawer final : public PictureAnimationDrawer {
 public:
  void DrawPictureOriginAnimations(veskel::Image&, int64_t pictureID) override { ids.push_back(pictureID); }
  std::vector<int64_t> ids;
};

// Logs "start <image>" and "stop".
class ScriptedCharacter final : public Character {
 public:
  base::Result<> StartAnimation(const data::CharacterAnim& animation) override {
    log.push_back("start " + animation.Image);
    return {};
  }
  void StopAnimation() override { log.push_back("stop"); }
  std::vector<std::string> log;
};

// Frame k of a strip of 8 x 8 frames: red, green, blue, then gray.
inline veskel::RGBA StripColour(int64_t x, int64_t) {
  switch (x / 8) {
    case 0:
      return {255, 0, 0, 255};
    case 1:
      return {0, 255, 0, 255};
    case 2:
      return {0, 0, 255, 255};
    default:
      return {128, 128, 128, 255};
  }
}
// Each of the nine 8 x 8 parts of a 24 x 24 image its own red.
inline veskel::RGBA NineParts(int64_t x, int64_t y) {
  return {static_cast<uint8_t>(20 * (y / 8 * 3 + x / 8) + 20), 10, 10, 255};
}

class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lang::Set(languagetag::Language::MustParse("en"));
    assets::Archive archive;
    archive["images/pictures/sign.png"] = assets::SolidPNG(9, 4, {200, 100, 50, 255});
    archive["images/pictures/strip_8_8.png"] = assets::EncodeTestPNG(24, 8, StripColour);
    archive["images/pictures/loop_8_8_loop.png"] = assets::EncodeTestPNG(24, 8, StripColour);
    archive["images/pictures/four_32_32.png"] = assets::SolidPNG(128, 32, {1, 2, 3, 255});
    archive["images/pictures/odd_8_8.png"] = assets::EncodeTestPNG(20, 8, StripColour);
    archive["images/pictures/wide_32_8_loop.png"] = assets::EncodeTestPNG(16, 8, StripColour);
    archive["images/pictures/flag.png"] = assets::SolidPNG(4, 4, {255, 0, 0, 255});
    archive["images/pictures/flag@ja.png"] = assets::SolidPNG(4, 4, {0, 0, 255, 255});
    archive["alt/pictures/flag.png"] = assets::SolidPNG(4, 4, {0, 255, 0, 255});
    archive["images/pictures/frame.png"] = assets::EncodeTestPNG(24, 24, NineParts);
    archive["images/pictures/gray.png"] = assets::SolidPNG(2, 2, {200, 100, 0, 255});
    for (auto& [path, bytes] : ExtraAssets()) archive[path] = std::move(bytes);
    ASSERT_TRUE(store_.Set(std::move(archive), {}));
  }

  // More files of a test's own.
  virtual assets::Archive ExtraAssets() { return {}; }

  // The project's texts: English, and Japanese where given.
  void SetTexts(const std::vector<std::tuple<int, std::string, std::string>>& texts) {
    easymsgpack::Writer writer;
    writer.WriteMapHeader(texts.size());
    for (const auto& [n, en, ja] : texts) {
      ASSERT_TRUE(TextIDOf(n).EncodeMsgpack(writer));
      writer.WriteMapHeader(1);
      writer.WriteString("data");
      writer.WriteMapHeader(ja.empty() ? 1 : 2);
      writer.WriteString("en");
      writer.WriteString(en);
      if (!ja.empty()) {
        writer.WriteString("ja");
        writer.WriteString(ja);
      }
    }
    game_.Texts = std::make_shared<data::Texts>();
    easymsgpack::Reader reader(writer.bytes());
    ASSERT_TRUE(game_.Texts->DecodeMsgpack(reader));
  }

  static Placement At(int64_t x, int64_t y) {
    Placement placement;
    placement.X = x;
    placement.Y = y;
    return placement;
  }
  static ImageOptions Image(std::string name, std::string priority = "top") {
    ImageOptions image;
    image.Name = std::move(name);
    image.Priority = std::move(priority);
    return image;
  }

  void Tick() { ASSERT_TRUE(pictures_.Update(values_, game_)); }

  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  input::ScriptedDevices devices_;
  input::State input_{&devices_};
  assets::Store store_{&input_};
  shader::Shaders shaders_{store_};
  testing::ScriptedTypedTexts texts_;
  TintedCopies tinted_;
  Pictures pictures_{{&store_, &shaders_, &texts_, &tinted_}};
  data::Game game_;
  LiveValues values_;
};

}  // namespace picture
