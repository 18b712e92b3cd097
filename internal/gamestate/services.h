// What the event interpreter reaches of the running game, split by area so
// that each command family takes only its group: the message windows; the
// pictures and animations; switches, variables and lists; the player, the
// events and the map; weather, screen effects, the camera and backgrounds;
// hints, the inventory and the title; the game's flags and requests; audio.
// The game (Game) implements every group and hands them, with the game's
// roles (internal/world) and its rules (Evaluator), as one Services record
// to every interpreter's Update. Most operations forward to the record that
// owns the state and fix the arguments. Every operation that can fail
// answers with an error value, which the command passes up.
//
//   base::Result<> Handle(Interpreter& self, const data::CommandArgsShake& args, gamestate::Services& game) {
//     game.Screen.StartShaking(args.Power, args.Speed, args.Time, args.Direction);
//     ...
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/data/motion.h"
#include "internal/gamestate/event_page.h"
#include "internal/gamestate/interpreter_interface.h"
#include "internal/gamestate/minigame.h"
#include "internal/variables/variables.h"
#include "internal/world/world.h"
#include "veskel/color.h"

namespace animation {
class Animations;
struct AnimationPosition;
}  // namespace animation

namespace character {
class Character;
struct Point;
}  // namespace character

namespace data {
class Event;
struct ChoiceCondition;
struct MessageStyle;
}  // namespace data

namespace hints {
class Hints;
}  // namespace hints

namespace items {
class Items;
}  // namespace items

namespace movecharacterstate {
class GameState;
}  // namespace movecharacterstate

namespace picture {
class Character;
class Pictures;
}  // namespace picture

namespace veskel {
class Image;
}  // namespace veskel

