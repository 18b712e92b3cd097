// The working form of one animation document: a tree of intervals
// (animation, layers, timelines, up to ten key sequences per timeline, key
// intervals) that knows how long each part lasts and lays the animation out
// under a node at any time, together with what it needs from its host.
//
// Durations are worked out once when a tree is built (a tree never changes
// afterwards), so laying out costs one walk over the keys of each sequence.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "tessivo/document.h"
#include "tessivo/node.h"

namespace tessivo {

class Animation;

inline constexpr int64_t kRepeatTypePingPong = 0;
inline constexpr int64_t kRepeatTypeLoop = 1;
// The duration of what repeats without end.
inline constexpr int64_t kInfinity = 2147483647;
// Nested animations (and the still previews of emitters) go no deeper than
// this below the playing animation; deeper levels show nothing.
inline constexpr int kMaxNesting = 16;

struct ImageInfo {
  int64_t SizeW = 0, SizeH = 0, WCount = 0, HCount = 0;
  int64_t RepeatType = kRepeatTypePingPong;
};

// The host's asset source.
class AssetInterface {
 public:
  virtual ~AssetInterface() = default;
  // The decoded document of "animations/" + id + ".json"; null when none.
  virtual std::shared_ptr<const AnimationData> GetAnimation(std::string_view id) = 0;
  virtual ImageInfo GetImageInfo(std::string_view id) = 0;
};

// The host that plays animations.
class AnimationManagerInterface {
 public:
  virtual ~AnimationManagerInterface() = default;
  // Takes an animation emitted by a playing one.
  virtual void AddAnimation(std::unique_ptr<Animation> animation) = 0;
  virtual AssetInterface& Assets() = 0;
  virtual void HandleEvent(Animation& animation, const AnimationEvent& event) = 0;
  // A uniform number in [0, 1): the speeds and directions of emitted
  // animations, from the host's generator of visual effects.
  virtual double UniformRandom() = 0;
};

class AnimationEventDelegate {
 public:
  virtual ~AnimationEventDelegate() = default;
  virtual void HandleEvent(const AnimationEvent& event) = 0;
};

// The point an animation aims at, in the space its root node is placed in.
struct Target {
  Node root;
  int64_t X = 0, Y = 0, OriginX = 0, OriginY = 0;
  int64_t Width = 1, Height = 1;
};
std::shared_ptr<Target> NewTarget(int64_t x, int64_t y);

// What lasts from frame to frame for one timeline of a playing animation.
// What the source clock reads at every layout lies in the first cache line.
struct alignas(64) TimelineRecord {
  std::string lastID;
  double startTime = 0;
  double prevSpeedScale = 0;
  double delta = 0;
  double lastAlpha = -1;
  Point lastAbsPosition;
  double lastRotation = 0;
};

// The timeline records of one data store by path. They lie in blocks in
// the order they were made, so the records of an animation's timelines lie
// together; a record never moves. A copy has records of its own.
class TimelineRecords {
 public:
  TimelineRecords() = default;
  TimelineRecords(const TimelineRecords& other) { *this = other; }
  TimelineRecords& operator=(const TimelineRecords& other);
  TimelineRecords(TimelineRecords&& other) noexcept { *this = std::move(other); }
  TimelineRecords& operator=(TimelineRecords&& other) noexcept;

  // The record of `path`, made when there is none.
  TimelineRecord& Opt(const std::string& path);

