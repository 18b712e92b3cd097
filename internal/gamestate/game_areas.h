// The game's faces by area (only the game's own files include this): each
// class implements one group of the interpreter's services or one set of
// roles over the records the Game owns, forwarding to the record that holds
// the state. Areas gathers them and the Services record they make up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/animation/animations.h"
#include "internal/camera/camera.h"
#include "internal/effectrand/effectrand.h"
#include "internal/gamestate/evaluator.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/map_draw.h"
#include "internal/gamestate/map_input.h"
#include "internal/gamestate/map_layers.h"
#include "internal/gamestate/room_images.h"
#include "internal/gamestate/services.h"
#include "internal/movecharacterstate/movecharacterstate.h"
#include "internal/picture/picture.h"
#include "internal/tileset/tileset.h"
#include "internal/window/window.h"
#include "internal/weather/weather.h"
#include "internal/world/world.h"

namespace gamestate::detail {

// The tilesets' passage data in the asset store.
class StoreMetadata final : public tileset::Metadata {
 public:
  // Only a reference is kept, so the store has to outlive this object and whoever reads tile data
  // through it. MovesArea and DrawArea keep a reference to a tileset::Metadata in their turn.
  explicit StoreMetadata(assets::Store& store) : store_(store) {}
  // The const covers this object alone: store_ is a reference, so the body may still call methods
  // that change the store. The same holds for the const methods of the other areas and the Game
  // they refer to.
  Entry GetMetadata(std::string_view imageName) const override;

 private:
  assets::Store& store_;
};

// The message windows, and the scene manager as they see it.
class WindowArea final : public WindowServices, public window::SceneManager {
 public:
  // The type is written gamestate::Game because inside this class the plain name Game is the
  // method required by window::SceneManager. For the same reason the methods below spell out
  // gamestate::SceneManager: the plain name is the inherited base class.
  explicit WindowArea(gamestate::Game& game) : game_(game) {}

  void AbortForInterpreter(InterpreterID id) override;
  bool CanWindowProceed(InterpreterID id) override;
  bool IsWindowAnimating(InterpreterID id) override;
  bool IsWindowBusy(InterpreterID id) override;
  bool IsBusyWithChoosing() override;
  void CloseWindowsForInterpreter(InterpreterInterface& interpreter) override;
  // The string views and the style are only lent for the call. Whatever a window has to show after
  // the call returns must be copied out of them.
  bool ShowBalloon(const world::Caller& speaker, int64_t pictureID, const data::UUID& contentID,
                   std::string_view balloonType, const data::MessageStyle& style, std::string_view coordinateType,
                   int64_t x, int64_t y, double anchorX, double anchorY) override;
  void ShowMessage(const world::Caller& speaker, int64_t pictureID, const data::UUID& contentID,
                   std::string_view background, std::string_view positionType, std::string_view textAlign,
                   const data::MessageStyle& style) override;
  // Errors come back in the Result, which callers have to check and pass on; ShowMessage returns
  // nothing and so has no such way to report one.
  base::Result<> ShowChoices(gamestate::SceneManager& manager, const world::Caller& caller,
                             const std::vector<data::UUID>& choiceIDs,
                             const std::vector<data::ChoiceCondition>& conditions, bool cancelable) override;
  // Takes the caller and the conditions in the same form as ShowChoices, and can fail too, so the
  // index may be read only after the Result has been checked.
  base::Result<int64_t> RealChoiceIndex(gamestate::SceneManager& manager, int64_t chosenIndex,
                                        const world::Caller& caller,
                                        const std::vector<data::ChoiceCondition>& conditions) override;
  bool HasChosenWindowIndex() override;
  // The plain number has no value set apart for "nothing chosen yet", so HasChosenWindowIndex is
  // the question to ask first.
  int64_t ChosenWindowIndex() override;

  // window::SceneManager, over the manager of the tick.
  const data::Game& Game() override;
  std::pair<int64_t, int64_t> OffscreenSize() override;
  int64_t BottomOffset() override;

 private:
  // The speaking character of the caller's event, shared with the windows.
  std::shared_ptr<window::Character> Speaker(const world::Caller& speaker);

