// The item combination path of the sample game through the inventory bar
// and the item preview, against the game's item store: select the match,
// inspect it, pick the oil to combine with it, use the combination, and
// the bar shows the torch that its commands leave. The map scene's part
// (the callbacks and the per-frame feeding) is played by a stand-in that
// does what the map scene does, and the combination's item commands by a
// stand-in of the interpreter.
#include <gtest/gtest.h>

#include "internal/data/command.h"
#include "internal/data/item_args.h"
#include "internal/items/items.h"
#include "internal/ui/inventory.h"
#include "internal/ui/item_preview_popup.h"
#include "internal/ui/testing/sample_game.h"
#include "internal/ui/testing/stand_ins.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "veskel/glframe/glframe.h"

namespace ui {
namespace {

const auto* const combineGlEnvironment = veskel::glframe::AddEnvironment();

constexpr int64_t Match = 1, Oil = 2, Torch = 3;

// The widgets as the map scene lays them out on a 480 x 720 scene.
constexpr int64_t BarY = (720 - 99 - 1) / 3 + 1;
constexpr int64_t PreviewY = 47;

// What the map scene does with the bar and the preview in a frame, and its
// callbacks.
class MapSceneStandIn {
  const data::Game& game_;
  items::Items& items_;

 public:
  MapSceneStandIn(Env env, const data::Game& game, items::Items& items)
      : game_(game),
        items_(items),
        bar(NewInventory(env, 0, BarY, false)),
        preview(NewItemPreviewPopup(env, 0, PreviewY)) {
    bar->SetOnSlotPressed([this](Inventory& inventory, int64_t index) { SlotPressed(inventory, index); });
    bar->SetOnActiveItemPressed([this](Inventory&) { items_.SetEventItem(items_.ActiveItem()); });
    bar->SetOnBackPressed([this](Inventory&) { EndPreview(); });
    preview->SetOnClosePressed([this](ItemPreviewPopup&) { EndPreview(); });
    preview->SetOnActionPressed([this](ItemPreviewPopup&) {
      if (items_.CombineItem() != 0) {
        started = game_.CreateCombine(items_.ActiveItem(), items_.CombineItem());
      }
    });
  }

  void Frame() {
    preview->Update(languagetag::Language::MustParse("en"));
    preview->SetEnabled(true);
    if (items_.EventItem() == 0) {
      preview->SetActiveItem(nullptr);
      preview->Hide();
      bar->SetMode(DefaultMode);
    } else {
      bar->SetActiveItemID(items_.ActiveItem());
      bar->SetCombineItemID(items_.CombineItem());
      bar->SetMode(PreviewMode);
      preview->SetActiveItem(items_.Item(items_.EventItem()));
      preview->Show();
    }
    preview->HandleInput(0, 0, 480);
    bar->SetItems(items_.ActiveGroupItems());
    bar->Show();
    bar->SetDisabled(false);
    bar->SetActiveItemID(items_.ActiveItem());
    bar->Update(*game_.Texts, 480);
  }

  std::shared_ptr<const data::Combine> started;
  std::unique_ptr<Inventory> bar;
  std::unique_ptr<ItemPreviewPopup> preview;

 private:
  void SlotPressed(Inventory& inventory, int64_t index) {
    if (index >= items_.ItemNum()) return;
    const int64_t active = items_.ActiveItem(), id = items_.ItemIDAt(index);
    if (inventory.Mode() == DefaultMode) {
      if (id == active) {
        items_.Deactivate();
      } else {
        items_.Activate(id);
      }
      return;
    }
    ASSERT_TRUE(game_.IsCombineAvailable());
    if (active <= 0) return;
    const int64_t combine = id == active ? 0 : id;
    items_.SetCombineItem(combine);
    if (combine == 0) {
      preview->SetCombineItem(nullptr, nullptr);
    } else {
      preview->SetCombineItem(items_.Item(id), game_.CreateCombine(active, id));
    }
  }
  void EndPreview() {
    items_.SetEventItem(0);
    items_.SetCombineItem(0);
  }
};

class CombinePathTest : public SampleGameTest {
 protected:
  void SetUp() override {
#if defined(UI_SAMPLE_GAME_DIR)
    Load(UI_SAMPLE_GAME_DIR);
    const data::Game& game = *sample->Project.Game;
    items.SetDataItems(game.Items);
    items.Add(Match);
    items.Add(Oil);
    scene = std::make_unique<MapSceneStandIn>(*gameEnv, game, items);
    scene->Frame();
#else
    GTEST_SKIP() << "the sample game is not built";
#endif
  }
  void Tap(int64_t x, int64_t y) {
    PressAt(x, y);
    scene->Frame();
    Release();
    scene->Frame();
    Tick();
    scene->Frame();
  }
  void TapSlot(int64_t i) { Tap(117 + 57 * i + 20, 3 * BarY + 28); }
  std::vector<int64_t> ShownIDs() const {
    std::vector<int64_t> ids;
    for (const InventoryItem& item : scene->bar->Items()) ids.push_back(item.ID);
    return ids;
  }
  // The stand-in interpreter: the item commands of a command list.
  void Run(const data::CommandList& commands) {
    for (const data::Command& c : commands) {
      if (!c.Args) continue;  // hide_item, hide_inventory: the bar's part is the stand-in's
      if (const auto* add = c.Args->As<data::CommandArgsAddItem>()) items.Add(add->ID);
      if (const auto* remove = c.Args->As<data::CommandArgsRemoveItem>()) items.Remove(remove->ID);
    }
  }

