// The room's background and foreground players over a scripted game that
// records the animations and frame strips they ask for.
#include "internal/gamestate/room_images.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "internal/data/map.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace gamestate {
namespace {

// Stands in for the game: Files decides which paths exist, and every start, removal and strip
// request is recorded for the tests to compare. Records live here rather than in the strips,
// because the player destroys a strip when the image changes and the tests look at it afterwards.
class ScriptedStrips : public RoomImageGame {
 public:
  // What one strip was asked to do; kept by the game after the strip is gone.
  struct Record {
    std::string Category;
    std::string FileName;
    std::string Shader;  // "-" for none
    int Updates = 0;
    std::vector<std::pair<int64_t, int64_t>> Draws;
    // Cleared by the strip's destructor, which is how a test sees that the player let go of it.
    bool Alive = true;
  };

  class Strip : public FrameStrip {
   public:
    Strip(ScriptedStrips& game, Record& record) : game_(game), record_(record) {}
    ~Strip() override { record_.Alive = false; }
    base::Result<> Update() override {
      ++record_.Updates;
      if (game_.FailUpdates) return base::Fail(base::Error::New("strip: broken"));
      return {};
    }
    void Draw(veskel::Image&, int64_t x, int64_t y) override { record_.Draws.push_back({x, y}); }

   private:
    ScriptedStrips& game_;
    Record& record_;
  };

  bool AssetExists(std::string_view path) const override { return Files.contains(std::string(path)); }
  int64_t PlayGroundAnimation(std::string_view name, std::string_view position) override {
    Played.push_back(std::string(name) + "@" + std::string(position));
    return ++LastID;
  }
  void RemoveAnimation(int64_t id) override { Removed.push_back(id); }
  std::unique_ptr<FrameStrip> NewFrameStrip(std::string_view category, std::string_view fileName,
                                            const data::Shader* shader) override {
    // Each record has its own allocation: the strip holds a reference to it, which would dangle if
    // the vector held records directly and moved them while growing.
    Strips.push_back(std::make_unique<Record>(
        Record{std::string(category), std::string(fileName), shader ? shader->Name : "-"}));
    return std::make_unique<Strip>(*this, *Strips.back());
  }

