#include "tessivo/animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace tessivo {

namespace {

// How far into a frame its entry time lies: a layout soon after the time
// crossed into it.
constexpr double kEntryNudge = 1.0 / 1024;

int64_t WholeFrame(double t) {
  double f = std::floor(t);
  return !(f == f) ? 0 : f >= 9.2e18 ? INT64_MAX : f <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(f);
}

}  // namespace

base::Result<std::unique_ptr<Animation>> Animation::New(AnimationManagerInterface& manager, std::string_view id,
                                                         std::string_view playType, const Base& base,
                                                         std::shared_ptr<Target> target, double speedScale) {
  auto tree = BuildAnimationTree(manager.Assets(), id);
  if (!tree) return base::Fail(tree.error());
  std::unique_ptr<Animation> a(new Animation());
  a->manager_ = &manager;
  a->id_ = std::string(id);
  a->play_type_ = std::string(playType);
  a->looping_ = a->play_type_ == "loop";
  a->tree_ = std::move(*tree);
  a->node_ = base.transform ? std::make_unique<Node>(*base.transform) : std::make_unique<Node>();
  a->node_->alpha = base.alpha;
  a->node_->priority = base.priority;
  a->node_->color = base.color;
  a->target_ = target ? std::move(target) : NewTarget(0, 0);
  a->speed_scale_ = speedScale;
  if (speedScale < 0) a->time_ = static_cast<double>(a->Duration()) - 1;
  a->family_live_ = std::make_shared<int64_t>(0);
  return a;
}

Animation::~Animation() {
  if (emitted_) --*family_live_;
}

int64_t Animation::Duration() const { return Looping() ? tree_->LoopDuration(0) : tree_->Duration(); }

bool Animation::IsPlaying() const {
  if (Looping()) return true;
  return time_ >= 0 && time_ < static_cast<double>(Duration());
}

bool Animation::IsDone() const {
  if (Looping() || play_type_ == "freeze") return false;
  return !IsPlaying();
}

void Animation::HandleEvent(const AnimationEvent& event) { manager_->HandleEvent(*this, event); }

void Animation::PrefetchForUpdate() const {
  const char* self = reinterpret_cast<const char*>(this);
  for (size_t at = 0; at < sizeof(Animation); at += 64) __builtin_prefetch(self + at);
  const char* root = reinterpret_cast<const char*>(node_.get());
  for (size_t at = 0; at < 3 * 64; at += 64) __builtin_prefetch(root + at);
  __builtin_prefetch(target_.get());
}

void Animation::Update() {
  // Frames a layout has taken are done with; the update enters new ones.
  if (store_.framesTaken) DropEnteredFrames();
  if (!IsPlaying()) return;
  tree_->SetDelegate(this);
  const int64_t from = WholeFrame(time_);
  if (!startEntered_) Enter(from, time_);
  startEntered_ = true;
  double dt = 0.49 * speed_scale_;
  time_ += dt;
  EnterFramesAfter(from, WholeFrame(time_));
  node_->ApplyVelocity(dt);
}

void Animation::DropEnteredFrames() {
  store_.enteredFrames.clear();
  store_.layersEmitted.clear();
  store_.framesTaken = false;
}

void Animation::Enter(int64_t frame, double time) {
  if (store_.enteredFrames.size() >= kMaxEnteredFrames) return;
  if (Looping()) {
    // The loop's played time wraps with the period max(D - 1, 1).
    const int64_t period = tree_->LoopDuration(1);
    int64_t wrapped = frame % period;
    store_.enteredFrames.push_back({wrapped < 0 ? wrapped + period : wrapped, time});
  } else if (frame >= 0 && frame < Duration()) {
    store_.enteredFrames.push_back({frame, time});
  }
}

void Animation::EnterFramesAfter(int64_t from, int64_t to) {
  if (from == to) return;
  const int64_t step = to > from ? 1 : -1;
  if (!Looping()) {
    // Only the frames within the duration count: the walk keeps to them.
    const int64_t duration = Duration();
    if (step > 0) {
      from = std::max<int64_t>(from, -1);
      to = std::min(to, duration - 1);
      if (from >= to) return;
    } else {
      from = std::min(from, duration);
      to = std::max<int64_t>(to, 0);
      if (from <= to) return;
    }
  }
  // A huge step enters at most the list's room in frames.
  for (int64_t f = from; f != to && store_.enteredFrames.size() < kMaxEnteredFrames;) {
    f += step;
    // Just after the time crossed into the frame: its start going forward,
    // its end going back.
    Enter(f, static_cast<double>(step > 0 ? f : f + 1) + static_cast<double>(step) * kEntryNudge);
  }
}

std::vector<Sprite> Animation::CreateSprites(bool isPlaying, int64_t minPriority, int64_t maxPriority) {
  std::vector<Sprite> sprites;
  CreateSprites(isPlaying, minPriority, maxPriority, &sprites);
  return sprites;
}