 private:
  static constexpr size_t kBlock = 16;
  struct Block {
    std::array<TimelineRecord, kBlock> records;
  };
  std::unordered_map<std::string, size_t> places_;
  std::vector<std::unique_ptr<Block>> blocks_;
  size_t count_ = 0;
};

// One emission queued during a layout, made when the layout is over. The
// emitting timeline's node may be gone by then (its timeline inactive at the
// layout's time, the emission owed to a frame entered before): the request
// keeps what the emission takes of it, and the node it hangs under.
struct EmitRequest {
  Node* node = nullptr;  // while the emitting timeline is laid out
  Node* parent = nullptr;
  // The node's own attributes and priority, as its layout left them.
  Point position, scale{1, 1};
  double rotation = 0, alpha = 1, priority = 0;
  std::array<double, 3> color{0, 0, 0};
  // The nodes between the node and `parent` that went before the emission
  // (the timeline showing the nested animation had no node at the layout's
  // time, or showed another animation then): the product of their own
  // transforms, innermost first, and their own priorities, innermost first.
  Matrix gone = Matrix::Identity();
  std::vector<double> gonePriorities;
  // The place of the frame it is owed to among the frames entered: the
  // emissions are made frame by frame, in the tree's order within a frame.
  size_t frame = 0;
  std::string id;
  double speedScale = 0;
  int64_t minEmitSpeed = 0, maxEmitSpeed = 0, minEmitAngle = 0, maxEmitAngle = 0;
};

// A frame entered whose emissions a layout makes: its place among the
// frames entered, and the time it stands for in the tree being laid out.
struct FrameAt {
  size_t frame = 0;
  double t = 0;
  // The frame is owed emissions: every timeline down to the tree laid out
  // plays an attribute key on it.
  bool owes = true;
  // Some attribute key of the timeline being laid out plays on it.
  bool plays = false;
};

// A number no other data store has held: a store takes a new one when it is
// made, copied, moved or assigned (a store moved from too), so a record
// found in a store of a generation is still there while the generation is.
class StoreGeneration {
 public:
  StoreGeneration() : value_(Next()) {}
  StoreGeneration(const StoreGeneration&) : value_(Next()) {}
  StoreGeneration(StoreGeneration&& other) noexcept : value_(Next()) { other.value_ = Next(); }
  StoreGeneration& operator=(const StoreGeneration&) {
    value_ = Next();
    return *this;
  }
  StoreGeneration& operator=(StoreGeneration&& other) noexcept {
    value_ = Next();
    other.value_ = Next();
    return *this;
  }
  uint64_t value() const { return value_; }

 private:
  static uint64_t Next();
  uint64_t value_;
};

// The per-animation state every layout reads and writes.
//
// Events and emissions follow the frames entered, whatever the number of
// updates per layout: the updates record the frames they enter; the first
// playing layout after them dispatches those frames' events, and each
// top-level layer, the first time a layout lays it out, emits for every
// frame entered from the emitter key current on that frame, when some
// attribute key of its timeline plays on it too (nested animations from the
// source key current on the frame, at the time its clock had on the
// frame). The source clocks go through the frames entered as layouts on
// each would have run them. Layouts before the next update dispatch and
// emit nothing more.
class DataStore {
 public:
  // A playing layout has taken enteredFrames: the next update starts anew.
  bool framesTaken = false;
  int64_t minPriority = 0, maxPriority = 0;
  std::any tag;
  std::vector<EmitRequest> emitAnimations;
  // The frames of the played tree (a loop's wrapped) entered by the updates
  // since a layout last took them, in the order entered, each with the
  // animation's time just after it was entered, which the source clocks
  // read.
  struct EnteredFrame {
    int64_t frame = 0;
    double time = 0;
  };
  std::vector<EnteredFrame> enteredFrames;
  // Of each top-level layer, whether a layout has laid it out since the
  // frames were entered.
  std::vector<bool> layersEmitted;
  // The frames owed emissions at each level of a layout (two lists per
  // level of nesting), kept for their room.
  std::vector<std::vector<FrameAt>> frameLists;

  // The record of the timeline at `path` ("0:2:1:0"), made when there is
  // none. Records are never removed, so a record stays where it is for the
  // store's generation.
  TimelineRecord& Opt(const std::string& path) { return data_.Opt(path); }
  uint64_t generation() const { return generation_.value(); }

