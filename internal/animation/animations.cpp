/*
 * Keeps the list of playing animations, starts them, steps them once per tick and answers lookups
 * by id. Every new animation goes through AddRecord, whether a command, a room layer or another
 * animation's emission asked for it, and gets a record whose tweens start from the root node's
 * present values. Update then writes the tween values to the root, steps the tweens, advances the
 * animation and sorts out the finished ones. The tween commands only set new courses on the
 * records, so their effect shows through later Updates. Draws and Updates are tied by
 * drawnSinceUpdate_ and finishing_: a oneshot that ended with frames not yet laid out waits there
 * for one draw. The game handle stored by Update serves events and new records until the next
 * tick.
 */
#include "internal/animation/animations.h"

#include <algorithm>
#include <any>
#include <variant>

#include "internal/animation/asset_manager.h"
#include "internal/animation/record_parts.h"
#include "internal/effectrand/effectrand.h"
#include "internal/gamelog/gamelog.h"
#include "internal/interpolation/interpolation.h"
#include "tessivo/animation.h"
#include "tessivo/screen.h"

namespace animation {

namespace {

// Differences of map points wrap, as every integer of the game's does.
int64_t Sub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }

// Where an animation starts or aims, with its point worked out.
struct Resolved {
  Point point;
  // The id after resolving, so a character given as 0 carries the calling event's id here.
  int64_t id = 0;
  bool found = true;  // false: a character that is not in the room
};

// Asks for one address in every 64 bytes of the record itself. What the record points to, such as
// its tessivo animation, is not covered; Update fetches that separately.
void PrefetchRecord(const Animation& a) {
  const char* bytes = reinterpret_cast<const char*>(&a);
  for (size_t at = 0; at < sizeof(Animation); at += 64) __builtin_prefetch(bytes + at);
}

// The origin type alone marks a ground animation: PlayGroundAnimation stores the layer's position
// type there, and the removals test it here.
bool IsGroundAnimation(const Animation& a) { return a.OriginType == "background" || a.OriginType == "foreground"; }

base::Result<> CheckPlayType(std::string_view playType) {
  if (playType == "loop" || playType == "oneshot" || playType == "freeze") return {};
  return base::Fail("animation: PlayType=%s does not exist", playType);
}

}  // namespace

