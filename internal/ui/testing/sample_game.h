// Test support: the sample game as the widgets meet it in play: its
// project (items, combinations, texts, credits) and its asset store with
// the interface art, an image source over that store, and a fixture that
// loads them.
//
//   class BarTest : public ui::SampleGameTest {
//     void SetUp() override { Load(UI_SAMPLE_GAME_DIR); }   // the build's folder
//   };
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "internal/assets/assets.h"
#include "internal/data/project.h"
#include "internal/ui/env.h"
#include "internal/ui/testing/stand_ins.h"
#include "internal/ui2/testing/stand_ins.h"

namespace ui {

struct SampleGame {
  // Reads project.msgpack and assets.msgpack of the folder; a failure stops
  // the test program. Localised lookups read `input`.
  SampleGame(const std::string& folder, input::State* input);
  data::Project Project;
  assets::Store Store;
};

// The store's images and the program's built-in ones, made in the test's
// frame.
class StoreImages final : public ui2::ImageSource, public LocalizedImages {
 public:
  explicit StoreImages(assets::Store& store) : store_(store) {}
  std::shared_ptr<veskel::Image> AssetImage(std::string_view path) override { return store_.GetImage(path); }
  std::shared_ptr<veskel::Image> BuiltInImage(std::string_view name) override { return builtIn_.BuiltInImage(name); }
  std::shared_ptr<veskel::Image> LocalizedImage(std::string_view key) override;

 private:
  assets::Store& store_;
  ui2::StandInImages builtIn_;
};

// A portrait fixture over the sample game, in English.
class SampleGameTest : public PortraitTest {
 protected:
  // Opens the test's frame and loads the game of the folder.
  void Load(const std::string& folder);

  std::unique_ptr<SampleGame> sample;
  std::unique_ptr<StoreImages> art;
  // The widgets' services with the game's art.
  std::unique_ptr<Env> gameEnv;
};

}  // namespace ui