  // Not owned. The Game reaches its areas through areas_, so the reference stays good as long as
  // the Game keeps them; being a reference, it also makes the area impossible to assign.
  gamestate::Game& game_;
};

// Switches, variables, self switches and lists for the interpreter. Answers come in three forms: a
// Result where the call can fail (SwitchValue, ListPopBack), an optional where a value may be
// absent (ListGet, ListFindIndex), and a bare number for ListSize.
class VariableArea final : public VariableServices {
 public:
  explicit VariableArea(Game& game) : game_(game) {}

  base::Result<bool> SwitchValue(int64_t id) override;
  base::Result<> SetSwitchValue(int64_t id, bool value) override;
  base::Result<> SetSwitchRefValue(int64_t id, bool value) override;
  base::Result<> SetSwitchLocalRefValue(InterpreterID interpreterID, int64_t id, bool value) override;
  // The key is the event's ID plus the switch's ID. No map or room is passed, so a caller cannot
  // name an event of another room through this method.
  base::Result<> SetSelfSwitchValue(int64_t eventID, int64_t id, bool value) override;
  base::Result<int64_t> VariableValue(int64_t id) override;
  base::Result<> SetVariableValue(int64_t id, int64_t value) override;
  void ClearAllSwitches() override;
  void ClearAllVariables() override;
  void ClearAllSelfSwitches() override;
  int64_t ListSize(int64_t list) override;
  // The record is taken by value: a caller that is done with it can move it in and save a copy.
  base::Result<> ListPushBack(int64_t list, variables::ListRecord record) override;
  // The removed record is handed back by value, and the Result keeps a failed call apart from a
  // record that merely holds nothing of interest.
  base::Result<variables::ListRecord> ListPopBack(int64_t list) override;
  // An empty optional is the only sign of a missing value. A stored 0 is a value like any other,
  // so test the optional and not the number in it.
  std::optional<int64_t> ListGet(int64_t list, int64_t index, std::string_view key) override;
  base::Result<> ListSet(int64_t list, int64_t index, std::string_view key, int64_t value) override;
  base::Result<> ListInsert(int64_t list, int64_t index, variables::ListRecord record) override;
  base::Result<> ListDelete(int64_t list, int64_t index) override;
  base::Result<> ListSort(int64_t list, const std::vector<variables::ListSortCondition>& conditions) override;
  // Index 0 is a match on the first record. Code that tests the number instead of the optional
  // would take that match for a miss.
  std::optional<int64_t> ListFindIndex(int64_t list,
                                       const std::vector<variables::ListMatchCondition>& conditions) override;
  void ListShuffle(int64_t list) override;
  void ListClear(int64_t list) override;

 private:
  Game& game_;
};

// The map, its events, the player and the running interpreters as the interpreter's services see
// them. MovesArea offers several methods of the same name to the map's own side (NewInterpreter,
// RecycleInterpreter, IsMainSequenceEventExecuting), so a change of behavior in one has to be
// weighed against the other.
class MapArea final : public MapServices {
 public:
  explicit MapArea(Game& game) : game_(game) {}