namespace gamestate {

class Evaluator;

// The message windows. Interpreter id 0 in a question means any
// interpreter. The speaker of a window is the character of the caller's
// event (-1 the player) in the caller's map and room.
class WindowServices : public Aborter {
 public:
  // The windows let the interpreter continue.
  virtual bool CanWindowProceed(InterpreterID id) = 0;
  // A window of the interpreter is opening, closing or typing.
  virtual bool IsWindowAnimating(InterpreterID id) = 0;
  // A window of the interpreter is animating, open or queued, or its choice
  // waits or its picked row still shows.
  virtual bool IsWindowBusy(InterpreterID id) = 0;
  // A choice waits for the player, or its picked row still shows.
  virtual bool IsBusyWithChoosing() = 0;
  // Closes the windows of the interpreter, then of its superior, and so on
  // up the chain.
  virtual void CloseWindowsForInterpreter(InterpreterInterface& interpreter) = 0;
  // Opens a speech balloon; false (nothing opened) when the speaker is not
  // in the current room.
  virtual bool ShowBalloon(const world::Caller& speaker, int64_t pictureID, const data::UUID& contentID,
                           std::string_view balloonType, const data::MessageStyle& style,
                           std::string_view coordinateType, int64_t x, int64_t y, double anchorX,
                           double anchorY) = 0;
  // Queues a message banner; the speaker may be missing.
  virtual void ShowMessage(const world::Caller& speaker, int64_t pictureID, const data::UUID& contentID,
                           std::string_view background, std::string_view positionType, std::string_view textAlign,
                           const data::MessageStyle& style) = 0;
  // Shows the choices whose "visible" condition holds for the caller,
  // marked where their "checked" condition holds; a condition's error is
  // returned and nothing shows.
  virtual base::Result<> ShowChoices(SceneManager& manager, const world::Caller& caller,
                                     const std::vector<data::UUID>& choiceIDs,
                                     const std::vector<data::ChoiceCondition>& conditions, bool cancelable) = 0;
  // The index in the full choice list of the picked visible row; -1 when no
  // entry matches.
  virtual base::Result<int64_t> RealChoiceIndex(SceneManager& manager, int64_t chosenIndex,
                                                const world::Caller& caller,
                                                const std::vector<data::ChoiceCondition>& conditions) = 0;
  // A row was picked since the last ShowChoices, and which (of the rows
  // shown).
  virtual bool HasChosenWindowIndex() = 0;
  virtual int64_t ChosenWindowIndex() = 0;
};

// The pictures and the animations.
class PictureServices {
 public:
  virtual ~PictureServices() = default;
  // The pictures let the interpreter continue.
  virtual bool CanPicturesProceed() = 0;
  // The picture's position, (0, 0) when there is none.
  virtual world::Point PicturePosition(int64_t id) = 0;
  // A node of a playing animation in map pixels; none when either is
  // missing.
  virtual std::optional<world::PointF> AnimationNodePosition(int64_t animationID, std::string_view nodeName) = 0;
  // Records a value of an animation's "keyvalue" event; the table empties
  // after each tick's map update.
  virtual void SetAnimationEventValue(int64_t animationID, std::string_view key, int64_t value) = 0;
  // The value recorded this tick, 0 when none.
  virtual int64_t AnimationEventValue(int64_t animationID, std::string_view key) = 0;
  // The character of the event (-1 the player) in that map and room as a
  // text picture's speaker; null when the map or room is not the current
  // one or no event has it. The speaker does not keep the character: once
  // the map drops it, the speaker does nothing.
  virtual std::shared_ptr<picture::Character> TextPictureSpeaker(int64_t mapID, int64_t roomID,
                                                                 int64_t eventID) = 0;
  // Plays an animation with the game as its place (the animations'
  // PlayAnimation); the id of the animation started, or the error of an
  // unknown position kind or play type.
  virtual base::Result<int64_t> PlayAnimation(int64_t callerEventID, int64_t animationID,
                                              std::string_view animationName,
                                              const animation::AnimationPosition& origin,
                                              const animation::AnimationPosition& target, std::string_view priority,
                                              std::string_view playType, double speed) = 0;
  // The picture image of the name ("pictures/" + name, in its best
  // variant for the language and device); null when the assets hold none.
  virtual std::shared_ptr<veskel::Image> PictureImage(std::string_view name) = 0;
  // The records the picture and animation commands act on, and how the
  // erase commands remove from them.
  virtual picture::Pictures& Pictures() = 0;
  virtual animation::Animations& Animations() = 0;
  virtual world::Remover& PictureRemover() = 0;
  virtual world::Remover& AnimationRemover() = 0;
};

// Switches, self switches, number variables and lists. Ids outside the
// variables' bounds are an error (variables.h).
class VariableServices {
 public:
  virtual ~VariableServices() = default;
  virtual base::Result<bool> SwitchValue(int64_t id) = 0;
  virtual base::Result<> SetSwitchValue(int64_t id, bool value) = 0;
  // The switch whose id number variable `id` holds.
  virtual base::Result<> SetSwitchRefValue(int64_t id, bool value) = 0;
  // The switch whose id the interpreter's local number variable `id` holds.
  virtual base::Result<> SetSwitchLocalRefValue(InterpreterID interpreterID, int64_t id, bool value) = 0;
  // Self switch `id` of the event in the current map and room.
  virtual base::Result<> SetSelfSwitchValue(int64_t eventID, int64_t id, bool value) = 0;
  virtual base::Result<int64_t> VariableValue(int64_t id) = 0;
  virtual base::Result<> SetVariableValue(int64_t id, int64_t value) = 0;
  virtual void ClearAllSwitches() = 0;
  virtual void ClearAllVariables() = 0;
  virtual void ClearAllSelfSwitches() = 0;

