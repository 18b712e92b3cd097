/*
 * Plays a game tick by tick on the test fixture's devices and services and gathers what is left at
 * the end into a Report. Start and key texts are parsed into plain values beforehand; RunGame then
 * loads the project and the assets, wires the fixture, creates or resumes the game, and sets the
 * keys before each update. Switches, variables, self switches and lists are read back from their
 * encoded form rather than from live objects. A failure ends the work at once and comes back as an
 * error instead of a partial report. Format turns a finished report into lines of text.
 */
#include "tools/tickrunner/tickrunner.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "internal/data/project.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/value.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/game_test_util.h"
#include "internal/gamestate/services.h"
#include "internal/items/items.h"
#include "internal/load/load.h"
#include "internal/variables/variables.h"

namespace tools::tickrunner {
namespace {

base::Result<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::Fail("tickrunner: cannot read %s", path);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. An empty file gives an empty string, not an error.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return base::Fail("tickrunner: cannot read %s", path);
  return bytes;
}

// Null both when the key is absent and when its value is not an array, so callers skip that
// section instead of failing.
const easymsgpack::Value::Array* ArrayAt(const easymsgpack::Value& record, std::string_view key) {
  const easymsgpack::Value* value = record.Find(key);
  return value ? value->Get<easymsgpack::Value::Array>() : nullptr;
}

// The switches, variables, self switches and lists of the variables' saved
// form.
base::Result<> ReportVariables(variables::Variables& variables, Report& report) {
  easymsgpack::Writer writer;
  if (base::Result<> written = variables.EncodeMsgpack(writer); !written) return written;
  easymsgpack::Value saved;
  easymsgpack::Reader reader(writer.bytes());
  if (base::Result<> read = easymsgpack::ReadValue(reader, saved); !read) return read;
  if (const auto* switches = ArrayAt(saved, "switches")) {
    // An id is the position in the saved array: [false, true, false, true] reports switches 1 and
    // 3. An entry that is not a boolean counts as off.
    for (size_t id = 0; id < switches->size(); ++id) {
      if (const bool* on = (*switches)[id].Get<bool>(); on && *on) report.Switches.push_back(static_cast<int64_t>(id));
    }
  }
  if (const auto* numbers = ArrayAt(saved, "variables")) {
    for (size_t id = 0; id < numbers->size(); ++id) {
      const int64_t value = easymsgpack::InterfaceToInt((*numbers)[id]).first;
      // Variables at 0 are left out, so whoever looks up an id in the report has to take a missing
      // one as 0.
      if (value != 0) report.Variables.emplace_back(static_cast<int64_t>(id), value);
    }
  }
  if (const easymsgpack::Value* self = saved.Find("selfSwitches")) {
    if (const auto* events = self->Get<easymsgpack::Value::Map>()) {
      for (const auto& [key, flags] : *events) {
        const auto* list = flags.Get<easymsgpack::Value::Array>();
        // The test of the list inside the loop condition skips an entry that holds no array. Flags
        // [false, true] under key K add "K 1".
        for (size_t id = 0; list && id < list->size(); ++id) {
          if (const bool* on = (*list)[id].Get<bool>(); on && *on) {
            report.SelfSwitches.push_back(key + " " + std::to_string(id));
          }
        }
      }
    }
  }
  if (const auto* lists = ArrayAt(saved, "lists")) {
    for (size_t index = 0; index < lists->size(); ++index) {
      const auto* list = (*lists)[index].Get<easymsgpack::Value::Array>();
      // Unlike variables, every index is reported, with length 0 for an empty list or an entry
      // that is not an array.
      report.Lists.emplace_back(static_cast<int64_t>(index), list ? static_cast<int64_t>(list->size()) : 0);
    }
  }
  return {};
}

// A whole decimal number of the text; none for anything else.
std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so "12a" is caught by the end check,
  // and a number too large for 64 bits by the error code. A minus sign is accepted; callers check
  // the range themselves.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The text split at every `separator`.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  // There is always at least one part, which lets ParseKeys read the first one unchecked. Empty
  // parts are kept: "1,,2" gives "1", "" and "2", and a trailing separator adds an empty last
  // part. The parts are views into the caller's text and must not outlive it.
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

struct KeyName {
  std::string_view Name;
  input::Key Key;
};
constexpr std::array<KeyName, 9> KeyNames = {{{"up", input::KeyArrowUp},
                                              {"down", input::KeyArrowDown},
                                              {"left", input::KeyArrowLeft},
                                              {"right", input::KeyArrowRight},
                                              {"enter", input::KeyEnter},
                                              {"space", input::KeySpace},
                                              {"z", input::KeyZ},
                                              {"x", input::KeyX},
                                              {"escape", input::KeyEscape}}};

// Holds and lets go of the script's keys for tick `tick`, then moves the
// input state on by one tick, as the program's frame does before the
// game's update.
void PressKeys(const std::vector<KeyPress>& keys, int64_t tick, gamestate::testutil::GameFixture& fixture) {
  // The release falls on the first tick after the press: 40+8 holds the key for ticks 40 to 47 and
  // lets go at 48. Presses are applied in script order, which matters when one press of a key ends
  // on the tick another begins.
  for (const KeyPress& press : keys) {
    if (tick == press.Tick) fixture.Devices.Hold(press.Key);
    if (tick == press.Tick + press.Ticks) fixture.Devices.Release(press.Key);
  }
  fixture.Devices.Tick();
  fixture.Input.Update(1, 1);
}

}  // namespace