// Rounds towards zero (2.7 gives 2, -2.7 gives -2). Casting a double that is out of range is
// undefined in C++, so NaN becomes 0 and large values are clamped first. The limit 9.2e18 lies a
// little below 2^63, so the cast is reached only by values that fit.
int64_t TruncateToInt(double v) {
  // NaN is the one value that does not equal itself.
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// The tag is what an emission has to go by: AddAnimation reads it back to give the emitted
// animation the same origin, target, anchors and priority. Names and attach flags are left out.
void SetTag(tessivo::Animation& animation, const Animation& a) {
  // Held by a shared pointer: each layout copies the tag.
  animation.SetTag(std::make_shared<const AnimationTag>(AnimationTag{a.OriginID, a.OriginType, a.TargetID, a.TargetType,
                                                                     a.Priority, a.OriginAnchorX, a.OriginAnchorY,
                                                                     a.TargetAnchorX, a.TargetAnchorY}));
}

// The pointer form of any_cast gives null instead of throwing when the tag is empty or holds
// another type. The type must match the one SetTag stores exactly, const included.
std::shared_ptr<const AnimationTag> TagOf(const tessivo::Animation& animation) {
  const auto* tag = std::any_cast<std::shared_ptr<const AnimationTag>>(&animation.Tag());
  return tag != nullptr ? *tag : nullptr;
}

// Defined here, where tessivo::Animation is complete: the header only declares it, and the
// unique_ptr that holds it needs the full type to destroy it.
Animation::Animation() = default;
Animation::~Animation() = default;

// Describes a target as well as an origin. The views borrow their text and need to live only until
// AddRecord has copied them into the record.
struct Animations::Origin {
  std::string_view type;
  int64_t id = 0;
  std::string_view name;
  bool attach = false;
  double anchorX = 0, anchorY = 0;
};

Animations::Animations(AssetManager& assets, SoundPlayer& sounds, effectrand::Generator& effects)
    : assets_(assets), sounds_(sounds), effects_(effects) {}

// Out of the header for the same reason as Animation's destructor: the screen and the sprite list
// are of types only declared there.
Animations::~Animations() = default;

// A counter below MinSeqID jumps straight to it, so a fresh manager hands out 10000, then 10001.
int64_t Animations::NextSeqID() {
  seqID_ = seqID_ < MinSeqID ? MinSeqID : seqID_ + 1;
  return seqID_;
}

tessivo::AssetInterface& Animations::Assets() { return assets_; }

// The order of the steps matters. Both places are resolved before the old animations of the id are
// removed, so a new animation can start at a node of the very one it replaces. The removal comes
// before the remaining checks, so the old ones are gone even when nothing new starts.
base::Result<int64_t> Animations::PlayAnimation(GameState& game, int64_t callerEventID, int64_t animationID,
                                                std::string_view animationName, const AnimationPosition& origin,
                                                const AnimationPosition& target, std::string_view priority,
                                                std::string_view playType, double speed) {
  // Turns a position into a point and an id. For "screen" the point is still an offset;
  // UpdateProperties adds the anchor's share and takes the map's offset away.
  auto resolve = [&](const AnimationPosition& p) -> base::Result<Resolved> {
    if (p.Type == "map" || p.Type == "screen") return Resolved{{p.X, p.Y}, p.ID};
    if (p.Type == "none") return Resolved{{0, 0}, 0};
    if (p.Type == "picture") return Resolved{game.PicturePosition(p.ID), p.ID};
    if (p.Type == "character") {
      // The resolved id is kept in the record, because following the character later happens
      // without knowing which event made the call.
      const int64_t eventID = p.ID == 0 ? callerEventID : p.ID;
      std::optional<Point> foot = game.CharacterInCurrentRoom(eventID);
      if (!foot) {
        gamelog::Printf("animation: EventID=%d does not exist", p.ID);
        return Resolved{{0, 0}, eventID, false};
      }
      return Resolved{*foot, eventID};
    }
    if (p.Type == "animation_node") {
      Animation* a = FindRecord(p.ID);
      // Unlike a missing character, a missing animation does not stop the play: it starts from, or
      // aims at, (0, 0).
      if (a == nullptr) return Resolved{{0, 0}, p.ID};
      const tessivo::NodePlace place = a->Tessivo->NodePosition(p.Name);
      return Resolved{{place.x, place.y}, p.ID};
    }
    return base::Fail("animation: entity.Type=%s does not exist", p.Type);
  };
  const base::Result<Resolved> origined = resolve(origin);
  if (!origined) return base::Fail(origined.error());
  const Resolved from = *origined;
  // When the origin's character is missing, the target is not resolved at all, so nothing about
  // the target is logged or reported.
  const base::Result<Resolved> targeted = from.found ? resolve(target) : Resolved{};
  if (!targeted) return base::Fail(targeted.error());
  const Resolved to = *targeted;
  // Id 0 asks for a fresh id, so there is nothing to replace.
  if (animationID != IDForAutoAssignment) Remove(animationID);
  // A character that is not in the room starts nothing, as a camera move
  // or a balloon at such a character does nothing.
  if (!from.found || !to.found) return animationID;
  if (base::Result<> known = CheckPlayType(playType); !known) return base::Fail(known.error());
  // The manager passes itself as the host, which is how emissions and events come back to
  // AddAnimation and HandleEvent. The speed is applied later, through the record's Speed tween.
  auto made =
      tessivo::Animation::New(*this, animationName, playType, {}, tessivo::NewTarget(to.point.X, to.point.Y), 1);
  // A refused document is logged and does not fail the command. No automatic id has been drawn
  // yet, so a request for one returns 0 here.
  if (!made) {
    gamelog::Printf("animation: %v", made.error());
    return animationID;
  }
  (*made)->Root().position = {static_cast<double>(from.point.X), static_cast<double>(from.point.Y)};
  // Takes the resolved id, not the one in the command, which may be 0 for the calling event.
  const Origin o{origin.Type, from.id, origin.Name, origin.Attach, origin.AnchorX, origin.AnchorY};
  const Origin t{target.Type, to.id, target.Name, target.Attach, target.AnchorX, target.AnchorY};
  return AddRecord(animationID, std::move(*made), o, t, priority, speed, false);
}

int64_t Animations::PlayGroundAnimation(std::string_view animationName, std::string_view positionType) {
  // A resumed game has read its room's ground animation with the rest:
  // the room's image takes that one up rather than playing a second.
  for (const std::unique_ptr<Animation>& a : animationList_) {
    // Both the layer and the file must match, so one file can play in the background and in the
    // foreground as two records.
    if (a->OriginType == positionType && a->Tessivo->ID() == animationName) return a->ID;
  }
  auto made = tessivo::Animation::New(*this, animationName, "loop", {}, tessivo::NewTarget(0, 0), 1);
  if (!made) {
    gamelog::Printf("animation: %v", made.error());
    return 0;
  }
  // The position type becomes the origin type, which makes this a ground animation. The id is
  // drawn automatically, which leaves 0 free to mean that nothing started.
  return AddRecord(IDForAutoAssignment, std::move(*made), Origin{positionType}, Origin{"map"}, "bottom", 1, false);
}

// Takes ownership of an emitted animation and files it as a record of its own, described by the
// tag. One dropped at the cap is destroyed on return.
void Animations::AddAnimation(std::unique_ptr<tessivo::Animation> animation) {
  // The count covers emitted animations in the playing list; those moved to finishing_ no longer
  // take up a place.
  if (emittedLive_ >= MaxEmittedAnimations) {
    if (!emittedCapLogged_) {
      gamelog::Printf("animation: %d emitted animations play at once; further emissions are dropped",
                      MaxEmittedAnimations);
      emittedCapLogged_ = true;
    }
    return;
  }
  // An animation emitted by one of another host's carries no tag.
  const std::shared_ptr<const AnimationTag> kept = TagOf(*animation);
  const AnimationTag tag = kept != nullptr ? *kept : AnimationTag{0, "map", 0, "map", "top"};
  // With no attach flag the emission does not follow its origin's entity: AddRecord takes X and Y
  // from the root position the animation arrives with. The views point into the local tag, which
  // outlives the call.
  const Origin o{tag.OriginType, tag.OriginID, {}, false, tag.OriginAnchorX, tag.OriginAnchorY};
  const Origin t{tag.TargetType, tag.TargetID, {}, false, tag.TargetAnchorX, tag.TargetAnchorY};
  // Read before the call: the order in which arguments are evaluated is not fixed, so the
  // animation could already be moved from there.
  const double speed = animation->SpeedScale();
  AddRecord(IDForAutoAssignment, std::move(animation), o, t, tag.Priority, speed, true);
}

// Copies the places into a new record and starts its tweens from the root's values, so the first
// UpdateProperties writes back what the animation came with. Callers that want a position must set
// it on the root beforehand.
int64_t Animations::AddRecord(int64_t id, std::unique_ptr<tessivo::Animation> animation, const Origin& origin,
                              const Origin& target, std::string_view priority, double speed, bool emitted) {
  if (id == IDForAutoAssignment) id = NextSeqID();
  auto a = std::make_unique<Animation>();
  a->ID = id;
  a->OriginType = origin.type;
  a->OriginID = origin.id;
  a->OriginName = origin.name;
  a->OriginAttach = origin.attach;
  a->OriginAnchorX = origin.anchorX;
  a->OriginAnchorY = origin.anchorY;
  a->TargetType = target.type;
  a->TargetID = target.id;
  a->TargetName = target.name;
  a->TargetAttach = target.attach;
  a->TargetAnchorX = target.anchorX;
  a->TargetAnchorY = target.anchorY;
  a->Priority = priority;
  a->Emitted = emitted;
  // Must follow the fields above, which the tag copies.
  SetTag(*animation, *a);
  tessivo::Node& root = animation->Root();
  // For an attached origin X and Y stay 0, since they are offsets from the entity. Taking the root
  // position too would count the entity twice: one at 120 would put the animation at 240.
  if (!origin.attach) {
    a->X = interpolation::New(static_cast<double>(TruncateToInt(root.position.x)));
    a->Y = interpolation::New(static_cast<double>(TruncateToInt(root.position.y)));
  }
  a->ScaleX = interpolation::New(root.scale.x);
  a->ScaleY = interpolation::New(root.scale.y);
  a->Angle = interpolation::New(root.rotation);
  a->Opacity = interpolation::New(root.alpha);
  a->Speed = interpolation::New(speed);
  // From no shift to the root's colour over one tick: the shift shows from
  // the second tick on.
  a->Tint.Set(root.color[0], root.color[1], root.color[2], 1, 1, "linear");
  a->Tessivo = std::move(animation);
  // The record lives on the heap, so this reference stays good when the vector moves its pointers.
  Animation& added = *a;
  animationList_.push_back(std::move(a));
  if (emitted) ++emittedLive_;
  // Places the animation now, so a draw that comes before the next tick finds it in position.
  // Before the first Update there is no game to ask, and the placing waits for that Update.
  if (gameState_ != nullptr) UpdateProperties(added, *gameState_, gameState_->Offset(), gameState_->ScreenSize());
  return id;
}

// Only reads the tweens; stepping them is left to Update. That lets AddRecord call it without
// using up a tick of any course.
void Animations::UpdateProperties(Animation& a, GameState& game, Point offset, Size screen) {
  tessivo::Animation& t = *a.Tessivo;
  tessivo::Node& root = t.Root();
  const double x = a.X.Current(), y = a.Y.Current();
  // A "screen" point keeps its place on the screen while the map scrolls;
  // a "screen" target takes the same point.
  auto onScreen = [&] {
    // Taking away the map's offset turns a screen point into a map point. With a width of 320, an
    // anchor of 0.5, x at 10 and an offset of 100, the result is 160 + 10 - 100 = 70.
    return Point{Sub(TruncateToInt(static_cast<double>(screen.Width) * a.OriginAnchorX + x), offset.X),
                 Sub(TruncateToInt(static_cast<double>(screen.Height) * a.OriginAnchorY + y), offset.Y)};
  };
  if (a.OriginType == "screen") {
    const Point p = onScreen();
    root.position = {static_cast<double>(p.X), static_cast<double>(p.Y)};
  } else if (a.OriginAttach) {
    // An entity that is gone leaves the animation where it was.
    if (std::optional<Point> p = AttachablePosition(game, a.OriginType, a.OriginID, a.OriginName)) {
      // The tweened X and Y are offsets from the entity: a character at 120 with X at 15.5 gives
      // 135.5, cut to 135.
      root.position = {static_cast<double>(TruncateToInt(static_cast<double>(p->X) + x)),
                       static_cast<double>(TruncateToInt(static_cast<double>(p->Y) + y))};
    }
  } else {
    root.position = {static_cast<double>(TruncateToInt(x)), static_cast<double>(TruncateToInt(y))};
  }
  if (a.TargetType == "screen") {
    const Point p = onScreen();
    t.target().X = p.X;
    t.target().Y = p.Y;
  } else if (a.TargetAttach) {
    // No offset is added for a target: it sits exactly on the entity. When there is no position,
    // the last target point stays.
    if (std::optional<Point> p = AttachablePosition(game, a.TargetType, a.TargetID, a.TargetName)) {
      t.target().X = p->X;
      t.target().Y = p->Y;
    }
  }
  root.scale = {a.ScaleX.Current(), a.ScaleY.Current()};
  root.rotation = a.Angle.Current();
  root.alpha = a.Opacity.Current();
  const std::array<double, 4> tint = a.Tint.Current();
  root.color = {tint[0], tint[1], tint[2]};
  // Set before the animation advances in Update, so this tick's time step already uses the tween's
  // present speed.
  t.SetSpeedScale(a.Speed.Current());
}

// Other types, such as "map" or "none", have nothing to follow and give none, so the caller leaves
// the position as it is even with the attach flag set.
std::optional<Point> Animations::AttachablePosition(GameState& game, std::string_view type, int64_t id,
                                                    std::string_view name) {
  if (type == "picture") return game.PicturePosition(id);
  if (type == "character") return game.CharacterInCurrentRoom(id);
  if (type == "animation_node") return AnimationNodePosition(id, name);
  return std::nullopt;
}

void Animations::Update(GameState& game) {
  // A draw has laid the finished animations out, or left them out: their
  // frames are handed over or forgotten.
  if (drawnSinceUpdate_) finishing_.clear();
  const Point offset = game.Offset();
  const Size screen = game.ScreenSize();
  // The records and their animations lie apart, and the frame's drawing
  // has pushed them out of the cache: the records a few ahead, and the
  // animations of the next, are fetched meanwhile.
  constexpr size_t RecordsAhead = 4;
  // Taken once, with access by index: a record appended during the loop would wait for the next
  // tick, and a reallocated vector would do no harm.
  const size_t count = animationList_.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + RecordsAhead < count) PrefetchRecord(*animationList_[i + RecordsAhead]);
    if (i + 1 < count) animationList_[i + 1]->Tessivo->PrefetchForUpdate();
    Animation& a = *animationList_[i];
    UpdateProperties(a, game, offset, screen);
    // The tweens step after the properties are set, so a tween's first
    // drawn value is its start value.
    a.X.Update();
    a.Y.Update();
    a.ScaleX.Update();
    a.ScaleY.Update();
    a.Angle.Update();
    a.Opacity.Update();
    a.Tint.Update();
    a.Speed.Update();
    // An animation that the last draw did not lay out (its character or
    // picture not drawn, its priority in no pass) shows none of the frames
    // it entered before it.
    if (drawnSinceUpdate_) a.Tessivo->DropEnteredFrames();
    // Comes after the frames of the previous tick have been dropped, so those entered now are kept
    // for the next draw.
    a.Tessivo->Update();
  }
  // A oneshot that ended in this tick may have entered frames no draw has
  // laid out: it waits for the next draw apart from the playing ones.
  for (std::unique_ptr<Animation>& a : animationList_) {
    // The move leaves a null pointer in the playing list, so KeepOnly has to run before anything
    // else walks that list.
    if (a->Tessivo->IsDone() && a->Tessivo->FramesAwaitLayout()) finishing_.push_back(std::move(a));
  }
  // Takes out the nulls and destroys the finished animations that have no frames waiting.
  KeepOnly([](const Animation& a) { return !a.Tessivo->IsDone(); });
  // The pointer is used between ticks by HandleEvent and AddRecord, so the game must stay alive
  // until another Update replaces it.
  gameState_ = &game;
  drawnSinceUpdate_ = false;
}

