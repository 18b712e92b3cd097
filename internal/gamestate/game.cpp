// The game root: construction, the tick in its fixed order, the old-save
// rules, the save requests, the back-button rule and the room music.
#include "internal/gamestate/game.h"

#include "base/fatal.h"
#include "internal/animation/animations.h"
#include "internal/assets/assets.h"
#include "internal/camera/camera.h"
#include "internal/data/project.h"
#include "internal/gamestate/evaluator.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/migration.h"
#include "internal/gamestate/screen.h"
#include "internal/hints/hints.h"
#include "internal/input/input.h"
#include "internal/items/items.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/picture/picture.h"
#include "internal/scene/scene_manager.h"
#include "internal/variables/variables.h"
#include "internal/weather/weather.h"
#include "veskel/image.h"

namespace gamestate {
namespace {

// The speed of the player's moves by input when the project allows
// diagonal moves, and when it does not.
constexpr data::Speed DiagonalPlayerSpeed = data::Speed4;
// Also the value MigrateOldDataIfNeeded looks for when diagonal moves come on, so a player speed
// equal to it counts as the default.
constexpr data::Speed StraightPlayerSpeed = data::Speed5;
constexpr int64_t TilePixels = 16;
constexpr int64_t OffscreenPixelsPerMapPixel = 3;
// A logical screen at least this high has a tile row more below the room.
constexpr int64_t ExtraBottomGridHeight = 960;

}  // namespace

// Members initialize in the order game.h declares them, not in the order of this list. areas_ must
// stay declared after the records, because the Areas constructor dereferences the variables, items
// and hints.
Game::Game(const data::Game* project, const GameHost& host, bool isTitle)
    : host_(host),
      project_(project),
      hints_(std::make_unique<hints::Hints>()),
      items_(std::make_unique<items::Items>()),
      variables_(std::make_unique<variables::Variables>()),
      screen_(std::make_unique<gamestate::Screen>()),
      pictures_(std::make_unique<picture::Pictures>(*host.Pictures)),
      map_(std::make_unique<Map>(isTitle)),
      windows_(std::make_unique<window::Windows>(
          window::Host{host.WindowInput, host.Sounds, host.Language, host.Assets})),
      animations_(std::make_unique<animation::Animations>(*host.AnimationAssets, *host.AnimationSounds, *host.Effects)),
      camera_(std::make_unique<camera::Camera>()),
      isTitle_(isTitle),
      rand_(host.RandomSeed ? host.RandomSeed() : 0),
      tileLayers_(nullptr),
      areas_(std::make_unique<detail::Areas>(*this)) {
  // Made in the body because the Draw area it takes exists only once areas_ is built, which is the
  // last initializer.
  tileLayers_ = std::make_unique<TileLayers>(areas_->Draw);
  // Taking the project's flags now leaves MigrateOldDataIfNeeded nothing to do for a game made
  // with this project. Without a project both flags stay false.
  if (project_ && project_->System) {
    supportWideMap_ = project_->System->SupportWideMap;
    allowPlayerDiagonalMove_ = project_->System->AllowPlayerDiagonalMove;
  }
  playerSpeed_ = allowPlayerDiagonalMove_ ? DiagonalPlayerSpeed : StraightPlayerSpeed;
  mapInput_.PressedX = mapInput_.PressedY = -1;
}

// Defined here because game.h only forward-declares many of the types its unique_ptr members
// delete.
Game::~Game() = default;

std::unique_ptr<Game> Game::NewGame(const data::Game& project, const GameHost& host) {
  std::unique_ptr<Game> game(new Game(&project, host, false));
  game->autoSaveEnabled_ = game->playerControlEnabled_ = game->headerControlEnabled_ =
      game->backButtonMenuEnabled_ = true;
  return game;
}

// Autosave keeps its default of off, unlike in NewGame. The saved game's items and variables are
// moved out, not copied, so the caller must not count on them in `saved` afterwards.
std::unique_ptr<Game> Game::NewTitleGame(const data::Game& project, Game* saved, TitleGameCallback* callback,
                                         const GameHost& host) {
  std::unique_ptr<Game> game(new Game(&project, host, true));
  game->playerControlEnabled_ = game->headerControlEnabled_ = game->backButtonMenuEnabled_ = true;
  game->titleGameCallback_ = callback;
  if (saved != nullptr) {
    // Into the title game's own records, which its rules hold.
    *game->items_ = std::move(*saved->items_);
    *game->variables_ = std::move(*saved->variables_);
  }
  return game;
}

gamestate::Services& Game::Services() { return areas_->Services; }

Evaluator& Game::Rules() { return areas_->Rules; }

// A failing step returns at once, so the later steps of that tick do not run and the state they
// would have set keeps its last values.
base::Result<> Game::Update(SceneManager& manager, bool headerIncludesInput, bool itemPreviewPopupVisible,
                            int64_t inventoryHeight) {
  manager_ = &manager;
  const data::Game* project = manager.Game();
  // A manager without a project leaves the one already held in place.
  if (project != nullptr) project_ = project;

  // Cleared at the start of the tick, so a freeze lasts only while something asks for it again.
  freezeScreen_ = false;
  areas_->Rules.StartTick();
  map_->SetGameData(project_);
  if (!isTitle_) MigrateOldDataIfNeeded();
  const std::pair<int64_t, int64_t> roomSize = map_->RoomSize();
  if (project_) items_->SetDataItems(project_->Items);

  // Clearing the name makes the music start once rather than on each tick.
  if (!lastPlayingBGMName_.empty()) {
    host_.Audio->PlayBGM(lastPlayingBGMName_, lastPlayingBGMVolume_, 0);
    lastPlayingBGMName_.clear();
    lastPlayingBGMVolume_ = 0;
  }
  // An id whose answer has not arrived stays for the next tick. Erasing invalidates the iterator,
  // so the loop goes on from the one erase returns.
  for (auto id = waitingRequestIDs_.begin(); id != waitingRequestIDs_.end();) {
    id = manager.ReceiveResultIfExists(*id) ? waitingRequestIDs_.erase(id) : std::next(id);
  }

  const auto [roomWidth, roomHeight] = roomSize;
  // The room size is in tiles: 20 by 15 tiles give the weather 320 by 240 pixels. A size below one
  // skips the weather for this tick.
  if (weather_ && roomWidth >= 1 && roomHeight >= 1) {
    weather_->Update(roomWidth * TilePixels, roomHeight * TilePixels, areas_->WeatherSource);
  }
  screen_->Update();
  int64_t playerScreenY = 0;
  if (MapCharacter* player = map_->PlayerCharacter()) {
    // offsets_ still holds the last tick's value, as UpdateOffset runs further down. With a draw
    // position of 96 and an OffsetY of 90 the result is 96 + 30 = 126. Without a player it stays
    // 0.
    playerScreenY = player->Get().DrawPosition().Y + offsets_.OffsetY / OffscreenPixelsPerMapPixel;
  }
  messagesyntax::GameStateValues values{areas_->Rules, areas_->Roles};
  windows_->Update(playerScreenY, values, areas_->Windows, &areas_->Pictures);
  if (project_) {
    if (base::Result<> updated = pictures_->Update(values, *project_); !updated) return updated;
  }
  animations_->Update(areas_->Animations);

  const scene::Size offscreen = manager.OffscreenSize();
  UpdatePictureTouch(areas_->Moves, offscreen.Width, offscreen.Height);
  if (base::Result<> updated = map_->Update(manager, areas_->Moves); !updated) return updated;
  animationEvents_.clear();
  UpdateMarker();
  // Dropped once the map and the marker have been updated, so one press does not carry into the
  // next tick.
  mapInput_.PressedX = mapInput_.PressedY = -1;

  // A touch on the header or on a picture stops here and starts no event on the map. With keys as
  // the last device those checks do not count, since no touch is involved.
  const bool touchPropagates =
      (!headerIncludesInput && mapInput_.TriggeredPictureID == 0 && mapInput_.ReleasedPictureID == 0) ||
      host_.Input->IsLastDeviceKeys();
  if (!isTitle_ && touchPropagates) {
    if (base::Result<> ran = RunEventIfNeeded(areas_->Moves, itemPreviewPopupVisible, inventoryHeight); !ran) {
      return ran;
    }
  }

  offscreenWidth_ = offscreen.Width;
  offscreenHeight_ = offscreen.Height;
  // Runs after the map and the events have moved things, so the offset fits this tick's positions.
  // Without a room, or when UpdateOffset fails, the earlier offsets stay.
  if (const data::Room* room = map_->CurrentRoom()) {
    const ScreenLayout layout{offscreenWidth_, offscreenHeight_, manager.LogicalHeight() >= ExtraBottomGridHeight,
                              screen_->ShakeOffset()};
    base::Result<ScreenOffset> offsets = UpdateOffset(*camera_, areas_->Moves, *room, layout);
    if (!offsets) return base::Fail(offsets.error());
    offsets_ = *offsets;
  }
  if (base::Result<> images = UpdateRoomImages(); !images) return images;
  // What the game played failed (the saved music, a sound of an animation):
  // the audio manager keeps the error until it is taken, so that it ends
  // this tick as the game's own error.
  if (std::optional<base::Error> played = host_.Audio->TakeError()) return base::Fail(*played);
  return {};
}

// Relies on ids that only rise: with a saved last id of 40, a running interpreter 40 counts as
// carried over and 41 does not. The item interpreter may be null, which counts as not running.
bool Game::SavedInterpreterRunning() const {
  auto carried = [this](const InterpreterInterface* interpreter) {
    return interpreter != nullptr && interpreter->ID() <= savedLastInterpreterID_;
  };
  if (savedLastInterpreterID_ <= 0) return false;
  if (carried(map_->ItemInterpreter())) return true;
  for (const Map::InterpreterSet* set : {&map_->MainSet(), &map_->ParallelSet()}) {
    for (const auto& [id, interpreter] : *set) {
      if (carried(interpreter.get())) return true;
    }
  }
  return false;
}

bool Game::ShouldShowMarker() const {
  return !markerAlwaysHidden_ && playerControlEnabled_ &&
         (map_->UserMoves().IsPlayerMovingByUserInput || mapInput_.TriggeringFailed);
}

// A failed trigger shows the marker until its animation ends. While the marker may not show, the
// failure is forgotten, so it does not turn up later when control comes back.
void Game::UpdateMarker() {
  if (!ShouldShowMarker()) {
    mapInput_.TriggeringFailed = false;
    return;
  }
  // The animation runs once through the marker image's cells.
  const std::shared_ptr<veskel::Image> strip = host_.Assets->GetImage(MarkerImagePath);
  marker_.Update(*strip);
  if (marker_.IsAnimationTerminated(*strip)) mapInput_.TriggeringFailed = false;
}

// Compares the flags the game holds with the project's. Each rule sets its flag when done, so it
// runs once although this is called every tick.
void Game::MigrateOldDataIfNeeded() {
  const data::System* system = project_ && project_->System ? project_->System.get() : nullptr;
  if (system == nullptr) return;
  if (!supportWideMap_ && system->SupportWideMap) {
    if (const auto shift = host_.Shifts.find(project_->GameKey); shift != host_.Shifts.end()) {
      // Events shift by tiles and pictures by pixels: a shift of 5 tiles moves the pictures by 80.
      map_->ShiftEvents(shift->second.X, shift->second.Y);
      pictures_->ShiftPositions(static_cast<double>(shift->second.X * TilePixels),
                                static_cast<double>(shift->second.Y * TilePixels));
    } else {
      // A key the build does not know keeps the save playable as it is.
      host_.Log->Log("gamestate: no wide-map shift for the game key " + project_->GameKey +
                     "; the saved positions are kept");
    }
    // Set even when no shift was found, or the message would be logged every tick.
    supportWideMap_ = true;
  }
  if (!allowPlayerDiagonalMove_ && system->AllowPlayerDiagonalMove) {
    // Only the old default changes, from Speed5 to Speed4; a player at Speed3 keeps it.
    if (playerSpeed_ == StraightPlayerSpeed) playerSpeed_ = DiagonalPlayerSpeed;
    allowPlayerDiagonalMove_ = true;
  }
}

// A save that is not allowed now returns success without making a request. Only an id generated
// here joins waitingRequestIDs_; a caller passing its own id has to wait for the answer itself. An
// encoding error is fatal, not returned.
base::Result<> Game::RequestSaveProgress(int64_t requestID, SceneManager& manager) {
  if (isTitle_ || !manager.CanSaveProgress()) return {};
  if (requestID == 0) {
    requestID = manager.GenerateRequestID();
    waitingRequestIDs_.insert(requestID);
  }
  easymsgpack::Writer writer;
  if (base::Result<> written = EncodeMsgpack(writer); !written) {
    base::Fatalf("gamestate: msgpack encoding error: %v", written.error().Message());
  }
  const std::string& bytes = writer.bytes();
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  manager.RequestSaveProgress(requestID, data);
  // Must follow the request, because the move empties the bytes the request reads.
  manager.SetProgress(std::move(data));
  return {};
}

base::Result<> Game::RequestSavePermanentVariable(int64_t requestID, SceneManager& manager,
                                                  int64_t permanentVariableID, int64_t variableID) {
  base::Result<int64_t> value = variables_->VariableValue(variableID);
  if (!value) return base::Fail(value.error());
  manager.RequestSavePermanentVariable(requestID, permanentVariableID, *value);
  return {};
}

// While a window is busy and takes keys, the menu stays closed whatever the flag says.
bool Game::CanShowBackButtonMenu() const {
  if (windows_->IsKeyActionable() && windows_->IsBusy(0)) return false;
  return backButtonMenuEnabled_;
}

base::Result<> Game::StartItemCommands(SceneManager& manager, int64_t itemID) {
  // Kept here as in Update, so that the roles have a manager even when the commands start outside
  // a tick.
  manager_ = &manager;
  return map_->StartItemCommands(manager, areas_->Moves, itemID);
}

base::Result<> Game::StartCombineCommands(SceneManager& manager, const data::Combine* combine) {
  manager_ = &manager;
  return map_->StartCombineCommands(manager, areas_->Moves, combine);
}

// Both volumes are percentages and multiply: a master of 80 and a volume of 50 play at 0.4.
void Game::SetBGM(const data::Game& project, std::string_view name, int64_t volume) {
  if (name.empty()) {
    host_.Audio->PauseBGM(0);
    return;
  }
  const double master = static_cast<double>(project.BGMMasterVolume(name)) / 100;
  host_.Audio->PlayBGM(std::string(name), master * (static_cast<double>(volume) / 100), 0);
}

}  // namespace gamestate
