// The animation manager: every Tessivo keyframe animation that plays in the
// running game. Each is placed at its origin (a map point, a screen point, a
// picture, a character, a node of another animation, or nowhere), may follow
// it every tick, takes the tweens that event commands start (move, scale,
// rotate, fade, tint, speed), advances once per tick and is drawn in the
// passes that the map drawing and the picture drawer call between their
// layers. Its timed events shake the screen, play sounds and leave values
// for the interpreters. Map layers whose image is an animation file play as
// ground animations, which survive RemoveAll.
//
//   animation::Animations animations(assetManager, sounds, effects);
//   animations.Update(game);                                    // once per tick
//   int64_t id = animations.PlayAnimation(game, eventID, 0, "fx/fire", origin, target, "top", "oneshot", 1);
//   animations.DrawAnimations(mapImage, "top", offsetX, offsetY);
//
// Ids: commands choose them, or pass 0 for an automatic one (10000, 10001,
// ...). Stops of the program, each with its text: "animation:
// entity.Type=<type> does not exist" (an unknown position kind) and
// "animation: PlayType=<type> does not exist" (an unknown play type). A
// character origin or target that is not in the room when an animation is
// played is logged ("animation: EventID=<id> does not exist") and that
// animation does not start. At most MaxEmittedAnimations animations that
// other animations emitted play at once; further emissions are dropped (and
// logged once).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/interpolation/interpolation.h"
#include "internal/tint/tint.h"
#include "tessivo/tree.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace tessivo {
class Animation;
class Screen;
struct Sprite;
}  // namespace tessivo

namespace veskel {
class Image;
}

namespace effectrand {
class Generator;
}  // namespace effectrand

namespace world {
class SavedReferences;
}  // namespace world

namespace animation {

class AssetManager;

// The first automatic id, and the id that asks for one.
inline constexpr int64_t MinSeqID = 10000;
inline constexpr int64_t IDForAutoAssignment = 0;
// Layers of a background ground animation from this priority on are drawn
// in the foreground pass.
inline constexpr int64_t TopLayerPriority = 1000;
// Live animations that other animations emitted, per manager.
inline constexpr int64_t MaxEmittedAnimations = 4096;

struct Point {
  int64_t X = 0, Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int64_t Width = 0, Height = 0;
};

// Where an animation starts or aims, as the interpreter hands it over with
// its variables resolved.
struct AnimationPosition {
  // "map", "screen", "picture", "character", "animation_node" or "none".
  std::string Type;
  int64_t X = 0, Y = 0;  // a map point ("map") or an offset in screen pixels ("screen")
  // The picture, the character's event (0: the calling event, -1: the
  // player) or the animation.
  int64_t ID = 0;
  std::string Name;     // the node of "animation_node"
  bool Attach = false;  // follow the entity every tick
  // For a "screen" origin: the point's share of the screen's width and
  // height (0 the left or top edge, 1 the right or bottom one).
  double AnchorX = 0, AnchorY = 0;
};

// What the manager needs of the running game.
class GameState {
 public:
  virtual ~GameState() = default;
  // The foot point (DrawFootPosition) of the character with that event id
  // in the current map and room (-1: the player); none when there is none.
  virtual std::optional<Point> CharacterInCurrentRoom(int64_t eventID) = 0;
  // The map's drawing offset in map pixels.
  virtual Point Offset() = 0;
  // The picture's position; (0, 0) when there is no such picture.
  virtual Point PicturePosition(int64_t pictureID) = 0;
  // The screen's size in map pixels.
  virtual Size ScreenSize() = 0;
  // Keeps a "keyvalue" event's value for the interpreters.
  virtual void SetAnimationEventValue(int64_t animationID, std::string_view key, int64_t value) = 0;
  // Starts a screen shake; a count of 0 or less shakes until it is stopped.
  virtual void StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction) = 0;
};

// The game's sound effects, for "sound" events.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Plays "audio/se/" + name once at a volume from 0 to 1.
  virtual void PlaySE(const std::string& name, double volume) = 0;
};