// The null test comes first because `keep` reads the record. Order is preserved, which matters to
// lookups that take the first record of an id. The emitted count is taken afresh, so removals
// cannot let it drift from the list.
template <class Keep>
void Animations::KeepOnly(Keep keep) {
  // (A null record was moved to the finishing ones.)
  std::erase_if(animationList_, [&](const std::unique_ptr<Animation>& a) { return a == nullptr || !keep(*a); });
  emittedLive_ = std::ranges::count_if(animationList_, [](const std::unique_ptr<Animation>& a) { return a->Emitted; });
}

void Animations::Remove(int64_t id) {
  KeepOnly([id](const Animation& a) { return a.ID != id; });
  // One that ended in this tick goes with its last frames.
  std::erase_if(finishing_, [id](const std::unique_ptr<Animation>& a) { return a->ID == id; });
}

// Sorting has to come first, since unique drops only equal neighbours: ids 7, 3, 7 asked for from
// 1 to 10 give 3, 7. A first above last gives an empty list.
std::vector<int64_t> Animations::IDsIn(int64_t first, int64_t last) const {
  std::vector<int64_t> in;
  for (const std::unique_ptr<Animation>& a : animationList_) {
    if (a->ID >= first && a->ID <= last) in.push_back(a->ID);
  }
  std::sort(in.begin(), in.end());
  in.erase(std::unique(in.begin(), in.end()), in.end());
  return in;
}