  base::Result<InterpreterID> GenerateInterpreterID() override;
  character::Character* Character(int64_t mapID, int64_t roomID, int64_t eventID) override;
  bool IsCurrentRoom(int64_t mapID, int64_t roomID) override;
  // The list is lent by reference. To hold on to an event past a change of the list, copy its
  // shared_ptr rather than keep a reference to the element.
  const std::vector<std::shared_ptr<data::Event>>& CurrentEvents() override;
  EventPage CurrentPage(const character::Character& event) override;
  std::optional<TileEvent> ExecutableEventAtPlayer(int64_t triggers) override;
  base::Result<> RefreshEvents(gamestate::SceneManager& manager) override;
  void SetPlayerDir(data::Dir dir) override;
  character::Point PlayerPosition() override;
  // The interpreter comes as a plain pointer, unlike the unique_ptr of the Add methods below, so
  // no ownership passes with it.
  base::Result<> TransferPlayerImmediately(int64_t roomID, int64_t x, int64_t y,
                                           InterpreterInterface* interpreter) override;
  bool IsMainSequenceEventExecuting() override;
  bool IsPlayerMovingByUserInput() override;
  void FinishPlayerMovingByUserInput() override;
  base::Result<> CancelTouchMove() override;
  // Despite the form of the name the answer is an InterpreterState, not a bool, so callers compare
  // it with the state they mean.
  InterpreterState IsInterpreterTerminated(InterpreterID id) override;
  // Ownership passes with the call, here and in the two Add methods below. Since the pointer is
  // taken by value, the caller no longer has the interpreter even when the Result is an error;
  // anything needed from it, such as its ID, has to be read beforehand.
  base::Result<> AddInterpreter(std::unique_ptr<InterpreterInterface> interpreter) override;
  base::Result<> AddNonPageRouteInterpreter(std::unique_ptr<InterpreterInterface> interpreter) override;
  base::Result<> AddParallelInterpreter(std::unique_ptr<InterpreterInterface> interpreter) override;
  void RemoveNonPageRoutes(int64_t eventID) override;
  // On success the caller owns the interpreter until it moves it into one of the Add methods or
  // gives it back through RecycleInterpreter.
  base::Result<std::unique_ptr<InterpreterInterface>> NewInterpreter(gamestate::SceneManager& manager,
                                                                     InterpreterStart start) override;
  // Takes the finished interpreter for good: the caller's pointer is empty afterwards, and
  // references into the interpreter must not be used any more.
  void RecycleInterpreter(std::unique_ptr<InterpreterInterface> finished) override;

 private:
  Game& game_;
};

// Weather, fades, shaking, tint, camera and room images. None of the methods that start an effect
// takes a callback, so a command that waits for the end has to poll the matching question:
// IsScreenFading, IsShaking, IsChangingTint or CameraIsMoving.
class ScreenArea final : public ScreenServices {
 public:
  explicit ScreenArea(Game& game) : game_(game) {}

  void SetWeather(std::string_view type) override;
  // FadeIn and FadeOut take only a time, so a fade in a certain color needs this call before it.
  void SetFadeColor(veskel::RGBA64 color) override;
  void FadeIn(int64_t time) override;
  void FadeOut(int64_t time) override;
  bool IsScreenFadedOut() override;
  bool IsScreenFading() override;
  bool IsScreenFlooded() override;
  void StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction) override;
  void StopShaking() override;
  bool IsShaking() override;
  void StartTint(int64_t time, std::string_view tweenType, double red, double green, double blue,
                 double gray) override;
  bool IsChangingTint() override;
  void FreezeScreen() override;
  // The three focus methods share valueType, value and tweenType. The two aimed at a character or
  // an animation node also take follow, as those targets can move; a point of the map cannot.
  base::Result<> CameraFocusMap(int64_t x, int64_t y, std::string_view valueType, int64_t value,
                                std::string_view tweenType, double centerX, double centerY) override;
  base::Result<> CameraFocusCharacter(int64_t eventID, std::string_view valueType, int64_t value,
                                      std::string_view tweenType, bool follow) override;
  base::Result<> CameraFocusAnimationNode(int64_t animationID, std::string_view nodeName, std::string_view valueType,
                                          int64_t value, std::string_view tweenType, bool follow) override;
  bool CameraIsMoving() override;
  // Images are named per map and room, the same pair of IDs by which Game::UpdateRoomImages looks
  // up its records for the room being shown.
  void SetBackground(int64_t mapID, int64_t roomID, std::string imageName) override;
  void SetForeground(int64_t mapID, int64_t roomID, std::string imageName) override;
  // No entry and an entry with an empty name are two different answers, and the optional keeps
  // them apart; do not fold one into the other.
  std::optional<std::string> Background(int64_t mapID, int64_t roomID) override;
  std::optional<std::string> Foreground(int64_t mapID, int64_t roomID) override;

 private:
  Game& game_;
};

// Hints and items, reachable both whole, through the references of Hints and Items, and by single
// operations. A change made directly on the references does not pass through the single methods,
// so whatever those do besides is not done.
class InventoryArea final : public InventoryServices {
 public:
  explicit InventoryArea(Game& game) : game_(game) {}