 private:
  TimelineRecords data_;
  StoreGeneration generation_;
};

// Where one timeline of a tree last found its record, so that the layouts
// after the first skip the lookup by path.
struct RecordCache {
  const DataStore* store = nullptr;
  uint64_t generation = 0;
  TimelineRecord* record = nullptr;
};

// One document of the chain of nested animations being laid out, linked to
// the one it plays inside (none for the playing animation's own).
struct NestingLink {
  std::string_view id;
  const NestingLink* outer = nullptr;
};

// What one layout passes down the tree unchanged.
struct ApplyContext {
  DataStore* store = nullptr;
  bool playing = false;
  AnimationManagerInterface* manager = nullptr;
  Target* target = nullptr;
  int nesting = 0;  // levels of nested animations above the current tree
  RecordCache* record = nullptr;  // of the timeline being laid out, if kept
  const NestingLink* documents = nullptr;  // the current tree's document, innermost
  // The frames entered that the layer being laid out takes, with the
  // current tree's time for each and whether it is owed emissions; null or
  // empty: none.
  std::vector<FrameAt>* frames = nullptr;
  // The animation's time the source clocks read: its time as the layout
  // finds it, or the entry of an earlier frame while a layout works out
  // what a nested animation shown then owes that frame.
  double now = 0;
};

// The path of indexes (layer, timeline, layer, timeline ...) from the
// playing animation's root. The data store names the records of timelines
// by their paths as text.
struct KeyPath {
  std::vector<size_t> indexes;
  // The indexes in decimal with ':' between them, "0:2:1:0".
  std::string Text() const;
};

enum class Tween : uint8_t { kFix, kLinear, kEaseIn, kEaseOut, kEaseInOut, kUnknown };
// The tweens of animation keys; an unknown tween stops the program with
// "interpolation: unsupported tweenType %s".
double CompleteTweenValue(double start, double end, double current, double max, Tween tween,
                          std::string_view tween_text);
double CompleteTweenValueByRatio(double src, double dst, double t, Tween tween, std::string_view tween_text);

// std::fmod(x, m), bit for bit, without its slow general division for the
// times and whole periods animations use.
double FloatRemainder(double x, double m);

// A divisor of remainders and its reciprocal, kept where the same divisor
// comes again and again (a loop's period, a cell strip's).
struct Reciprocal {
  double divisor = 0, inverse = 0;
  bool whole = false;  // the divisor is a whole number above 0
};
// FloatRemainder(x, m), the quotient estimated with m's reciprocal (made
// and kept in `r` when it holds another divisor) instead of a division. An
// estimate whose remainder comes out in [0, m) is the right one (the
// product and the difference are exact as there, or the difference falls
// outside), so the result is the same; a missed estimate goes the
// division's way.
double FloatRemainder(double x, double m, Reciprocal& r);


class AnimationTree;

// Where a position key is measured from ("positionType").
enum class Placement : uint8_t { kAbsolute, kRelativeToTarget, kRelativeToTargetOrigin };
// How a rotation key turns the node ("facingOption").
enum class Facing : uint8_t { kNone, kLookAtTarget, kFaceToMov };

// One key of a sequence: a value, a wait or a source. What a layout reads
// of a value key lies in its first cache line; the texts come last.
struct alignas(64) KeyInterval {
  enum class Kind : uint8_t { kAttribute, kWait, kSource } kind = Kind::kWait;
  Tween tween = Tween::kUnknown;
  Placement placement = Placement::kAbsolute;
  Facing facing = Facing::kNone;
  // A rotation facing the target or the movement, or a position placed
  // relative to the target (by this key or its end key).
  bool aimed = false;
  bool image = false;     // source keys: type "Image"
  bool nestable = false;  // source keys: type "Animation", no emitter, an id
  bool emitter = false;   // source keys: not "Image", an emitter
  // The last key of the sequence, which plays at every time from its start.
  bool last = false;
  // A value key that does not aim, whose value a layout tweens alone.
  bool plain = false;
  bool position = false;  // value keys of positionX and positionY
  double length = 0;  // the duration as the times it is compared with
  // The sequence's end time before this key (0 for the first key), which a
  // layout's time is made relative to.
  double start = 0;
  // The span [from, to) of the times the key plays at: the end times
  // before and after it, from -infinity for the first key and to
  // +infinity for the last, so that finding whether the key of the last
  // layout still plays reads only this key.
  double from = 0, to = 0;
  double value = 0;  // value keys
  // Value keys: the value of the end key, read without going to that key.
  double endValue = 0;

  // Source keys.
  int sourceIndex = -1;  // into the timeline's source list of the document
  int nestedSlot = -1;   // the playing tree's slot for the animation it shows
  double speedFraction = 0;  // "speed" / 100, the source clock's rate