void Animations::RemoveAll() {
  KeepOnly(IsGroundAnimation);
  // The test is the reverse of the one above, because erase_if names what goes and KeepOnly what
  // stays.
  std::erase_if(finishing_, [](const std::unique_ptr<Animation>& a) { return !IsGroundAnimation(*a); });
}

void Animations::KeepGroundAnimations(int64_t backgroundID, int64_t foregroundID) {
  // Animations that are not ground animations pass whatever their id; the two ids decide only
  // among the ground ones.
  KeepOnly([&](const Animation& a) { return !IsGroundAnimation(a) || a.ID == backgroundID || a.ID == foregroundID; });
}

// Searches in list order, so of several records with one id the earliest in the list is found.
// Oneshots in finishing_ are not seen. The pointer holds until that record is removed.
Animation* Animations::FindRecord(int64_t id) {
  for (const std::unique_ptr<Animation>& a : animationList_) {
    if (a->ID == id) return a.get();
  }
  return nullptr;
}

// Shares the search with the non-const lookup. The cast is harmless because FindRecord changes
// nothing, and the result is const again.
const Animation* Animations::Find(int64_t id) const { return const_cast<Animations*>(this)->FindRecord(id); }

bool Animations::IsPlaying(int64_t id) const {
  const Animation* a = Find(id);
  return a != nullptr && a->Tessivo->IsPlaying();
}