// An empty script is valid and presses nothing, while one bad item rejects the whole script.
// "left@40+8" splits at "@" into "left" and "40+8", then at "+" into tick 40 and length 8.
base::Result<std::vector<KeyPress>> ParseKeys(std::string_view script) {
  std::vector<KeyPress> keys;
  if (script.empty()) return keys;
  for (std::string_view item : Split(script, ',')) {
    const std::vector<std::string_view> at = Split(item, '@');
    const KeyName* name = nullptr;
    for (const KeyName& known : KeyNames) {
      if (known.Name == at[0]) name = &known;
    }
    // Stays empty unless the item has exactly one "@"; the tick then falls back to 0 and is
    // refused below.
    const std::vector<std::string_view> when = at.size() == 2 ? Split(at[1], '+') : std::vector<std::string_view>{};
    // Plain values rather than optionals: GCC's -Wmaybe-uninitialized
    // misreads an optional tested and read in one condition.
    const std::optional<int64_t> tick = when.empty() ? std::nullopt : Number(when[0]);
    // Without "+" the key is held for one tick. In "z@5+" the length is an empty text, which
    // becomes 0 and is refused.
    const std::optional<int64_t> ticks = when.size() == 2 ? Number(when[1]) : std::optional<int64_t>(1);
    // Both values must be at least 1, so 0 can stand for a number that could not be read.
    const int64_t atTick = tick.value_or(0), forTicks = ticks.value_or(0);
    if (name == nullptr || atTick < 1 || when.size() > 2 || forTicks < 1) {
      return base::Fail("tickrunner: invalid key press %q (KEY@TICK or KEY@TICK+TICKS)", item);
    }
    keys.push_back({name->Key, atTick, forTicks});
  }
  return keys;
}

base::Result<Start> ParseStart(std::string_view text) {
  const std::vector<std::string_view> parts = Split(text, ',');
  std::vector<int64_t> numbers;
  for (std::string_view part : parts) {
    const std::optional<int64_t> n = Number(part);
    // Stopping here leaves fewer numbers than parts, which the size comparison below reports:
    // "1,x,3" has three parts but one number.
    if (!n) break;
    numbers.push_back(*n);
  }
  // The direction is range-checked because it is cast to data::Dir below. Room and coordinates may
  // be any whole numbers here.
  if ((parts.size() != 3 && parts.size() != 4) || numbers.size() != parts.size() ||
      (numbers.size() == 4 && (numbers[3] < data::DirNone || numbers[3] > data::DirDownLeft))) {
    return base::Fail("tickrunner: invalid start %q (ROOM,X,Y or ROOM,X,Y,DIR)", text);
  }
  return Start{numbers[0], numbers[1], numbers[2], numbers.size() == 4 ? static_cast<data::Dir>(numbers[3]) : data::DirNone};
}