  virtual int64_t ListSize(int64_t list) = 0;
  // Inserts at the list's length (at 0 when the list does not exist).
  virtual base::Result<> ListPushBack(int64_t list, variables::ListRecord record) = 0;
  virtual base::Result<variables::ListRecord> ListPopBack(int64_t list) = 0;
  // None when the list, the record or the key does not exist.
  virtual std::optional<int64_t> ListGet(int64_t list, int64_t index, std::string_view key) = 0;
  virtual base::Result<> ListSet(int64_t list, int64_t index, std::string_view key, int64_t value) = 0;
  virtual base::Result<> ListInsert(int64_t list, int64_t index, variables::ListRecord record) = 0;
  virtual base::Result<> ListDelete(int64_t list, int64_t index) = 0;
  virtual base::Result<> ListSort(int64_t list, const std::vector<variables::ListSortCondition>& conditions) = 0;
  virtual std::optional<int64_t> ListFindIndex(int64_t list,
                                               const std::vector<variables::ListMatchCondition>& conditions) = 0;
  // Shuffled with the game's random source.
  virtual void ListShuffle(int64_t list) = 0;
  virtual void ListClear(int64_t list) = 0;
};

// Whether an interpreter is finished, and whether the map holds it at all.
struct InterpreterState {
  bool Terminated = false;
  bool Found = false;
};

// The player, the events of the current room and the map's interpreter
// sets.
class MapServices {
 public:
  virtual ~MapServices() = default;
  // The next interpreter id (the last one plus 1); every new interpreter
  // takes one. Past MaxInterpreterID there is none: an error.
  virtual base::Result<InterpreterID> GenerateInterpreterID() = 0;
  // The character of the event in that map and room, the player for -1;
  // null when the map or room is not the current one or no event has it.
  virtual character::Character* Character(int64_t mapID, int64_t roomID, int64_t eventID) = 0;
  virtual bool IsCurrentRoom(int64_t mapID, int64_t roomID) = 0;
  // The event records of the current room, in their stored order.
  virtual const std::vector<std::shared_ptr<data::Event>>& CurrentEvents() = 0;
  // The event character's current page.
  virtual EventPage CurrentPage(const character::Character& event) = 0;
  // The first executable event on the player's tile whose page has a
  // trigger of the mask (1 "player", 2 "action"); none when the player is
  // through or erased.
  virtual std::optional<TileEvent> ExecutableEventAtPlayer(int64_t triggers) = 0;
  // Chooses every event's page again now.
  virtual base::Result<> RefreshEvents(SceneManager& manager) = 0;

  // 0 to 3 face up, right, down, left; a diagonal keeps a facing that is
  // one of its parts, else turns as the character's SetDir does.
  virtual void SetPlayerDir(data::Dir dir) = 0;
  virtual character::Point PlayerPosition() = 0;
  // Puts the player on tile (x, y) of the room at once, sets the room up
  // (aborting every interpreter but the chain of `interpreter`) and closes
  // at once the windows of every other interpreter. An unknown room is an
  // error.
  virtual base::Result<> TransferPlayerImmediately(int64_t roomID, int64_t x, int64_t y,
                                                   InterpreterInterface* interpreter) = 0;
  virtual bool IsMainSequenceEventExecuting() = 0;
  virtual bool IsPlayerMovingByUserInput() = 0;
  virtual void FinishPlayerMovingByUserInput() = 0;
  // Ends the player's move by input (the "cancel_touch_move" command, and an
  // event that bumps into the player).
  virtual base::Result<> CancelTouchMove() = 0;