  hints::Hints& Hints() override;
  void PauseHint(int64_t id) override;
  void ActivateHint(int64_t id) override;
  void CompleteHint(int64_t id) override;
  items::Items& Items() override;
  void AddItem(int64_t id) override;
  void RemoveItem(int64_t id) override;
  // Both arguments are plain integers and the target comes first: InsertItemBefore(7, 3) names 7
  // as the target and 3 as the item to insert. The compiler cannot notice a swap.
  void InsertItemBefore(int64_t targetID, int64_t id) override;
  void SetEventItem(int64_t id) override;
  // Three flags in a row convert silently into one another, so check their order at each call:
  // wait, cancelable, skipCommands.
  void ShowInventory(int64_t group, bool wait, bool cancelable, bool skipCommands) override;
  void HideInventory() override;
  bool InventoryVisible() override;
  void DisableNewGameButton() override;
  void ShakeStartGameButton() override;

 private:
  Game& game_;
};

// Settings, saving, ads and the minigame for the interpreter. The Request methods carry the
// caller's requestID, by which an answer can be matched to its request.
class AccessorArea final : public GameAccessors {
 public:
  explicit AccessorArea(Game& game) : game_(game) {}

  void SetAutoSaveEnabled(bool enabled) override;
  void SetPlayerControlEnabled(bool enabled) override;
  void SetHeaderControlEnabled(bool enabled) override;
  void SetBackButtonMenuEnabled(bool enabled) override;
  bool IsPlayerControlEnabled() override;
  bool IsHeaderControlEnabled() override;
  bool IsBackButtonMenuEnabled() override;
  bool CanAutoSave() override;
  void SetPlayerSpeed(data::Speed speed) override;
  data::Speed PlayerSpeed() override;
  void Clear() override;
  void ShowCredits(bool closeButton) override;
  void SetAltImageDir(std::string dir) override;
  std::string LocalizedText(const data::UUID& id) override;
  // An error in the Result concerns making the request. RequestRewardedAds and
  // RequestSavePermanentMinigame return nothing, so their callers learn of no failure from the
  // call itself.
  base::Result<> RequestSaveProgress(int64_t requestID, gamestate::SceneManager& manager) override;
  // The permanent variable's ID comes before the ordinary variable's; both are int64_t, so a swap
  // compiles.
  base::Result<> RequestSavePermanentVariable(int64_t requestID, gamestate::SceneManager& manager,
                                              int64_t permanentVariableID, int64_t variableID) override;
  void RequestRewardedAds(int64_t requestID, gamestate::SceneManager& manager, bool force) override;
  // Handed out as a pointer, so check it before use. The return type is qualified because within
  // the class Minigame means this method.
  gamestate::Minigame* Minigame() override;
  void InitMinigame(int64_t id, int64_t reqScore, int64_t score) override;
  void ShowMinigame(int64_t lastActiveAt) override;
  void HideMinigame() override;
  void RequestSavePermanentMinigame(int64_t requestID, gamestate::SceneManager& manager, int64_t minigameID,
                                    int64_t score, int64_t lastActiveAt) override;

 private:
  Game& game_;
};