// A missing animation or node gives none instead of a point, so an animation attached to it stays
// where it last was.
std::optional<Point> Animations::AnimationNodePosition(int64_t id, std::string_view name) {
  Animation* a = FindRecord(id);
  if (a == nullptr) return std::nullopt;
  const tessivo::NodePlace place = a->Tessivo->NodePosition(name);
  if (!place.found) return std::nullopt;
  return Point{place.x, place.y};
}

// The commands call this before they touch a record, so a course that fails changes none of them,
// even when several share the id. With no record of the id the course is not checked, and a bad
// kind passes as success.
base::Result<> Animations::CourseFor(int64_t id, int64_t count, std::string_view tweenType) const {
  const bool held =
      std::ranges::any_of(animationList_, [id](const std::unique_ptr<Animation>& a) { return a->ID == id; });
  if (!held) return {};
  return interpolation::CheckCourse(count, tweenType);
}

// For an animation with a "screen" or attached origin, x and y are the new offset from the anchor
// point or entity, not a map point. The root moves only when an Update writes the tween's value to
// it.
base::Result<> Animations::MoveTo(int64_t id, double x, double y, int64_t count, std::string_view tweenType) {
  if (base::Result<> course = CourseFor(id, count, tweenType); !course) return course;
  if (Animation* a = FindRecord(id)) {
    a->X.Set(x, count, tweenType);
    a->Y.Set(y, count, tweenType);
  }
  return {};
}

