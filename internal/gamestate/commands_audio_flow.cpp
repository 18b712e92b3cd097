// Sounds, music, saving and the game's flow: play_se, play_bgm, stop_bgm,
// save (after moving past itself, so a game loaded from the save goes on
// after it), goto_title (the error value GoToTitle, which the map scene
// turns into the title screen), autosave, game_clear, header_control and
// back_button_menu_enabled; the checks of the sounds' records for a saved
// game (a fixed sound or piece the game has, a known play type).
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "internal/data/game_platform_args.h"
#include "internal/data/project.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/go_to_title.h"
#include "internal/gamestate/services.h"
#include "internal/world/saved_references.h"

namespace gamestate::command {
namespace {

// The command's volume in percent times the project's volume for the name
// (100 when it lists none), as a fraction.
double Volume(int64_t master, int64_t volume) {
  return static_cast<double>(master) / 100 * (static_cast<double>(volume) / 100);
}

// Saves the game after moving past the command; then the tick ends (the
// interpreter does not wait for the answer).
base::Result<> AdvanceAndSave(Step& step) {
  if (base::Result<> moved = step.Advance(); !moved) return moved;
  return step.Game().Game.RequestSaveProgress(0, step.Manager());
}

}  // namespace

base::Result<Move> PlaySE(Step& step, const data::CommandArgsPlaySE& args) {
  base::Result<std::string> name = step.FileName(args.NameValueType, args.Name);
  if (!name) return base::Fail(name.error());
  step.Game().Audio.PlaySE(*name, Volume(step.Project().SEMasterVolume(*name), args.Volume));
  return Move::Advance();
}

base::Result<Move> PlayBGM(Step& step, const data::CommandArgsPlayBGM& args) {
  base::Result<std::string> name = step.FileName(args.NameValueType, args.Name);
  if (!name) return base::Fail(name.error());
  const double volume = Volume(step.Project().BGMMasterVolume(*name), args.Volume);
  AudioServices& audio = step.Game().Audio;
  const std::string_view type = args.PlayType;
  if (type == "start") {
    audio.PlayBGM(*name, volume, args.FadeTime);
  } else if (type == "resume") {
    audio.ResumeBGM(*name, volume, args.FadeTime);
  } else {
    return base::Fail("gamestate: unexpected BGMPlayType: %s", type);
  }
  return Move::Advance();
}

base::Result<Move> StopBGM(Step& step, const data::CommandArgsStopBGM& args) {
  step.Game().Audio.PauseBGM(args.FadeTime);
  return Move::Advance();
}

base::Result<Move> Save(Step& step) {
  if (base::Result<> saved = AdvanceAndSave(step); !saved) return base::Fail(saved.error());
  return Move::StopForTick();
}

// Without a save the interpreter stays on the command; the title game
// that follows replaces this game.
base::Result<Move> GotoTitle(Step& step, const data::CommandArgsGotoTitle& args) {
  if (args.Save) {
    if (base::Result<> saved = AdvanceAndSave(step); !saved) return base::Fail(saved.error());
  }
  return base::Fail(GoToTitle());
}

base::Result<Move> AutoSave(Step& step, const data::CommandArgsAutoSave& args) {
  step.Game().Game.SetAutoSaveEnabled(args.Enabled);
  return Move::Advance();
}

base::Result<Move> GameClear(Step& step) {
  step.Game().Game.Clear();
  return Move::Advance();
}

base::Result<Move> HeaderControl(Step& step, const data::CommandArgsHeaderControl& args) {
  step.Game().Game.SetHeaderControlEnabled(args.Enabled);
  return Move::Advance();
}

base::Result<Move> BackButtonMenuEnabled(Step& step, const data::CommandArgsBackButtonMenuEnabled& args) {
  step.Game().Game.SetBackButtonMenuEnabled(args.Enabled);
  return Move::Advance();
}

}  // namespace gamestate::command

namespace gamestate::check {
namespace {

// The name a constant gives (none given is the empty one, which no file
// has); null where it is read at run time.
std::optional<std::string> SoundName(data::FileValueType type, const data::FileValue& value) {
  if (type != data::FileValueTypeConstant) return std::nullopt;
  const std::string* name = std::get_if<std::string>(&value);
  return name != nullptr ? *name : std::string();
}

}  // namespace

base::Result<> PlaySE(const CommandCheck& check, const data::CommandArgsPlaySE& args) {
  const std::optional<std::string> name = SoundName(args.NameValueType, args.Name);
  if (name && !check.Refs.SoundExists(*name)) return base::Fail("audio: audio/se/%s not found", *name);
  return {};
}

base::Result<> PlayBGM(const CommandCheck& check, const data::CommandArgsPlayBGM& args) {
  const std::string_view type = args.PlayType;
  if (type != "start" && type != "resume") return base::Fail("gamestate: unexpected BGMPlayType: %s", type);
  const std::optional<std::string> name = SoundName(args.NameValueType, args.Name);
  if (name && !check.Refs.MusicExists(*name)) return base::Fail("audio: audio/bgm/%s not found", *name);
  return {};
}

}  // namespace gamestate::check