// One playing animation.
struct Animation {
  int64_t ID = 0;
  // The origin; OriginID is the resolved id (the caller's event id for a
  // "character" origin given as 0).
  std::string OriginType;
  int64_t OriginID = 0;
  std::string OriginName;
  bool OriginAttach = false;
  double OriginAnchorX = 0, OriginAnchorY = 0;
  std::string TargetType;
  int64_t TargetID = 0;
  std::string TargetName;
  bool TargetAttach = false;
  double TargetAnchorX = 0, TargetAnchorY = 0;
  // The drawing pass: "bottom", "top", "overlay" or "origin".
  std::string Priority;
  // The position in map pixels: for a "screen" origin the offset from its
  // anchor point, for an attached origin the offset from the entity.
  interpolation::I X = interpolation::New(0), Y = interpolation::New(0);
  interpolation::I ScaleX = interpolation::New(1), ScaleY = interpolation::New(1);
  interpolation::I Angle = interpolation::New(0);  // radians
  interpolation::I Opacity = interpolation::New(1);
  // Red, green and blue become the root node's colour; gray is kept.
  tint::Tint Tint;
  interpolation::I Speed = interpolation::New(1);  // factor on the animation's time step
  std::unique_ptr<tessivo::Animation> Tessivo;
  bool Emitted = false;  // handed over by an emitter

  Animation();
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;
};

class Animations final : public tessivo::AnimationManagerInterface {
 public:
  // Emitted animations take their speeds and directions from `effects`.
  Animations(AssetManager& assets, SoundPlayer& sounds, effectrand::Generator& effects);
  ~Animations() override;
  Animations(const Animations&) = delete;
  Animations& operator=(const Animations&) = delete;

  // ---- the event commands ----

  // Plays the file id `animationName` ("loop", "oneshot" or "freeze") from
  // its origin towards its target and returns its id: `animationID`, or
  // the automatic one when that is 0. Animations with the same id are
  // replaced. `speed` is a factor (1 normal). When nothing starts (a
  // character not in the room, a document the animation library refuses),
  // the text is logged and the id returned is `animationID`. An origin or
  // target of an unknown kind fails with "animation: entity.Type=<kind> does
  // not exist" when it is resolved, before anything changes, an unknown play type with
  // "animation: PlayType=<type> does not exist" once the animations of the
  // id are removed.
  base::Result<int64_t> PlayAnimation(GameState& game, int64_t callerEventID, int64_t animationID,
                                      std::string_view animationName, const AnimationPosition& origin,
                                      const AnimationPosition& target, std::string_view priority,
                                      std::string_view playType, double speed);
  // False when no animation has the id; else whether the first one with it
  // plays ("loop" always; the others while their time is within their
  // duration: a "freeze" animation stops playing on its last frame).
  bool IsPlaying(int64_t id) const;
  // Tweens over `count` ticks from the current values. MoveTo changes the
  // first animation with the id, the others every one with it; an id no
  // animation has changes nothing. A course that cannot run along the kind
  // (interpolation::CheckCourse) fails and changes nothing.
  base::Result<> MoveTo(int64_t id, double x, double y, int64_t count, std::string_view tweenType);
  base::Result<> Scale(int64_t id, double scaleX, double scaleY, int64_t count, std::string_view tweenType);
  base::Result<> Rotate(int64_t id, double angle, int64_t count, std::string_view tweenType);  // radians
  base::Result<> Fade(int64_t id, double opacity, int64_t count, std::string_view tweenType);  // 0 to 1
  base::Result<> Tint(int64_t id, double red, double green, double blue, double gray, int64_t count,
                      std::string_view tweenType);
  base::Result<> ChangeAnimationSpeed(int64_t id, double speed, int64_t count, std::string_view tweenType);
  // Every animation with the id; all but the ground animations. Both reach
  // the oneshots that ended in this tick with last frames waiting for the
  // draw (see Update).
  void Remove(int64_t id);
  // The ids from first to last (both included) that animations have,
  // ascending, each once.
  std::vector<int64_t> IDsIn(int64_t first, int64_t last) const;
  void RemoveAll();

  // ---- the game state ----

  // One tick: positions and tweens, then each animation's time; finished
  // "oneshot" animations are dropped. `game` serves the events and
  // emissions until the next Update. The frames an animation enters have
  // their events and emissions at its first layout after the tick; when a
  // draw goes by without laying it out, the next tick forgets them. A
  // oneshot that ends with such frames is no longer the game's (no lookup
  // or saved game sees it) but is laid out by the next draw's passes, none
  // of its sprites drawn, and dropped at the tick after that draw; a Remove
  // of its id (a play under its id too) or RemoveAll before that draw drops
  // it at once, and its last frames with it.
  void Update(GameState& game);
  // A looping animation as the room's "background" or "foreground" layer;
  // its automatic id (0 when nothing starts). One of that file already
  // playing there (read with a saved game) is taken up: its id.
  int64_t PlayGroundAnimation(std::string_view animationName, std::string_view positionType);
  // Drops every ground animation but those with the two ids (the current
  // room's layers; 0 for none): a saved game's ground animations of other
  // rooms are not taken up by any layer.
  void KeepGroundAnimations(int64_t backgroundID, int64_t foregroundID);
  // The world position of a node of the first animation with the id; none
  // when there is no such animation or node.
  std::optional<Point> AnimationNodePosition(int64_t id, std::string_view name);
  // The first animation with the id, or null.
  const Animation* Find(int64_t id) const;