  virtual InterpreterState IsInterpreterTerminated(InterpreterID id) = 0;
  // Into the main, the non-page-route or the parallel set, under its id;
  // an id that a running interpreter has is an error (nothing is added).
  virtual base::Result<> AddInterpreter(std::unique_ptr<InterpreterInterface> interpreter) = 0;
  virtual base::Result<> AddNonPageRouteInterpreter(std::unique_ptr<InterpreterInterface> interpreter) = 0;
  virtual base::Result<> AddParallelInterpreter(std::unique_ptr<InterpreterInterface> interpreter) = 0;
  // Drops the event's command routes (not aborted).
  virtual void RemoveNonPageRoutes(int64_t eventID) = 0;
  // Makes an interpreter through the game's factory.
  virtual base::Result<std::unique_ptr<InterpreterInterface>> NewInterpreter(SceneManager& manager,
                                                                             InterpreterStart start) = 0;
  // Hands a finished interpreter back to the pool.
  virtual void RecycleInterpreter(std::unique_ptr<InterpreterInterface> finished) = 0;
};

// Weather, the screen's fade, tint and shake, the camera and the images
// that replace a room's background and foreground.
class ScreenServices {
 public:
  virtual ~ScreenServices() = default;
  // Nothing when it is the weather kind set last; "none" removes the
  // weather; any other kind starts afresh.
  virtual void SetWeather(std::string_view type) = 0;
  // The fade's colour: the high 8 bits of each component are kept.
  virtual void SetFadeColor(veskel::RGBA64 color) = 0;
  // Fades over that many ticks.
  virtual void FadeIn(int64_t time) = 0;
  virtual void FadeOut(int64_t time) = 0;
  virtual bool IsScreenFadedOut() = 0;
  virtual bool IsScreenFading() = 0;
  // Covered by the fade or by a tint of full strength.
  virtual bool IsScreenFlooded() = 0;
  // A count of 0 or less shakes until StopShaking.
  virtual void StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction) = 0;
  virtual void StopShaking() = 0;
  virtual bool IsShaking() = 0;
  virtual void StartTint(int64_t time, std::string_view tweenType, double red, double green, double blue,
                         double gray) = 0;
  virtual bool IsChangingTint() = 0;
  // The next frame shows the last drawn map again.
  virtual void FreezeScreen() = 0;

  // The camera's glides ("move_camera"); the value type "time" gives ticks,
  // "speed" pixels per second.
  virtual base::Result<> CameraFocusMap(int64_t x, int64_t y, std::string_view valueType, int64_t value,
                                        std::string_view tweenType, double centerX, double centerY) = 0;
  virtual base::Result<> CameraFocusCharacter(int64_t eventID, std::string_view valueType, int64_t value,
                                              std::string_view tweenType, bool follow) = 0;
  virtual base::Result<> CameraFocusAnimationNode(int64_t animationID, std::string_view nodeName,
                                                  std::string_view valueType, int64_t value,
                                                  std::string_view tweenType, bool follow) = 0;
  virtual bool CameraIsMoving() = 0;

  // In place of the room's own image; saved with the game.
  virtual void SetBackground(int64_t mapID, int64_t roomID, std::string imageName) = 0;
  virtual void SetForeground(int64_t mapID, int64_t roomID, std::string imageName) = 0;
  virtual std::optional<std::string> Background(int64_t mapID, int64_t roomID) = 0;
  virtual std::optional<std::string> Foreground(int64_t mapID, int64_t roomID) = 0;
};

// Hints, the inventory and the title screen's callbacks.
class InventoryServices {
 public:
  virtual ~InventoryServices() = default;
  virtual hints::Hints& Hints() = 0;
  virtual void PauseHint(int64_t id) = 0;
  virtual void ActivateHint(int64_t id) = 0;
  virtual void CompleteHint(int64_t id) = 0;

  virtual items::Items& Items() = 0;
  virtual void AddItem(int64_t id) = 0;
  virtual void RemoveItem(int64_t id) = 0;
  virtual void InsertItemBefore(int64_t targetID, int64_t id) = 0;
  virtual void SetEventItem(int64_t id) = 0;
  // Shows the bar for the item group with the choice flags.
  virtual void ShowInventory(int64_t group, bool wait, bool cancelable, bool skipCommands) = 0;
  virtual void HideInventory() = 0;
  virtual bool InventoryVisible() = 0;

  // Forwarded to the title scene when this is the game behind the title.
  virtual void DisableNewGameButton() = 0;
  virtual void ShakeStartGameButton() = 0;
};