void Animation::CreateSprites(bool isPlaying, int64_t minPriority, int64_t maxPriority, std::vector<Sprite>* out) {
  double t = time_;
  if (!Looping()) {
    double d = static_cast<double>(Duration());
    if (t < 0) t = 0;
    if (t >= d) t = d - 0.0001;
  }
  if (isPlaying) {
    storeTagPending_ = true;  // the tag as it is now
    store_.minPriority = minPriority;
    store_.maxPriority = maxPriority;
    store_.emitAnimations.clear();
  } else {
    store_ = DataStore();
    storeTagPending_ = false;
  }
  node_->RemoveAllChildren();
  const NestingLink document{id_};
  ApplyContext ctx{&store_, isPlaying, manager_, target_.get(), 0};
  ctx.documents = &document;
  // The source clocks run with the animation's time as it is now, whether
  // or not an update has come since it was made or set.
  ctx.now = time_;
  keys_.indexes.clear();  // a layout the fatal path stopped may have left some
  if (Looping()) {
    tree_->ApplyLooped(*node_, keys_, ctx, t, 1);
  } else {
    tree_->Apply(*node_, keys_, ctx, t, 1);
  }
  if (store_.emitAnimations.empty()) {
    node_->FinishLayout(out);
    return;
  }
  // The emitted animations are handed over between the node graph's update
  // and the sprite list.
  node_->FinishLayout(nullptr);
  if (storeTagPending_) TakeTagIntoStore();
  // The queue changes places with the one emitted last, so that both keep
  // their room from layout to layout.
  std::swap(store_.emitAnimations, emitting_);
  // Frame by frame, as a layout after each frame would have made them, and
  // in the order queued within a frame: the queue's places in that order.
  emitOrder_.resize(emitting_.size());
  std::iota(emitOrder_.begin(), emitOrder_.end(), size_t{0});
  auto before = [this](size_t a, size_t b) {
    return emitting_[a].frame < emitting_[b].frame || (emitting_[a].frame == emitting_[b].frame && a < b);
  };
  if (!std::is_sorted(emitOrder_.begin(), emitOrder_.end(), before)) {
    std::sort(emitOrder_.begin(), emitOrder_.end(), before);
  }
  for (size_t i : emitOrder_) Emit(emitting_[i]);
  emitting_.clear();
  if (out != nullptr) node_->AppendSprites(out);
}

void Animation::Emit(const EmitRequest& data) {
  if (*family_live_ >= kMaxEmittedAnimations) return;
  // The emitting node as its layout left it, under its parent as the
  // layout finished it, through the nodes between them that went.
  Node& parent = *data.parent;
  const size_t gone = data.gonePriorities.size();
  const int64_t depth = parent.depth() + 1 + static_cast<int64_t>(gone);
  Base base;
  Matrix local = NodeTransformMatrix(data.position.x, data.position.y, data.rotation, data.scale.x, data.scale.y);
  if (gone > 0) local = MultiplyMatrix(local, data.gone);
  base.transform = MultiplyMatrix(local, parent.TransformMatrix());
  base.alpha = data.alpha;
  // Absolute priorities as the nodes that went would have had them: the
  // outermost one level below the parent.
  double above = parent.absPriority();
  for (size_t i = gone; i-- > 0;) {
    above = data.gonePriorities[i] / PriorityScale(parent.rootDepth + depth - 1 - static_cast<int64_t>(i)) + above;
  }
  base.priority = data.priority / PriorityScale(parent.rootDepth + depth) + above;
  base.color = data.color;
  auto child = New(*manager_, data.id, "oneshot", base, target_, data.speedScale);
  if (!child) return;  // a missing document emits nothing
  Animation& c = **child;
  c.tag_ = store_.tag;
  if (data.maxEmitSpeed > 0) {
    double r1 = manager_->UniformRandom();
    double r2 = manager_->UniformRandom();
    double speed = (static_cast<double>(data.minEmitSpeed) +
                    static_cast<double>(data.maxEmitSpeed - data.minEmitSpeed) * r1) / 10;
    double angle = (r2 * static_cast<double>(data.maxEmitAngle - data.minEmitAngle) +
                    static_cast<double>(data.minEmitAngle)) * std::numbers::pi / 180;
    c.node_->velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
  }
  c.node_->rootDepth = depth;
  c.family_live_ = family_live_;
  c.emitted_ = true;
  ++*family_live_;
  manager_->AddAnimation(std::move(*child));
}

NodePlace Animation::NodePosition(std::string_view name) {
  const Node* found = node_->Find(name);
  // The root has no parent to be placed through; only timeline nodes count.
  if (found == nullptr || found->parent() == nullptr) return {};
  Matrix m = MultiplyMatrix(found->LocalNodeTransformMatrix(), found->parent()->TransformMatrix());
  auto cut = [](double v) -> int64_t {
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
  };
  return {cut(m.m[2][0]), cut(m.m[2][1]), true};
}

}  // namespace tessivo