base::Result<> Animations::Scale(int64_t id, double scaleX, double scaleY, int64_t count, std::string_view tweenType) {
  if (base::Result<> course = CourseFor(id, count, tweenType); !course) return course;
  // Goes through the whole list, because several records may share the id; MoveTo stops at the
  // first.
  for (const std::unique_ptr<Animation>& a : animationList_) {
    if (a->ID != id) continue;
    a->ScaleX.Set(scaleX, count, tweenType);
    a->ScaleY.Set(scaleY, count, tweenType);
  }
  return {};
}

base::Result<> Animations::Rotate(int64_t id, double angle, int64_t count, std::string_view tweenType) {
  if (base::Result<> course = CourseFor(id, count, tweenType); !course) return course;
  for (const std::unique_ptr<Animation>& a : animationList_) {
    if (a->ID == id) a->Angle.Set(angle, count, tweenType);
  }
  return {};
}

base::Result<> Animations::Fade(int64_t id, double opacity, int64_t count, std::string_view tweenType) {
  if (base::Result<> course = CourseFor(id, count, tweenType); !course) return course;
  for (const std::unique_ptr<Animation>& a : animationList_) {
    if (a->ID == id) a->Opacity.Set(opacity, count, tweenType);
  }
  return {};
}

// All four values are tweened, but UpdateProperties passes only red, green and blue on to the
// root's colour.
base::Result<> Animations::Tint(int64_t id, double red, double green, double blue, double gray, int64_t count,
                                std::string_view tweenType) {
  if (base::Result<> course = CourseFor(id, count, tweenType); !course) return course;
  for (const std::unique_ptr<Animation>& a : animationList_) {
    if (a->ID == id) a->Tint.Set(red, green, blue, gray, count, tweenType);
  }
  return {};
}

