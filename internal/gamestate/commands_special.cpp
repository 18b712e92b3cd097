// "special": a JSON object in the command's content names what to do:
// "set_alt_image_dir" (the image folder tried first, its "dir"),
// "disable_new_game_button" and "shake_start_game_button" (the title
// screen's buttons). Only an object whose "name" and, for the folder,
// "dir" are texts is taken; the check of the record for a saved game takes
// the same.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "internal/data/game_platform_args.h"
#include "internal/gamestate/command_check.h"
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

// What the content asks for: a known name, with the folder where it takes
// one.
struct SpecialRequest {
  std::string Name;
  std::string Dir;
};

base::Result<SpecialRequest> RequestOf(std::string_view text) {
  Json content;
  try {
    content = Json::parse(text);
  } catch (const Json::parse_error& error) {
    return base::Fail("gamestate: special: %s", error.what());
  }
  if (!content.is_object()) return base::Fail("gamestate: special: the content is no JSON object");
  base::Result<std::string> name = TextOf(content, "name");
  if (!name) return base::Fail(name.error());
  SpecialRequest request{*std::move(name), {}};
  if (request.Name == "set_alt_image_dir") {
    base::Result<std::string> dir = TextOf(content, "dir");
    if (!dir) return base::Fail(dir.error());
    request.Dir = *std::move(dir);
  } else if (request.Name != "disable_new_game_button" && request.Name != "shake_start_game_button") {
    return base::Fail("gamestate: invalid special command name: %q", request.Name);
  }
  return request;
}

}  // namespace

base::Result<Move> Special(Step& step, const data::CommandArgsSpecial& args) {
  base::Result<SpecialRequest> request = RequestOf(args.Content);
  if (!request) return base::Fail(request.error());
  Services& game = step.Game();
  if (request->Name == "set_alt_image_dir") {
    game.Game.SetAltImageDir(std::move(request->Dir));
  } else if (request->Name == "disable_new_game_button") {
    game.Inventory.DisableNewGameButton();
  } else {
    game.Inventory.ShakeStartGameButton();
  }
  return Move::Advance();
}

}  // namespace gamestate::command

namespace gamestate::check {

base::Result<> Special(const CommandCheck&, const data::CommandArgsSpecial& args) {
  base::Result<command::SpecialRequest> request = command::RequestOf(args.Content);
  if (!request) return base::Fail(request.error());
  return {};
}

}  // namespace gamestate::check