  std::set<std::string> Files;
  std::vector<std::string> Played;
  std::vector<int64_t> Removed;
  std::vector<std::unique_ptr<Record>> Strips;
  // Ids are raised before they are returned, so the first animation gets 41, not the 0 that the
  // player takes for none.
  int64_t LastID = 40;
  bool FailUpdates = false;
};

data::MapSprite Sprite(std::string name, std::string shader = "") { return {std::move(name), {std::move(shader)}}; }

TEST(RoomImagePlayerTest, APlainImageIsAFrameStripThatAdvancesEveryTickAndDraws) {
  ScriptedStrips game;
  RoomImagePlayer background(RoomImageBackground);
  ASSERT_TRUE(background.Update(game, Sprite("sky")));
  ASSERT_EQ(game.Strips.size(), 1u);
  EXPECT_EQ(game.Strips[0]->Category, "backgrounds");
  EXPECT_EQ(game.Strips[0]->FileName, "sky");
  EXPECT_EQ(game.Strips[0]->Shader, "-");
  // The first Update already advanced the new strip once, so this second one brings the count to
  // 2.
  ASSERT_TRUE(background.Update(game, Sprite("sky")));
  EXPECT_EQ(game.Strips.size(), 1u) << "the same image keeps its strip";
  EXPECT_EQ(game.Strips[0]->Updates, 2);
  veskel::glframe::Frame frame;
  background.Draw(*veskel::NewImage(1, 1), 3, 352);
  EXPECT_EQ(game.Strips[0]->Draws, (std::vector<std::pair<int64_t, int64_t>>{{3, 352}}));
  EXPECT_TRUE(game.Played.empty());
}

TEST(RoomImagePlayerTest, AShaderGoesWithANewImageButAChangeOfShaderAloneKeepsTheStrip) {
  ScriptedStrips game;
  RoomImagePlayer foreground(RoomImageForeground);
  ASSERT_TRUE(foreground.Update(game, Sprite("leaves", "wave")));
  // The name is compared, not the shader, so this call leaves the strip made with wave in place.
  ASSERT_TRUE(foreground.Update(game, Sprite("leaves", "ripple")));
  ASSERT_EQ(game.Strips.size(), 1u);
  EXPECT_EQ(game.Strips[0]->Category, "foregrounds");
  EXPECT_EQ(game.Strips[0]->Shader, "wave");
}

TEST(RoomImagePlayerTest, AnImageWithAnAnimationFilePlaysItAndChangingBackStartsAStrip) {
  ScriptedStrips game;
  game.Files = {"animations/backgrounds/storm.json"};
  RoomImagePlayer background(RoomImageBackground);
  ASSERT_TRUE(background.Update(game, Sprite("sky")));
  ASSERT_TRUE(background.Update(game, Sprite("storm")));
  EXPECT_EQ(game.Played, (std::vector<std::string>{"backgrounds/storm@background"}));
  EXPECT_EQ(background.PlayingAnimationID(), 41);
  EXPECT_FALSE(background.HasFrameStrip());
  EXPECT_FALSE(game.Strips[0]->Alive) << "the sky's strip is gone";
  EXPECT_TRUE(game.Removed.empty()) << "nothing played before";

  ASSERT_TRUE(background.Update(game, Sprite("storm")));
  EXPECT_EQ(game.Played.size(), 1u) << "the same name plays on";
  // Going back to sky must remove animation 41 by its id and make a second strip, as the first was
  // destroyed.
  ASSERT_TRUE(background.Update(game, Sprite("sky")));
  EXPECT_EQ(game.Removed, (std::vector<int64_t>{41}));
  EXPECT_EQ(background.PlayingAnimationID(), 0);
  ASSERT_EQ(game.Strips.size(), 2u);
  EXPECT_EQ(game.Strips[1]->FileName, "sky");
}

TEST(RoomImagePlayerTest, AnEmptyNameShowsNothing) {
  ScriptedStrips game;
  // With this file present, the path built from an empty name would exist, so only the check for
  // an empty name keeps an animation from starting.
  game.Files = {"animations/backgrounds/.json"};
  RoomImagePlayer background(RoomImageBackground);
  ASSERT_TRUE(background.Update(game, Sprite("")));
  EXPECT_TRUE(game.Strips.empty());
  ASSERT_TRUE(background.Update(game, Sprite("sky")));
  // Clearing the name drops the sky strip without asking for another, so the count of strips
  // requested stays at 1.
  ASSERT_TRUE(background.Update(game, Sprite("")));
  EXPECT_FALSE(background.HasFrameStrip());
  EXPECT_EQ(game.Strips.size(), 1u);
  EXPECT_TRUE(game.Played.empty());
}

TEST(RoomImagePlayerTest, AStripsFailureIsReturned) {
  ScriptedStrips game;
  game.FailUpdates = true;
  RoomImagePlayer background(RoomImageBackground);
  // The strip is made and updated within the same call, so its failure already comes out of the
  // first Update.
  base::Result<> result = background.Update(game, Sprite("sky"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "strip: broken");
}

TEST(RoomSpriteTest, AnImageSetForTheRoomReplacesTheRoomsOwnWithoutShader) {
  // Map 1 has an image for room 2 only, and map 3 is listed with no rooms, so both a missing room
  // and an empty map entry must fall back to the room's own sprite.
  const RoomImageTable table = {{1, {{2, "night"}}}, {3, {}}};
  const data::MapSprite own = Sprite("sky", "wave");
  EXPECT_EQ(RoomSprite(table, 1, 2, own), Sprite("night"));
  EXPECT_EQ(RoomSprite(table, 1, 3, own), own);
  EXPECT_EQ(RoomSprite(table, 3, 2, own), own);
  EXPECT_EQ(RoomSprite({}, 1, 2, own), own);
}

}  // namespace
}  // namespace gamestate