// Changes the record's tween only; the animation itself gets the new factor from UpdateProperties
// in the following ticks.
base::Result<> Animations::ChangeAnimationSpeed(int64_t id, double speed, int64_t count, std::string_view tweenType) {
  if (base::Result<> course = CourseFor(id, count, tweenType); !course) return course;
  for (const std::unique_ptr<Animation>& a : animationList_) {
    if (a->ID == id) a->Speed.Set(speed, count, tweenType);
  }
  return {};
}

double Animations::UniformRandom() { return effects_.Uniform(); }

// An event counts only when its name and the type of its arguments agree; others are ignored
// without a message.
void Animations::HandleEvent(tessivo::Animation& animation, const tessivo::AnimationEvent& event) {
  // Events come while animations are drawn, after some Update has set the
  // game's handle; a pass drawn before any Update delivers only sounds.
  if (const auto* kv = std::get_if<tessivo::KeyValueArgs>(&event.Args);
      kv != nullptr && event.Name == "keyvalue" && gameState_ != nullptr) {
    // Both lists are searched because a oneshot that has ended is still laid out once from
    // finishing_, and its last events come then. The animation's address identifies the record, as
    // ids may be shared.
    for (const auto* list : {&animationList_, &finishing_}) {
      for (const std::unique_ptr<Animation>& a : *list) {
        if (a->Tessivo.get() != &animation) continue;
        gameState_->SetAnimationEventValue(a->ID, kv->Key, kv->Value);
        return;
      }
    }
  } else if (const auto* shake = std::get_if<tessivo::ShakeArgs>(&event.Args);
             shake != nullptr && event.Name == "shake" && gameState_ != nullptr) {
    // The event gives no direction, so such shakes are horizontal. Its duration becomes the count,
    // where 0 or less shakes until stopped.
    gameState_->StartShaking(shake->Power, shake->Speed, shake->Duration, "horizontal");
  } else if (const auto* sound = std::get_if<tessivo::SoundArgs>(&event.Args);
             sound != nullptr && event.Name == "sound") {
    // The event's volume is a percentage: 80 becomes 0.8. The cast comes before the division to
    // keep the fraction.
    sounds_.PlaySE(sound->Name, static_cast<double>(sound->Volume) / 100);
  }
}

}  // namespace animation
