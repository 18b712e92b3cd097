// Every command list the sample game holds passes the check that the
// commands of a saved interpreter face before Resume (the command table's
// checks over the sample's own project and assets): a save made in the
// middle of any of its events, a common event, an item's or a hint's
// commands is resumed, none refused for what the game itself runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "internal/data/map.h"
#include "internal/data/project.h"
#include "internal/data/table.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/resume_references.h"
#include "internal/sceneimpl/testing/sample_scenes.h"
#include "internal/variables/variables.h"

namespace sceneimpl {
namespace {

class SampleCommandsTest : public testing::SampleScenesTest {
 protected:
  void ExpectPasses(const gamestate::CommandCheck& check, const data::CommandList& commands, const std::string& where) {
    base::Result<> checked = gamestate::CheckCommands(check, commands);
    EXPECT_TRUE(checked) << where << ": " << checked.error().Message();
  }
};

TEST_F(SampleCommandsTest, EveryListOfTheSamplePassesTheCheckOfASavedInterpretersCommands) {
  Begin();
  const data::Game& sample = *project.Game;
  variables::Variables variables;
  const gamestate::ResumeReferences refs(sample, game.Store, nullptr, variables);
  ASSERT_FALSE(sample.Maps.empty());
  for (const std::shared_ptr<data::Map>& map : sample.Maps) {
    for (const std::shared_ptr<data::Room>& room : map->Rooms()) {
      for (const std::shared_ptr<data::Event>& event : room->Events) {
        const gamestate::CommandCheck check{refs, map->ID(), room->ID, event->ID()};
        for (size_t page = 0; page < event->Pages().size(); ++page) {
          ExpectPasses(check, event->Pages()[page]->Commands,
                       "map " + std::to_string(map->ID()) + " room " + std::to_string(room->ID) + " event " +
                           std::to_string(event->ID()) + " page " + std::to_string(page));
        }
      }
    }
  }
  // Run in the player's room, for the player's own event.
  const gamestate::CommandCheck anywhere{refs, 1, 1, -1};
  for (const std::shared_ptr<data::CommonEvent>& common : sample.CommonEvents) {
    ExpectPasses(anywhere, common->Commands, "common event " + std::to_string(common->ID));
  }
  for (const std::shared_ptr<data::Item>& item : sample.Items) {
    ExpectPasses(anywhere, item->Commands, "item " + std::to_string(item->ID));
  }
  for (const std::shared_ptr<data::Combine>& combine : sample.Combines) {
    ExpectPasses(anywhere, combine->Commands, "combination " + std::to_string(combine->ID));
  }
  for (const std::shared_ptr<data::Hint>& hint : sample.Hints) {
    ExpectPasses(anywhere, hint->Commands, "hint " + std::to_string(hint->ID));
  }
}

}  // namespace
}  // namespace sceneimpl