  // Read when a tree is built, and by keys that aim.
  int64_t duration = 0;
  int endKey = -1;  // value keys: the key whose value it tweens towards; -1: its own
  int next = -1;  // index of the next key in the sequence, -1 when none
  int64_t fno = 0;

  std::string tweenText;  // value keys
  std::string blendType;  // source keys
};

// One cache line: a layout reads one per sequence.
struct alignas(64) Sequence {
  bool isSource = false;
  Attribute attribute = Attribute::kAlpha;
  bool ordered = true;  // see endTimes
  uint32_t slot = 0;  // among the sequences of all timelines (far fewer than 2^32)
  std::vector<KeyInterval> keys;
  // endTimes[i]: the sum of the durations of keys 0..i as the times they
  // are compared with, kept apart from the keys so that finding the key of
  // a time reads one small array; `ordered` when they never fall (wrapped
  // sums of hostile frame numbers can).
  std::vector<double> endTimes;
  int64_t duration = 0;
};

struct TimelineInterval {
  std::string name;
  bool hidden = false;
  // Its source sequence has an emitter key or one that shows a nested
  // animation: a layout works out what it owes the frames entered.
  bool mayEmit = false;
  // Of the lists alpha, colorR/G/B, scaleX/Y, positionX/Y, rotation and
  // source in this order, those with keys.
  std::vector<Sequence> sequences;
  int64_t duration = 0;
};

struct LayerInterval {
  std::vector<TimelineInterval> timelines;
  size_t firstTimeline = 0;  // the number of timelines of the layers before
  int64_t priority = 0;
  int64_t duration = 0;
};

// The part of a document's interval tree that never changes: keys, their
// order and durations. Worked out once when a document is read and shared
// by every animation that plays it, so a scene of many copies of one
// animation walks one set of keys. It refers to the document by indexes, so
// it stays right for every copy of the document.
struct Intervals {
  std::vector<LayerInterval> layers;
  int64_t duration = 0;
  int nestedSlots = 0;  // source keys that may show a nested animation
  bool mayEmit = false;  // of some timeline
  size_t timelines = 0;  // of all layers
  size_t sequences = 0;  // of all timelines
};
std::shared_ptr<const Intervals> BuildIntervals(const AnimationData& document);

class AnimationTree {
 public:
  // Builds the tree of a decoded document (its intervals are shared when
  // the document was read by ReadAnimation).
  explicit AnimationTree(std::shared_ptr<const AnimationData> document);

  int64_t Duration() const { return intervals_->duration; }
  // max(D - 1, 1) x count; kInfinity when count is 0.
  int64_t LoopDuration(int64_t count) const;
  void SetDelegate(AnimationEventDelegate* delegate) { delegate_ = delegate; }
  const AnimationData& document() const { return *document_; }

  void Apply(Node& node, KeyPath& keys, ApplyContext& ctx, double t, double speedScale);
  // Applies the tree repeated without end: the period is max(D - 1, 1).
  void ApplyLooped(Node& node, KeyPath& keys, ApplyContext& ctx, double t, double speedScale);

 private:
  std::shared_ptr<const AnimationData> document_;
  std::shared_ptr<const Intervals> intervals_;
  // The nested animations by slot, each built the first time it is shown.
  std::vector<std::unique_ptr<AnimationTree>> nested_;
  // The still previews of emitted animations by slot, built the same way.
  std::vector<std::unique_ptr<AnimationTree>> previews_;
  // Of every timeline, the layers' timelines in order: where its record
  // was for the path the tree was last laid out at.
  std::vector<RecordCache> records_;
  std::vector<size_t> laidOutAt_;
  // Of every sequence: the key that played at the last layout, where the
  // search for the next layout's key starts.
  std::vector<uint32_t> lastKeys_;
  // The periods of the loop and of the cell strip shown last.
  Reciprocal loopPeriod_, cellPeriod_;
  AnimationEventDelegate* delegate_ = nullptr;
};

// Builds the tree of the document `id` from the assets. Fails when the
// assets have none. The documents it plays inside itself are read when
// their keys are first shown.
base::Result<std::unique_ptr<AnimationTree>> BuildAnimationTree(AssetInterface& assets, std::string_view id);

}  // namespace tessivo
