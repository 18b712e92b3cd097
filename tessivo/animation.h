// One playing keyframe animation: its interval tree, root node, time, speed,
// play type ("loop", "oneshot", "freeze"), target and per-animation state.
// The host updates it once per tick and lays it out once per drawing pass
// with CreateSprites; events and emitted animations go back to the host.
//
// Each frame the updates enter (every whole frame crossed, the frame it
// starts in included) has its events dispatched once, and each emitter key
// current on it emits once (in frame order), at the first layout after those
// updates, however many updates or layouts there are per drawn frame; at
// most kMaxEnteredFrames wait for a layout.
//
// Emission is capped: an animation and everything emitted from it, directly
// or through its emitted children, hold at most kMaxEmittedAnimations live
// emitted animations at a time; further emissions are dropped.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "tessivo/node.h"
#include "tessivo/tree.h"

namespace tessivo {

inline constexpr int64_t kMaxEmittedAnimations = 4096;
inline constexpr size_t kMaxEnteredFrames = 1024;

struct NodePlace {
  int64_t x = 0, y = 0;
  bool found = false;
};

class Animation : public AnimationEventDelegate {
 public:
  struct Base {
    std::optional<Matrix> transform;
    double alpha = 1;
    double priority = 0;
    std::array<double, 3> color{0, 0, 0};
  };

  // Fails when the assets have no document `id`.
  static base::Result<std::unique_ptr<Animation>> New(AnimationManagerInterface& manager, std::string_view id,
                                                      std::string_view playType, const Base& base,
                                                      std::shared_ptr<Target> target, double speedScale);
  ~Animation() override;

  void Update();
  // Forgets the frames entered that no layout has taken: a draw went by
  // without laying the animation out, so their events and emissions are
  // not made later.
  void DropEnteredFrames();
  // Frames the updates entered wait for a layout to hand over their events
  // and emissions. A oneshot that ends in an update may have some: its host
  // lays it out once more (drawing none of its sprites) before it drops it.
  bool FramesAwaitLayout() const { return !store_.enteredFrames.empty() && !store_.framesTaken; }
  std::vector<Sprite> CreateSprites(bool isPlaying, int64_t minPriority, int64_t maxPriority);
  // The same layout with its sprites appended to `out`, for a drawing pass
  // that gathers the sprites of many animations in one list; a null `out`
  // lists none (the events and emissions are made all the same).
  void CreateSprites(bool isPlaying, int64_t minPriority, int64_t maxPriority, std::vector<Sprite>* out);
  NodePlace NodePosition(std::string_view name);
  bool IsPlaying() const;
  bool IsDone() const;
  int64_t Duration() const;
  void HandleEvent(const AnimationEvent& event) override;

  const std::string& ID() const { return id_; }
  const std::string& Type() const { return tree_->document().Type; }
  double Time() const { return time_; }
  // The next update enters the frame of `t`, as it enters the first one.
  void SetTime(double t) {
    time_ = t;
    startEntered_ = false;
  }
  const std::string& PlayType() const { return play_type_; }
  Node& Root() { return *node_; }
  Target& target() { return *target_; }
  double SpeedScale() const { return speed_scale_; }
  void SetSpeedScale(double s) { speed_scale_ = s; }
  const std::any& Tag() const { return tag_; }
  void SetTag(std::any tag) {
    if (storeTagPending_) TakeTagIntoStore();
    tag_ = std::move(tag);
  }
  const AnimationTree& Tree() const { return *tree_; }
  // Asks the processor to fetch what Update reads and what a host sets
  // before it (the root's properties, the target) into the cache.
  void PrefetchForUpdate() const;

 private:
  Animation() = default;
  bool Looping() const { return looping_; }
  void Emit(const EmitRequest& request);
  // Records `frame` as entered at `time`, as the played tree's frame;
  // frames outside a oneshot's or a freeze's duration are none of its own.
  void Enter(int64_t frame, double time);
  // Records the frames after `from` up to `to`, in either direction.
  void EnterFramesAfter(int64_t from, int64_t to);
  void TakeTagIntoStore() {
    store_.tag = tag_;
    storeTagPending_ = false;
  }

  AnimationManagerInterface* manager_ = nullptr;
  std::string id_;
  std::string play_type_;
  bool looping_ = false;  // play_type_ is "loop", read at every update and layout
  std::unique_ptr<Node> node_;
  std::unique_ptr<AnimationTree> tree_;
  double time_ = 0;
  // An update has entered the frame the time started in or was set to.
  bool startEntered_ = false;
  DataStore store_;
  KeyPath keys_;  // a layout's path, kept so that layouts make no new lists
  // The emissions being made and the order they are made in, kept for
  // their room.
  std::vector<EmitRequest> emitting_;
  std::vector<size_t> emitOrder_;
  std::any tag_;
  // The store's tag is the animation's tag at the start of the last
  // playing layout, and only the emissions after a layout read it: it is
  // copied then, or before the tag changes, while this is set.
  bool storeTagPending_ = false;
  std::shared_ptr<Target> target_;
  double speed_scale_ = 1;
  // The emitted animations alive in this animation's family.
  std::shared_ptr<int64_t> family_live_;
  bool emitted_ = false;
};

}  // namespace tessivo