// The game's flags, its requests to the platform, the credits and the
// minigame.
class GameAccessors {
 public:
  virtual ~GameAccessors() = default;
  virtual void SetAutoSaveEnabled(bool enabled) = 0;
  virtual void SetPlayerControlEnabled(bool enabled) = 0;
  virtual void SetHeaderControlEnabled(bool enabled) = 0;
  virtual void SetBackButtonMenuEnabled(bool enabled) = 0;
  virtual bool IsPlayerControlEnabled() = 0;
  virtual bool IsHeaderControlEnabled() = 0;
  virtual bool IsBackButtonMenuEnabled() = 0;
  // Autosave is on and no message window is busy.
  virtual bool CanAutoSave() = 0;
  virtual void SetPlayerSpeed(data::Speed speed) = 0;
  virtual data::Speed PlayerSpeed() = 0;
  // The "game_clear" command.
  virtual void Clear() = 0;
  virtual void ShowCredits(bool closeButton) = 0;
  // The asset store's alternative image folder, saved with the game.
  virtual void SetAltImageDir(std::string dir) = 0;
  // The project's text of the id in the interface language; empty when it
  // has none.
  virtual std::string LocalizedText(const data::UUID& id) = 0;

  // Saves the game (nothing on the title or while the manager cannot save);
  // request id 0 takes a new id, which the game waits for.
  virtual base::Result<> RequestSaveProgress(int64_t requestID, SceneManager& manager) = 0;
  // Hands number variable `variableID` to the permanent data.
  virtual base::Result<> RequestSavePermanentVariable(int64_t requestID, SceneManager& manager,
                                                      int64_t permanentVariableID, int64_t variableID) = 0;
  virtual void RequestRewardedAds(int64_t requestID, SceneManager& manager, bool force) = 0;

  // The minigame showing, null before the first.
  virtual gamestate::Minigame* Minigame() = 0;
  virtual void InitMinigame(int64_t id, int64_t reqScore, int64_t score) = 0;
  virtual void ShowMinigame(int64_t lastActiveAt) = 0;
  virtual void HideMinigame() = 0;
  virtual void RequestSavePermanentMinigame(int64_t requestID, SceneManager& manager, int64_t minigameID,
                                            int64_t score, int64_t lastActiveAt) = 0;
};

// The game's music and sound effects (the audio manager).
class AudioServices {
 public:
  virtual ~AudioServices() = default;
  // "audio/se/" + name, at a volume from 0 to 1.
  virtual void PlaySE(const std::string& name, double volume) = 0;
  // "audio/bgm/" + name, reaching the volume over the fade (ticks); the
  // resuming form continues where the music was paused.
  virtual void PlayBGM(const std::string& name, double volume, int64_t fadeTime) = 0;
  virtual void ResumeBGM(const std::string& name, double volume, int64_t fadeTime) = 0;
  virtual void PauseBGM(int64_t fadeTime) = 0;
  // The music playing now (empty when none) and its target volume.
  virtual std::string PlayingBGMName() = 0;
  virtual double PlayingBGMVolume() = 0;
  // The memory-release hook (memory::GC), while a transfer covers the
  // screen.
  virtual void GC() = 0;
  // The first failure since the last call (a sound whose file is missing
  // or does not decode), taken: the manager plays on. The game's tick
  // returns it as its error.
  virtual std::optional<base::Error> TakeError() = 0;
};

// Everything an interpreter reaches of the game: the groups above, the
// game's roles as the rules and the command iterator read them, the rules
// themselves (conditions and set_variable with the scene manager) and the
// game as move-character states see it.
struct Services {
  WindowServices& Windows;
  PictureServices& Pictures;
  VariableServices& Variables;
  MapServices& Map;
  ScreenServices& Screen;
  InventoryServices& Inventory;
  GameAccessors& Game;
  AudioServices& Audio;

  world::Values& Values;
  world::InterpreterVariables& Interpreters;
  world::Targets& Targets;
  world::Conditions& Conditions;
  world::Tables& Tables;
  world::Logger& Log;
  Evaluator& Rules;
  movecharacterstate::GameState& Moves;
};

}  // namespace gamestate