  items::Items items;
  std::unique_ptr<MapSceneStandIn> scene;
};

TEST_F(CombinePathTest, MatchAndOilGiveTheTorch) {
  EXPECT_EQ(ShownIDs(), (std::vector<int64_t>{Match, Oil}));
  TapSlot(0);
  EXPECT_EQ(items.ActiveItem(), Match);
  EXPECT_EQ(scene->bar->ItemLabel().Text, "") << "names are shown on tall screens only";

  Tap(30, 3 * BarY + 20);  // the info button
  EXPECT_EQ(items.EventItem(), Match);
  ASSERT_TRUE(scene->preview->Visible());
  EXPECT_EQ(scene->bar->Mode(), PreviewMode);
  ASSERT_TRUE(scene->preview->Item());
  EXPECT_EQ(scene->preview->Item()->Icon, "match");

  TapSlot(1);
  EXPECT_EQ(items.CombineItem(), Oil);
  ASSERT_TRUE(scene->preview->CombineItem());
  EXPECT_EQ(scene->preview->CombineItem()->ID, Oil);
  ASSERT_NE(scene->preview->Combine(), nullptr);
  EXPECT_EQ(scene->preview->Combine()->Item2, Oil);

  TapSlot(1);
  EXPECT_EQ(items.CombineItem(), Oil) << "the same pick again keeps it";
  TapSlot(0);
  EXPECT_EQ(items.CombineItem(), 0) << "the previewed item itself undoes the pick";
  EXPECT_FALSE(scene->preview->CombineItem());
  TapSlot(1);

  Tap(3 * 80, 3 * (PreviewY + 100));  // the action button
  ASSERT_NE(scene->started, nullptr);
  EXPECT_EQ((std::pair{scene->started->Item1, scene->started->Item2}), (std::pair{Match, Oil}));
  Run(scene->started->Commands);
  scene->Frame();
  EXPECT_EQ(ShownIDs(), std::vector<int64_t>{Torch});
  EXPECT_EQ(items.ActiveItem(), 0) << "the used match is no longer selected";

  ui2::RecordingCanvas canvas(480, 720);
  scene->bar->Draw(canvas);
  bool torch = false;
  for (const ui2::Draw& d : canvas.Of(ui2::Draw::KindImage)) {
    torch |= d.Source == sample->Store.GetImage("icons/torch.png").get();
  }
  EXPECT_TRUE(torch) << "the bar draws the torch's icon";
}

TEST_F(CombinePathTest, TheBackButtonEndsThePreview) {
  TapSlot(1);
  Tap(30, 3 * BarY + 20);
  ASSERT_TRUE(scene->preview->Visible());
  TapSlot(0);
  ASSERT_EQ(items.CombineItem(), Match);
  Tap(30, 3 * BarY + 20);  // now the back button
  EXPECT_EQ(items.EventItem(), 0);
  EXPECT_EQ(items.CombineItem(), 0);
  EXPECT_FALSE(scene->preview->Visible());
  EXPECT_EQ(scene->bar->Mode(), DefaultMode);
  EXPECT_EQ(items.ActiveItem(), Oil) << "the selection stays";
}

}  // namespace
}  // namespace ui
