// "special": a JSON object in the command's content names what to do:
// "set_alt_image_dir" (the image folder tried first, its "dir"),
// "disable_new_game_button" and "shake_start_game_button" (the title
// screen's buttons). Only an object whose "name" and, for the folder,
// "dir" are texts is taken.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "internal/data/game_platform_args.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/services.h"

namespace gamestate::command {
namespace {

using Json = nlohmann::json;

// The text under `key` of the content; an error naming the key when the
// object has none.
base::Result<std::string> TextOf(const Json& content, std::string_view key) {
  const auto found = content.find(key);
  if (found == content.end() || !found->is_string()) {
    return base::Fail("gamestate: special: the content has no text %q", key);
  }
  return found->get<std::string>();
}

}  // namespace

base::Result<Move> Special(Step& step, const data::CommandArgsSpecial& args) {
  Json content;
  try {
    content = Json::parse(std::string_view(args.Content));
  } catch (const Json::parse_error& error) {
    return base::Fail("gamestate: special: %s", error.what());
  }
  if (!content.is_object()) return base::Fail("gamestate: special: the content is no JSON object");
  base::Result<std::string> name = TextOf(content, "name");
  if (!name) return base::Fail(name.error());
  Services& game = step.Game();
  if (*name == "set_alt_image_dir") {
    base::Result<std::string> dir = TextOf(content, "dir");
    if (!dir) return base::Fail(dir.error());
    game.Game.SetAltImageDir(*std::move(dir));
  } else if (*name == "disable_new_game_button") {
    game.Inventory.DisableNewGameButton();
  } else if (*name == "shake_start_game_button") {
    game.Inventory.ShakeStartGameButton();
  } else {
    return base::Fail("gamestate: invalid special command name: %q", *name);
  }
  return Move::Advance();
}

}  // namespace gamestate::command