// The map's host, the moves by input and map input, the move-character
// states' and the camera's view of the game.
class MovesArea final : public MapHost,
                        public MapInputGame,
                        public movecharacterstate::GameState,
                        public camera::Game {
 public:
  // Both arguments are kept by reference and must outlive the area. The game's type is qualified
  // because the base camera::Game brings its own name Game into the class.
  MovesArea(gamestate::Game& game, const tileset::Metadata& metadata) : game_(game), metadata_(metadata) {}

  // MapHost
  base::Result<bool> MeetsPageCondition(gamestate::SceneManager& manager, const data::Condition& condition,
                                        const world::Caller& caller) override;
  Aborter& InterpreterAborter() override;
  void SetBGM(std::string_view name, int64_t volume) override;
  base::Result<std::unique_ptr<InterpreterInterface>> NewInterpreter(gamestate::SceneManager& manager,
                                                                     InterpreterStart start) override;
  // Takes no start and returns no Result: unlike NewInterpreter it has no way to report a failure.
  std::unique_ptr<InterpreterInterface> NewBlankInterpreter() override;
  // The interpreter is lent by reference, so the map still owns it while it runs and afterwards.
  base::Result<> UpdateInterpreter(gamestate::SceneManager& manager, InterpreterInterface& interpreter) override;
  void RecycleInterpreter(std::unique_ptr<InterpreterInterface> finished) override;
  base::Result<> AbortPlayerInterpreter() override;
  assets::Store& Assets() override;
  const tileset::Metadata& TileSetMetadata() override;

  // PlayerMoveGame and MapInputGame
  UserMove& UserMoves() override;
  bool IsPlayerControlEnabled() const override;
  bool IsMainSequenceEventExecuting() const override;
  // Asks about a tile given by the caller, where MapArea::ExecutableEventAtPlayer takes no
  // position and asks about the player's own.
  std::optional<TileEvent> ExecutableEventAt(int64_t x, int64_t y, int64_t triggers) override;
  character::Character& Player() override;
  gamestate::Passability& CurrentPassability() override;
  bool AllowPlayerDiagonalMove() const override;
  data::Speed PlayerSpeed() const override;
  bool CanAutoSave() const override;
  // Unlike AccessorArea's method of this name it takes no request ID and no scene manager, as it
  // is called for the moves and not for a command of the interpreter.
  base::Result<> RequestSaveProgress() override;
  bool IsPlayerInterpreterInMainSet() const override;
  void RemovePlayerInterpreter() override;
  // Returns a bare number where VariableArea::VariableValue returns a Result, so an error cannot
  // travel to the caller through this signature.
  int64_t VariableValue(int64_t id) override;
  // The program is taken by value and may be moved in. A move without a target event is told by
  // the empty optional, not by some special ID.
  base::Result<int64_t> StartPlayerMoveProgram(data::CommandList program,
                                               std::optional<int64_t> targetEventID) override;
  input::State& Input() override;
  MapInputState& MapInput() override;
  bool IsTitle() const override;
  bool JustAfterSettingRoomID() const override;
  bool IsWindowBusy() const override;
  bool InventoryVisible() const override;
  character::Point Offset() const override;
  character::Point OffscreenSize() const override;
  std::string_view DefaultInputMode() const override;
  void ShowMarker() override;
  void HideMarker() override;
  void ResetMarkerAnimation() override;
  void SetMarkerPosition(int64_t x, int64_t y) override;
  base::Result<bool> TryRunDirectEvent(int64_t x, int64_t y) override;
  int64_t TouchingPictureID(character::Point pointer, character::Point offset, character::Point screenSize) override;

  // movecharacterstate::GameState
  character::Character* Character(int64_t mapID, int64_t roomID, int64_t eventID) override;
  data::Dir DirToCharacter(int64_t mapID, int64_t roomID, int64_t srcEventID, int64_t dstEventID) override;
  bool MapEventExistsAt(int64_t x, int64_t y) override;
  bool MapPassableAt(bool through, int64_t x, int64_t y, bool ignoreCharacters, int64_t tileXNum,
                     int64_t tileYNum) override;
  int64_t MapTileTagAt(int64_t x, int64_t y) override;
  // The map returned belongs to this area: search_ holds the latest one, and noRoom_ stands in
  // while there is no room. Finish with the reference before calling again, since the next search
  // replaces what search_ holds; two searches cannot keep their maps side by side.
  path::Map& MapForPath(bool through, bool ignoreCharacters, int64_t tileXNum, int64_t tileYNum) override;
  int64_t RandomValue(int64_t min, int64_t max) override;
  std::pair<int64_t, int64_t> RoomSize() override;
  base::Result<int64_t> ValueByValueType(int64_t interpreterID, data::ValueType valueType, int64_t value) override;

  // camera::Game
  camera::NodePosition AnimationNodePosition(int64_t animationID, std::string_view nodeName) override;
  const character::Character* CharacterInCurrentRoom(int64_t eventID) override;

 private:
  // The map of a search while there is no room: no tile can be entered.
  class NoRoomMap final : public path::Map {
   public:
    // A nested class has no implicit link to the object around it, so the enclosing area is handed
    // in and kept by reference.
    explicit NoRoomMap(MovesArea& moves) : moves_(moves) {}
    // Still forwards to the area, so that the question about events has a single answer with or
    // without a room.
    bool EventExistsAt(int64_t x, int64_t y) override { return moves_.MapEventExistsAt(x, y); }
    // A refusal for every tile lets the search run as usual and find no way: from (3, 4) to (5,
    // 4), the step to (4, 4) is already turned down. The caller needs no special case for a
    // missing room.
    bool PassableAt(int64_t, int64_t) override { return false; }
    int64_t TileTagAt(int64_t, int64_t) override { return 0; }

   private:
    MovesArea& moves_;
  };

  gamestate::Game& game_;
  const tileset::Metadata& metadata_;
  // The map of the latest search (MapForPath).
  std::optional<gamestate::MapForPath> search_;
  // Built with a reference to this very object, which is only stored at that moment and not yet
  // used. A copied MovesArea would have a noRoom_ that still refers to the original, so the area
  // has to stay where it was built.
  NoRoomMap noRoom_{*this};
};