  // ---- drawing passes (offsets in map pixels) ----

  // The animations of that priority ("bottom", "top", "overlay") that are
  // no ground animations.
  void DrawAnimations(veskel::Image& dst, std::string_view priority, int64_t offsetX, int64_t offsetY);
  // Those of priority "origin" attached to that character or picture.
  void DrawCharacterOriginAnimations(veskel::Image& dst, int64_t eventID, int64_t offsetX, int64_t offsetY);
  void DrawPictureOriginAnimations(veskel::Image& dst, int64_t pictureID, int64_t offsetX, int64_t offsetY);
  // The ground animations of "background" (their layers below
  // TopLayerPriority) or "foreground" (the foreground ones whole, and the
  // background ones' layers from TopLayerPriority on).
  void DrawGroundAnimations(veskel::Image& dst, std::string_view positionType, int64_t offsetX, int64_t offsetY);

  // ---- saved form ----

  // {"animations": [animation, ...]}; each animation a map of 29 keys.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Reads that form (nil in place of the array keeps the animations; nil
  // elements are passed over); a key outside it fails the reading. The
  // next automatic id comes above every id read.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // Whether every animation's courses have kinds that a curve draws.
  base::Result<> CheckSaved(const world::SavedReferences& refs) const;

  // ---- the Tessivo host ----

  void AddAnimation(std::unique_ptr<tessivo::Animation> animation) override;
  tessivo::AssetInterface& Assets() override;
  void HandleEvent(tessivo::Animation& animation, const tessivo::AnimationEvent& event) override;
  double UniformRandom() override;

 private:
  struct Origin;
  struct LayerRange {
    int64_t min = 0, max = 0;
  };

  int64_t NextSeqID();
  // Appends a new animation with the given places and properties, placed at
  // once.
  int64_t AddRecord(int64_t id, std::unique_ptr<tessivo::Animation> animation, const Origin& origin,
                    const Origin& target, std::string_view priority, double speed, bool emitted);
  // Places the animation and sets its root's properties from its tweens;
  // the game's offset and screen size are asked once per tick.
  void UpdateProperties(Animation& a, GameState& game, Point offset, Size screen);
  std::optional<Point> AttachablePosition(GameState& game, std::string_view type, int64_t id, std::string_view name);
  Animation* FindRecord(int64_t id);
  // Whether a tween's course can run for the animations of the id (none
  // held: nothing runs).
  base::Result<> CourseFor(int64_t id, int64_t count, std::string_view tweenType) const;
  // Rebuilds the list of the animations that `keep` holds.
  template <class Keep>
  void KeepOnly(Keep keep);
  // One pass: the layers in the range of every animation `select` gives
  // one for, sorted and drawn together.
  template <class Select>
  void DrawPass(veskel::Image& dst, int64_t offsetX, int64_t offsetY, tessivo::SpriteSorter& sorter, Select select);

  AssetManager& assets_;
  SoundPlayer& sounds_;
  effectrand::Generator& effects_;
  std::vector<std::unique_ptr<Animation>> animationList_;
  // Finished oneshots whose last frames wait for a draw, in the order they
  // finished; the removals reach them.
  std::vector<std::unique_ptr<Animation>> finishing_;
  int64_t seqID_ = 0;
  GameState* gameState_ = nullptr;                  // of the last Update
  bool drawnSinceUpdate_ = false;                   // a pass has run since the last Update
  std::unique_ptr<tessivo::Screen> tessivoScreen_;  // made on the first draw
  std::vector<tessivo::Sprite> passSprites_;        // a pass's list, kept for its capacity
  // Each kind of pass sorts with a sorter of its own, which keeps the order
  // of that pass's last list; the priority passes by priority.
  tessivo::SpriteSorter backgroundSorter_, foregroundSorter_, characterOriginSorter_, pictureOriginSorter_;
  std::map<std::string, tessivo::SpriteSorter, std::less<>> prioritySorters_;
  int64_t emittedLive_ = 0;
  bool emittedCapLogged_ = false;
};

}  // namespace animation
