// Game: the root of one running game, a new one, one resumed from the saved
// progress, or the one behind the title screen. It owns the game's records
// (switches and variables, items, hints, the screen effects, the pictures,
// the current map with its characters and interpreters, the message
// windows, the animations, the camera, the weather) and runs them once per
// tick in a fixed order; the map scene owns the game, updates it and draws
// it. The interpreter reaches it through Services() (services.h), grouped by
// area; characters, the camera, the windows and the rules reach it through
// their roles. Its saved form is the whole saved game, the content of
// "progress.msgpack".
//
//   std::unique_ptr<gamestate::Game> game = gamestate::Game::NewGame(project, host);
//   if (auto ticked = game->Update(manager, headerIncludesInput, previewOpen, inventoryHeight); !ticked) ...
//   game->RequestSaveProgress(0, manager);
//
// The records are its own; what it reads of the engine and the platform
// (assets, input, audio, the log, the clock, the interpreter factory) comes
// in through GameHost and outlives it. Frame-loop thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "internal/data/motion.h"
#include "internal/gamestate/interpreter_interface.h"
#include "internal/gamestate/map_input.h"
#include "internal/gamestate/map_layers.h"
#include "internal/gamestate/marker.h"
#include "internal/gamestate/room_images.h"
#include "internal/gamestate/migration.h"
#include "internal/gamestate/rand.h"
#include "internal/gamestate/saved_interpreters.h"
#include "internal/gamestate/screen_offset.h"
#include "internal/window/window.h"

namespace assets {
class Store;
}  // namespace assets

namespace animation {
class Animations;
class AssetManager;
class SoundPlayer;
}  // namespace animation

namespace camera {
class Camera;
}  // namespace camera

namespace data {
struct Combine;
struct Game;
}  // namespace data

namespace effectrand {
class Generator;
}  // namespace effectrand

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace hints {
class Hints;
}  // namespace hints

namespace input {
class State;
}  // namespace input

namespace items {
class Items;
}  // namespace items

namespace picture {
class Pictures;
struct Services;
}  // namespace picture

namespace variables {
class Variables;
}  // namespace variables

namespace veskel {
class Image;
}  // namespace veskel

namespace weather {
class Weather;
}  // namespace weather

namespace world {
class Clock;
class Logger;
class SavedReferences;
}  // namespace world

namespace gamestate {

class AudioServices;
class Evaluator;
class Map;
class Minigame;
class Screen;
struct Services;

namespace detail {
class AccessorArea;
class AnimationArea;
class Areas;
class DrawArea;
class InventoryArea;
class MapArea;
class MovesArea;
class PictureArea;
class RolesArea;
class ScreenArea;
class VariableArea;
class WindowArea;
}  // namespace detail

// The title scene's callbacks, for the game behind the title.
class TitleGameCallback {
 public:
  virtual ~TitleGameCallback() = default;
  virtual void DisableNewGameButton() = 0;
  virtual void ShakeStartGameButton() = 0;
};

// What a game is made with; all of it outlives the game.
struct GameHost {
  assets::Store* Assets = nullptr;
  input::State* Input = nullptr;
  InterpreterFactory* Interpreters = nullptr;
  AudioServices* Audio = nullptr;
  // The message windows' input, sounds and language (their assets are
  // Assets).
  window::Input* WindowInput = nullptr;
  typingeffect::Sounds* Sounds = nullptr;
  typingeffect::InterfaceLanguage* Language = nullptr;
  world::Logger* Log = nullptr;
  // Unix time in seconds (the system variables, the minigame).
  world::Clock* Clock = nullptr;
  // What the pictures and the animations are made with.
  const picture::Services* Pictures = nullptr;
  animation::AssetManager* AnimationAssets = nullptr;
  animation::SoundPlayer* AnimationSounds = nullptr;
  // The seed of a new random source: the Unix time in nanoseconds.
  std::function<uint64_t()> RandomSeed;
  // The generator of the weather's particles and the emitted animations,
  // one for the run, apart from each game's random source.
  effectrand::Generator* Effects = nullptr;
  // The shift of old saves of a wide-map project, by game key (the build's
  // table: BuildWideMapShifts, migration.h).
  WideMapShifts Shifts;
};

class Game final : public SavedInterpreters {
 public:
  // A new game of the project: map 1, the flags on, autosave on.
  static std::unique_ptr<Game> NewGame(const data::Game& project, const GameHost& host);
  // The game behind the title: autosave off; with a saved game its items
  // and variables are taken over, so that the title's events see them.
  static std::unique_ptr<Game> NewTitleGame(const data::Game& project, Game* saved, TitleGameCallback* callback,
                                            const GameHost& host);
  // A resumed game read from saved bytes (see DecodeMsgpack).
  static base::Result<std::unique_ptr<Game>> Resume(std::span<const uint8_t> bytes, const GameHost& host);
  // Whether this game, just resumed, can be played on `project` with the
  // host's assets: it held every entry that every save holds (none of them
  // nil but where nil is a value), and every saved record's fields resolve
  // by their checks (CheckSaved: the map's map and room, the pages its
  // events show, images as the draw finds them, items, the player's tile
  // and step in the room's passability, tween kinds, the camera's target
  // type, shader sources, each interpreter's tick count within its
  // command's wait), as do the room image overrides, the music to play
  // again and where each sub's return stores its values. A character speed
  // that no step can take is mended instead (the player's becomes the
  // game's player speed, an event's 3). The error names what is missing.
  base::Result<> CheckResumable(const data::Game& project);
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // One tick, in the fixed order of game.cpp. The map scene passes whether
  // the pointer is over the game header, whether the item preview is open
  // and the inventory bar's height in offscreen pixels.
  base::Result<> Update(SceneManager& manager, bool headerIncludesInput, bool itemPreviewPopupVisible,
                        int64_t inventoryHeight);