// The game's roles as the rules, the iterator and the message texts read
// them.
class RolesArea final : public world::InputView,
                        public world::View,
                        public world::MapView,
                        public world::PicturesView,
                        public world::AnimationsView,
                        public world::InterpreterVariables,
                        public world::Targets,
                        public world::Conditions,
                        public world::Tables,
                        public world::Random {
 public:
  explicit RolesArea(Game& game) : game_(game) {}

  world::Point PointerPosition() const override;
  int64_t PressCount() const override;
  int64_t PrevPressCount() const override;
  bool KeyTriggered(std::string_view key) const override;
  bool KeyPressed(std::string_view key) const override;
  bool KeyReleased(std::string_view key) const override;
  world::Device LastDevice() const override;

  world::Point Offset() const override;
  world::Point RecordedOffscreenSize() const override;

  int64_t CurrentMapID() const override;
  int64_t CurrentRoomID() const override;
  bool IsMainSequenceEventExecuting() const override;
  bool IsPlayerMovingByUserInput() const override;
  bool EventExistsAtPlayer() const override;
  // A missing character is an empty optional here, while MapArea and MovesArea answer the same
  // three IDs with a pointer to the character itself.
  std::optional<world::CharacterView> Character(int64_t mapID, int64_t roomID, int64_t eventID) const override;
  world::Point PressedTile() const override;
  int64_t TileTag(int64_t x, int64_t y) const override;

  int64_t TriggeredPictureID() const override;
  int64_t PressedPictureID() const override;
  int64_t ReleasedPictureID() const override;
  // PointF here, world::Point in PictureArea and animation::Point in AnimationArea: three views of
  // a picture's position, to be kept in step when its meaning changes.
  world::PointF PicturePosition(int64_t id) const override;
  world::Point PictureSize(int64_t id) const override;

  bool IsAnimationPlaying(int64_t id) const override;
  int64_t AnimationEventValue(int64_t id, std::string_view key) const override;

  // The readings above are const and cannot fail. From here on the methods are not const, and all
  // but TableRecordsCount and RandomUpTo return a Result to be checked.
  base::Result<int64_t> ArgNumberVariableValue(int64_t interpreterID, int64_t index) override;
  base::Result<std::string> ArgStringVariableValue(int64_t interpreterID, int64_t index) override;
  // Gives the ID of a text, not the text; turning it into words takes a further lookup such as
  // AccessorArea::LocalizedText.
  base::Result<data::UUID> ArgLocalizedStringVariableValue(int64_t interpreterID, int64_t index) override;
  base::Result<int64_t> LocalNumberVariableValue(int64_t interpreterID, int64_t index) override;

  base::Result<> SetVariableValue(int64_t id, int64_t value) override;
  base::Result<> SetLocalNumberVariableValue(int64_t interpreterID, int64_t index, int64_t value) override;

  base::Result<bool> MeetsCondition(const data::Condition& condition, const world::Caller& caller) override;

  base::Result<int64_t> TableRecordID(std::string_view table, int64_t index) override;
  int64_t TableRecordsCount(std::string_view table) override;
  base::Result<easymsgpack::Value> InterfaceToTableValue(int64_t interpreterID,
                                                         const data::TableValueArgs& reference) override;

  uint64_t RandomUpTo(uint64_t max) override;

 private:
  Game& game_;
};