// The interpreter factory is only pointed to, so it has to live until the call returns.
base::Result<Report> RunGame(const Options& options, gamestate::InterpreterFactory& interpreters) {
  // Without this an empty folder would make the paths start with "/" and read from the file
  // system's root.
  const std::string folder = options.DataFolder.empty() ? "." : options.DataFolder;
  base::Result<std::string> projectBytes = ReadFile(folder + "/project.msgpack");
  if (!projectBytes) return base::Fail(projectBytes.error());
  data::Project project;
  if (base::Result<> read = data::ReadProject(easymsgpack::SharedBytes::Own(*std::move(projectBytes)), project);
      !read) {
    return base::Fail("tickrunner: %s/project.msgpack: %w", folder, read.error());
  }
  // A project can be read without error and still hold no game; the pointer is dereferenced
  // further down.
  if (!project.Game) return base::Fail("tickrunner: %s/project.msgpack holds no game", folder);
  base::Result<std::string> archive = ReadFile(folder + "/assets.msgpack");
  if (!archive) return base::Fail(archive.error());
  load::LoadedData loaded;
  if (base::Result<> parsed = load::ParseAssets(load::Bytes(archive->begin(), archive->end()), &loaded); !parsed) {
    return base::Fail("tickrunner: %w", parsed.error());
  }

  gamestate::testutil::GameFixture fixture;
  if (base::Result<> set = fixture.Store.Set(std::move(loaded.Assets), loaded.AssetsMetadata); !set) {
    return base::Fail("tickrunner: %w", set.error());
  }
  // The host is handed to NewGame or Resume below, so the factory has to be in place before either
  // is called.
  fixture.host.Interpreters = &interpreters;
  fixture.Manager.Project = project.Game.get();
  fixture.Manager.AnswersPermanentSaves = true;
  fixture.Manager.Mode = options.PlayMode;

  // Declared after the project and the fixture, so the game is destroyed before them.
  std::unique_ptr<gamestate::Game> game;
  if (options.ProgressFile.empty()) {
    game = gamestate::Game::NewGame(*project.Game, fixture.host);
  } else {
    base::Result<std::string> progress = ReadFile(options.ProgressFile);
    if (!progress) return base::Fail(progress.error());
    base::Result<std::unique_ptr<gamestate::Game>> resumed = gamestate::Game::Resume(
        std::span(reinterpret_cast<const uint8_t*>(progress->data()), progress->size()), fixture.host);
    if (!resumed) return base::Fail("tickrunner: %s: %w", options.ProgressFile, resumed.error());
    game = *std::move(resumed);
  }
  Report report;
  // report.Ticks counts finished updates, while scripts and messages number ticks from 1, hence
  // the + 1. With 0 ticks nothing is updated and the start is not applied, but the report and the
  // saved game are still produced.
  for (; report.Ticks < options.Ticks; ++report.Ticks) {
    PressKeys(options.Keys, report.Ticks + 1, fixture);
    if (base::Result<> ticked = game->Update(fixture.Manager, false, false, 0); !ticked) {
      return base::Fail("tickrunner: tick %d: %w", report.Ticks + 1, ticked.error());
    }
    // The map takes its game data and the player in its first update: the
    // start is placed after it, before the second tick.
    if (report.Ticks == 0 && options.StartAt) {
      const Start& at = *options.StartAt;
      gamestate::MapServices& map = game->Services().Map;
      if (base::Result<> placed = map.TransferPlayerImmediately(at.RoomID, at.X, at.Y, nullptr); !placed) {
        return base::Fail("tickrunner: start: %w", placed.error());
      }
      // DirNone, which a start without DIR carries, makes no call, so the facing is left as the
      // transfer set it.
      if (at.Dir != data::DirNone) map.SetPlayerDir(at.Dir);
    }
  }
  report.Requests = fixture.Manager.TakeLog();
  report.Sounds = fixture.Audio.Log;
  report.Progress.assign(fixture.Manager.Progress.begin(), fixture.Manager.Progress.end());
  if (base::Result<> reported = ReportVariables(game->Variables(), report); !reported) {
    return base::Fail("tickrunner: %w", reported.error());
  }
  report.Items = game->Items().OwnedIDs();
  easymsgpack::Writer writer;
  if (base::Result<> written = game->EncodeMsgpack(writer); !written) {
    return base::Fail("tickrunner: %w", written.error());
  }
  report.SavedGame = writer.Take();
  return report;
}

// Sections come in a fixed order and an empty one adds no line, so a run that left nothing to
// report gives just its "ticks" line. Progress and SavedGame are not printed.
std::string Format(const Report& report) {
  std::string text = "ticks " + std::to_string(report.Ticks) + "\n";
  for (const int64_t id : report.Switches) text += "switch " + std::to_string(id) + " on\n";
  for (const auto& [id, value] : report.Variables) {
    text += "variable " + std::to_string(id) + " " + std::to_string(value) + "\n";
  }
  for (const std::string& self : report.SelfSwitches) text += "self switch " + self + " on\n";
  for (const auto& [index, length] : report.Lists) {
    text += "list " + std::to_string(index) + " " + std::to_string(length) + "\n";
  }
  for (const int64_t id : report.Items) text += "item " + std::to_string(id) + "\n";
  for (const std::string& request : report.Requests) text += "request " + request + "\n";
  for (const std::string& sound : report.Sounds) text += "sound " + sound + "\n";
  return text;
}

}  // namespace tools::tickrunner
