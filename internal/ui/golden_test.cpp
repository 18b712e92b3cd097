// The widgets drawn for real with the sample game's art into an offscreen
// image over a stand-in for the map, read back and compared with the
// reference pictures in testdata/: the inventory bar with its items, the
// item preview over the bar, the game header, a page of the credits, the
// minigame popup and the portrait title view (also right to left). With
// PLAYER_WRITE_REFERENCES=1 the test writes the pictures instead, to be
// checked by eye.
#include <gtest/gtest.h>

#include <functional>

#include "internal/data/project.h"
#include "internal/ui/credits.h"
#include "internal/ui/game_header.h"
#include "internal/ui/inventory.h"
#include "internal/ui/item_preview_popup.h"
#include "internal/ui/minigame_popup.h"
#include "internal/ui/testing/sample_game.h"
#include "internal/ui/testing/stand_ins.h"
#include "internal/ui/title_view.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/testing/reference_picture.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui {
namespace {

const auto* const goldenGlEnvironment = veskel::glframe::AddEnvironment();

class GoldenQueries final : public TitleSceneQueries {
 public:
  bool HasTag(std::string_view) const override { return false; }
  bool IsNewsEnabled() const override { return true; }
  bool HasExtraBottomGrid() const override { return false; }
  int64_t OffscreenWidth() const override { return 480; }
  std::string TitleTextColor() const override { return "white"; }
  bool HasProgress() const override { return true; }
};

class GoldenTest : public SampleGameTest {
 protected:
  void SetUp() override {
#if defined(UI_SAMPLE_GAME_DIR)
    Load(UI_SAMPLE_GAME_DIR);
    for (const auto& item : sample->Project.Game->Items) records.push_back(item);
#else
    GTEST_SKIP() << "the sample game is not built";
#endif
  }

  // A stand-in for the map under the widgets: sky, a meadow and a path.
  static void DrawScene(Canvas& canvas) {
    auto [w, h] = canvas.Size();
    canvas.DrawRect(0, 0, w, h, {0x3000, 0x5800, 0x8800, 0xFFFF});
    canvas.DrawRect(0, h / 3, w, h, {0x3000, 0x6800, 0x3000, 0xFFFF});
    canvas.DrawRect(w / 2 - 30, h / 3, 60, h, {0x9800, 0x8000, 0x5400, 0xFFFF});
    canvas.DrawRect(60, h / 3 - 60, 50, 60, {0x7000, 0x4800, 0x3000, 0xFFFF});
  }

  // Draws `draw` over the scene on a w x h image and compares the result.
  void Check(const std::string& name, int64_t w, int64_t h, const std::function<void(Canvas&)>& draw) {
    SCOPED_TRACE(name);
    auto image = veskel::NewImage(w, h);
    ui2::ImageCanvas canvas(*image);
    DrawScene(canvas);
    draw(canvas);
    ui2::ExpectReferencePicture(*image, "testdata/" + name + ".png");
  }

  // The bar as the map scene places it on a w x h scene.
  std::unique_ptr<Inventory> Bar(int64_t w, int64_t h) {
    const int64_t inventoryHeight = h < 960 ? 99 : 147;
    auto bar = NewInventory(*gameEnv, ((w - 1) / 3 - 159) / 2, (h - inventoryHeight - 1) / 3 + 1, h >= 960);
    bar->SetItems(records);
    return bar;
  }

  void CheckInventory(const std::string& name) {
    auto bar = Bar(480, 1080);
    bar->SetActiveItemID(2);
    bar->Update(*sample->Project.Game->Texts, 480);
    Check(name, 480, 1080, [&](Canvas& canvas) { bar->Draw(canvas); });
  }

  void CheckTitle(const std::string& name) {
    auto view = NewTitleView(*gameEnv, random, *art, 480, 720);
    GoldenQueries queries;
    view->Update(queries);
    Check(name, 480, 720, [&](Canvas& canvas) { view->Draw(canvas); });
  }

  std::vector<std::shared_ptr<const data::Item>> records;
};

TEST_F(GoldenTest, InventoryBar) { CheckInventory("inventory_en"); }

TEST_F(GoldenTest, InventoryBarInArabic) {
  SetLanguage("ar");
  CheckInventory("inventory_ar");
}

TEST_F(GoldenTest, ItemPreviewOverTheBar) {
  auto bar = Bar(480, 720);
  auto preview = NewItemPreviewPopup(*gameEnv, 0, 47);
  preview->SetActiveItem(records[0]);
  preview->SetCombineItem(records[1], sample->Project.Game->CreateCombine(1, 2));
  preview->Show();
  preview->Update(lang::Get());
  bar->SetActiveItemID(1);
  bar->SetCombineItemID(2);
  bar->SetMode(PreviewMode);
  bar->Update(*sample->Project.Game->Texts, 480);
  Check("item_preview_en", 480, 720, [&](Canvas& canvas) {
    preview->Draw(canvas);
    bar->Draw(canvas);
  });
}

TEST_F(GoldenTest, GameHeaderShown) {
  auto header = NewGameHeader(*gameEnv, 160, true);
  header->Open();
  for (int i = 0; i < 20; i++) header->Update(480);
  Check("header_en", 480, 720, [&](Canvas& canvas) { header->Draw(canvas); });
}

TEST_F(GoldenTest, CreditsPage) {
  // The sample's first section, then the roll's own cases: the picture
  // stays the same however the sample's credits grow.
  data::Credits credits;
  credits.Sections.push_back(sample->Project.Game->Credits->Sections.at(0));
  data::CreditsSection cast{"Cast", "#FF8800", {}};
  for (const char* name : {"Ada", "Bram", "Cleo", "Dario", "Esme", "Fynn", "Greta", "Hugo", "Ines", "Jonas", "Kira",
                           "Lior", "Mara", "Nils", "Olga", "Pim"}) {
    cast.Body.emplace_back(name);
  }
  credits.Sections.push_back(cast);
  credits.Sections.push_back({"Thanks", "#f80", {"Every player", "山田 and friends", "Zoë"}});
  auto roll = NewCredits(*gameEnv, false);
  roll->SetData(credits);
  roll->Show();
  for (int i = 0; i < 500; i++) roll->Update(480);
  Check("credits_en", 480, 720, [&](Canvas& canvas) { roll->Draw(canvas); });
}

TEST_F(GoldenTest, MinigamePopup) {
  auto popup = NewMinigamePopup(*gameEnv, random, clock, 47);
  StandInMinigame game(clock);
  game.LastActive = clock.Now - 8 * 60;
  game.CurrentScore = 12;
  for (int64_t v : {5, 30, 40, 10, 70, 25, 100, 2, 20, 36, 60, 15, 110, 33, 88, 5}) random.Values.push_back(v);
  popup->Show();
  popup->Update(&game);
  Check("minigame_en", 480, 720, [&](Canvas& canvas) { popup->Draw(canvas); });
}

TEST_F(GoldenTest, TitleView) { CheckTitle("title_view_en"); }

TEST_F(GoldenTest, TitleViewInArabic) {
  SetLanguage("ar");
  CheckTitle("title_view_ar");
}

}  // namespace
}  // namespace ui