// The pictures and animations: the services, the pictures' drawer of the
// animations at their origin, and the talking animations of the message
// windows on pictures.
class PictureArea final : public PictureServices,
                          public picture::PictureAnimationDrawer,
                          public window::Pictures {
 public:
  // The two removers are given the constructor's argument rather than the member game_, so they do
  // not depend on the order in which the members are set up.
  explicit PictureArea(Game& game) : game_(game), pictureRemover_(game), animationRemover_(game) {}

  bool CanPicturesProceed() override;
  world::Point PicturePosition(int64_t id) override;
  std::optional<world::PointF> AnimationNodePosition(int64_t animationID, std::string_view nodeName) override;
  void SetAnimationEventValue(int64_t animationID, std::string_view key, int64_t value) override;
  int64_t AnimationEventValue(int64_t animationID, std::string_view key) override;
  picture::Pictures& Pictures() override;
  animation::Animations& Animations() override;
  world::Remover& PictureRemover() override { return pictureRemover_; }
  world::Remover& AnimationRemover() override { return animationRemover_; }
  // game_picture_services.cpp
  std::shared_ptr<picture::Character> TextPictureSpeaker(int64_t mapID, int64_t roomID, int64_t eventID) override;
  // Origin and target have the same type and stand side by side, origin first, so a swap compiles.
  // On success the Result carries a number, which may be read only after the check for an error.
  base::Result<int64_t> PlayAnimation(int64_t callerEventID, int64_t animationID, std::string_view animationName,
                                      const animation::AnimationPosition& origin,
                                      const animation::AnimationPosition& target, std::string_view priority,
                                      std::string_view playType, double speed) override;
  std::shared_ptr<veskel::Image> PictureImage(std::string_view name) override;

  // picture::PictureAnimationDrawer
  void DrawPictureOriginAnimations(veskel::Image& screen, int64_t pictureID) override;

  // window::Pictures
  void StartAnimation(int64_t pictureID, const data::PictureAnim& animation) override;
  void StopAnimation(int64_t pictureID) override;

 private:
  // Pictures and animations each need a world::Remover, and one class can implement Remove(id) in
  // only one way. Two small nested objects keep the same ID from being taken for the wrong kind.
  class PictureEraser final : public world::Remover {
   public:
    explicit PictureEraser(Game& game) : game_(game) {}
    void Remove(int64_t id) override;
    void RemoveAll() override;
    // The IDs come back in a vector of their own, so the caller can remove pictures while walking
    // through it.
    std::vector<int64_t> IDsIn(int64_t first, int64_t last) const override;

   private:
    Game& game_;
  };
  class AnimationEraser final : public world::Remover {
   public:
    explicit AnimationEraser(Game& game) : game_(game) {}
    void Remove(int64_t id) override;
    void RemoveAll() override;
    std::vector<int64_t> IDsIn(int64_t first, int64_t last) const override;

   private:
    Game& game_;
  };

  Game& game_;
  PictureEraser pictureRemover_;
  AnimationEraser animationRemover_;
};

// The game as the animations see it.
class AnimationArea final : public animation::GameState {
 public:
  explicit AnimationArea(Game& game) : game_(game) {}

  // Animations get only a point, never the character, so they can follow it but not change it.
  std::optional<animation::Point> CharacterInCurrentRoom(int64_t eventID) override;
  animation::Point Offset() override;
  animation::Point PicturePosition(int64_t pictureID) override;
  animation::Size ScreenSize() override;
  void SetAnimationEventValue(int64_t animationID, std::string_view key, int64_t value) override;
  // Has the parameters of ScreenArea::StartShaking, which lets an animation shake the screen
  // without knowing the screen's records.
  void StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction) override;

 private:
  Game& game_;
};

// The game as its map frame, its tile layers, its passes of characters and
// its room images see it.
class DrawArea final : public MapDrawGame, public TileLayerGame, public CharacterPassGame, public RoomImageGame {
 public:
  // The metadata is stored as a reference and handed on unchanged by TileSetMetadata, so it must
  // outlive this area and the tile layers that ask for it.
  DrawArea(Game& game, const tileset::Metadata& metadata) : game_(game), metadata_(metadata) {}