  // The saved game: one map of 23 entries, "supportWideMap" ...
  // "altImageDir" (game_saved_form.cpp).
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Reads a saved game into this game, which must be new (Resume makes
  // one); an unknown key fails with "gamestate: Game.DecodeMsgpack failed:
  // unknown key: <key>".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  // Saves the game: nothing on the title or while the manager cannot save;
  // request id 0 takes a new id, which the game waits for until its answer
  // arrives.
  base::Result<> RequestSaveProgress(int64_t requestID, SceneManager& manager);
  // One frame of the map onto the images the map scene hands over (the map
  // image of the room's size in map pixels, a tint image of its size and
  // the screen; map_draw.h), and the message windows over the screen unless
  // the developer switch hides them.
  void DrawMap(veskel::Image& mapImage, veskel::Image& tintImage, veskel::Image& screen);
  void DrawWindows(veskel::Image& screen);

  // Hands number variable `variableID` to the permanent data.
  base::Result<> RequestSavePermanentVariable(int64_t requestID, SceneManager& manager, int64_t permanentVariableID,
                                              int64_t variableID);
  // Whether the back button may open the menu now.
  bool CanShowBackButtonMenu() const;
  // The inventory's uses: the item's commands, or a combination's (null:
  // none), as the item interpreter; nothing while one runs.
  base::Result<> StartItemCommands(SceneManager& manager, int64_t itemID);
  base::Result<> StartCombineCommands(SceneManager& manager, const data::Combine* combine);
  // Plays a room's music (empty: pauses the music).
  void SetBGM(const data::Game& project, std::string_view name, int64_t volume);

  // What the interpreter reaches of the game.
  gamestate::Services& Services();
  // The records, for the map scene and the drawing.
  Map& CurrentMap() { return *map_; }
  const Map& CurrentMap() const { return *map_; }
  variables::Variables& Variables() { return *variables_; }
  items::Items& Items() { return *items_; }
  hints::Hints& Hints() { return *hints_; }
  window::Windows& Windows() { return *windows_; }
  camera::Camera& Camera() { return *camera_; }
  gamestate::Screen& Screen() { return *screen_; }
  picture::Pictures& Pictures() { return *pictures_; }
  animation::Animations& Animations() { return *animations_; }
  // None when no weather runs.
  weather::Weather* Weather() { return weather_.get(); }
  Evaluator& Rules();

  bool IsTitle() const { return isTitle_; }
  // The project the game runs: the one of its last tick (the scene
  // manager's), before that the one it was made with; none for a game read
  // from a save before its first tick.
  const data::Game* Project() const { return project_; }
  bool IsCleared() const { return cleared_; }
  InterpreterID LastInterpreterID() const { return lastInterpreterID_; }
  bool SavedInterpreterRunning() const override;
  const std::set<int64_t>& WaitingRequestIDs() const { return waitingRequestIDs_; }
  const MapInputState& MapInput() const { return mapInput_; }
  const Marker& TapMarker() const { return marker_; }
  const ScreenOffset& Offsets() const { return offsets_; }
  bool FreezesScreen() const { return freezeScreen_; }
  bool ShouldShowCredits() const { return shouldShowCredits_; }
  bool ShouldShowCreditsCloseButton() const { return shouldShowCreditsCloseButton_; }
  void ShowedCredits() { shouldShowCredits_ = false; }
  bool MarkerAlwaysHidden() const { return markerAlwaysHidden_; }
  void SetMarkerAlwaysHidden(bool hidden) { markerAlwaysHidden_ = hidden; }
  bool WindowAlwaysHidden() const { return windowAlwaysHidden_; }
  void SetWindowAlwaysHidden(bool hidden) { windowAlwaysHidden_ = hidden; }
  const std::string& WeatherType() const { return weatherType_; }
  const RoomImageTable& Backgrounds() const { return backgrounds_; }
  const RoomImageTable& Foregrounds() const { return foregrounds_; }

 private:
  // The areas forward to the records (game_areas.h).
  friend class detail::AccessorArea;
  friend class detail::AnimationArea;
  friend class detail::Areas;
  friend class detail::DrawArea;
  friend class detail::InventoryArea;
  friend class detail::MapArea;
  friend class detail::MovesArea;
  friend class detail::PictureArea;
  friend class detail::RolesArea;
  friend class detail::ScreenArea;
  friend class detail::VariableArea;
  friend class detail::WindowArea;
  // The table of the saved game's entries (game_saved_form.cpp).
  friend struct GameEntries;

  Game(const data::Game* project, const GameHost& host, bool isTitle);
  // The old-save rules of every tick but the title's.
  void MigrateOldDataIfNeeded();
  // The tap marker's frame of this tick, and whether it shows.
  void UpdateMarker();
  bool ShouldShowMarker() const;
  // The room's background and foreground images of this tick.
  base::Result<> UpdateRoomImages();
  // The checks of the saved game's entries against `refs`, in the order of
  // their table (game_saved_form.cpp); the failure names the entry.
  base::Result<> CheckSavedEntries(const world::SavedReferences& refs);

  GameHost host_;
  const data::Game* project_ = nullptr;

  bool supportWideMap_ = false;
  bool allowPlayerDiagonalMove_ = false;
  std::unique_ptr<hints::Hints> hints_;
  std::unique_ptr<items::Items> items_;
  std::unique_ptr<variables::Variables> variables_;
  std::unique_ptr<gamestate::Screen> screen_;
  std::unique_ptr<picture::Pictures> pictures_;
  std::unique_ptr<Map> map_;
  InterpreterID lastInterpreterID_ = 0;
  // The last id the saved game had handed out when it was resumed (0 for
  // a game not resumed): the interpreters it carried have ids up to it,
  // every later one a higher id.
  InterpreterID savedLastInterpreterID_ = 0;
  bool autoSaveEnabled_ = false;
  bool playerControlEnabled_ = false;
  bool headerControlEnabled_ = false;
  bool backButtonMenuEnabled_ = false;
  bool inventoryVisible_ = false;
  std::string weatherType_;
  bool cleared_ = false;
  std::string lastPlayingBGMName_;
  double lastPlayingBGMVolume_ = 0;
  // The entries that every save holds which the saved game read lacked or
  // held as nil, each with "missing" or "nil".
  std::vector<std::pair<std::string_view, std::string_view>> lostEntries_;
  RoomImageTable backgrounds_;
  RoomImageTable foregrounds_;
  data::Speed playerSpeed_ = data::Speed5;
  std::unique_ptr<window::Windows> windows_;
  std::unique_ptr<animation::Animations> animations_;
  std::unique_ptr<camera::Camera> camera_;
  bool isTitle_ = false;
  Rand rand_;
  std::set<int64_t> waitingRequestIDs_;
  std::unique_ptr<weather::Weather> weather_;
  TitleGameCallback* titleGameCallback_ = nullptr;
  bool shouldShowCredits_ = false;
  bool shouldShowCreditsCloseButton_ = false;
  std::unique_ptr<gamestate::Minigame> minigame_;
  ScreenOffset offsets_;
  int64_t offscreenWidth_ = 0;
  int64_t offscreenHeight_ = 0;
  MapInputState mapInput_;
  Marker marker_;
  bool markerAlwaysHidden_ = false;
  bool windowAlwaysHidden_ = false;
  std::map<int64_t, std::map<std::string, int64_t, std::less<>>> animationEvents_;
  bool freezeScreen_ = false;
  RoomImagePlayer backgroundImage_{RoomImageBackground};
  RoomImagePlayer foregroundImage_{RoomImageForeground};
  // The room images have played their animations once, and the ground
  // animations that no layer took up (a saved game's of other rooms) are
  // dropped.
  bool groundAnimationsSettled_ = false;
  CharacterPasses characterPasses_;
  std::unique_ptr<TileLayers> tileLayers_;

  // The scene manager of the tick that runs, for the roles that need it.
  SceneManager* manager_ = nullptr;
  // The areas that implement the services and the roles, with the rules
  // over the records (game_areas.h).
  std::unique_ptr<detail::Areas> areas_;
};

// The loader's check of stored progress, on its own task before the assets
// exist: empty bytes are damage (no save leaves an empty file); the bytes must be one saved
// game and nothing after it, every key one the game reads, the flags,
// numbers and texts of their kinds, the hints, items, variables and camera
// readable by their own readers, and the other records well-formed
// MessagePack (their readers need the game's assets and services).
base::Result<> CheckProgress(std::span<const uint8_t> bytes);

}  // namespace gamestate