  // MapDrawGame
  ScreenOffset Offset() const override;
  int64_t RoomHeight() const override;
  bool FreezeScreen() const override;
  const tint::Tint& ScreenTint() const override;
  bool ShouldShowMarker() const override;
  void DrawRoomImage(veskel::Image& mapImage, std::string_view position, int64_t x, int64_t y) override;
  void DrawTiles(veskel::Image& mapImage, TilePass pass, int64_t offscreenX, int64_t offscreenY) override;
  void DrawCharacters(veskel::Image& mapImage, TilePass pass, int64_t offsetX, int64_t offsetY) override;
  void DrawPictures(veskel::Image& image, std::string_view layer, int64_t offsetX, int64_t offsetY) override;
  void DrawAnimations(veskel::Image& image, std::string_view priority, int64_t offsetX, int64_t offsetY) override;
  void DrawGroundAnimations(veskel::Image& mapImage, std::string_view position, int64_t x, int64_t y) override;
  void DrawWeather(veskel::Image& mapImage) override;
  void DrawScreenEffects(veskel::Image& mapImage) override;
  void DrawMarker(veskel::Image& screen, int64_t offscreenX, int64_t offscreenY) override;

  // TileLayerGame
  const data::Room* CurrentRoom() const override;
  const std::vector<std::shared_ptr<data::TileSet>>& TileSets() const override;
  const tileset::Metadata& TileSetMetadata() const override { return metadata_; }
  std::shared_ptr<veskel::Image> TileSetImage(std::string_view name) override;

  // CharacterPassGame
  size_t EventCount() const override;
  // The index is a position in the map's event list, from 0 up to but not including EventCount().
  // It is not the event's ID, which DrawCharacterOriginAnimations takes.
  character::Character& EventCharacter(size_t index) override;
  const data::Page* EventPage(size_t index) const override;
  character::Character* Player() override;
  void DrawCharacterOriginAnimations(veskel::Image& screen, int64_t eventID, int64_t offsetX,
                                     int64_t offsetY) override;

  // RoomImageGame
  bool AssetExists(std::string_view path) const override;
  // The number returned is the animation's ID, the one RemoveAnimation expects; whoever starts a
  // ground animation has to remember it to be able to end it.
  int64_t PlayGroundAnimation(std::string_view name, std::string_view position) override;
  void RemoveAnimation(int64_t id) override;
  std::unique_ptr<FrameStrip> NewFrameStrip(std::string_view category, std::string_view fileName,
                                            const data::Shader* shader) override;

 private:
  Game& game_;
  const tileset::Metadata& metadata_;
};

// The weather's particles draw from the generator of visual effects.
class WeatherRandom final : public weather::Random {
 public:
  // The generator is shared by reference, so each particle's draw moves on the sequence for its
  // other users too.
  explicit WeatherRandom(effectrand::Generator& effects) : effects_(effects) {}
  int64_t IntBelow(int64_t n) override { return effects_.IntBelow(n); }

 private:
  effectrand::Generator& effects_;
};

// The areas of one game and the Services record over them.
class Areas {
 public:
  // Members are built in the order of their declaration, whatever order the constructor lists them
  // in, and destroyed in reverse. A member that takes another by reference has to stand below it,
  // so reordering the list is not a matter of style.
  explicit Areas(Game& game);

  // First in the list, so it already exists when Moves and Draw, which both need a
  // tileset::Metadata, are built.
  StoreMetadata Metadata;
  WindowArea Windows;
  PictureArea Pictures;
  AnimationArea Animations;
  VariableArea Variables;
  MapArea Map;
  ScreenArea Screen;
  InventoryArea Inventory;
  AccessorArea Accessors;
  MovesArea Moves;
  RolesArea Roles;
  DrawArea Draw;
  WeatherRandom WeatherSource;
  Evaluator Rules;
  // Last, so that the areas it is a record over exist before it and are still there when it is
  // destroyed. The type is qualified because the member bears the same name.
  gamestate::Services Services;
};

}  // namespace gamestate::detail
