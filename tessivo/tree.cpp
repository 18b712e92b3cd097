#include "tessivo/tree.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <numbers>
#include <utility>

#include "base/fatal.h"

namespace tessivo {

// For positive x and a whole m (the periods of loops and cell strips are
// whole frames), q m with q the rounded quotient cut to an integer is exact
// below 2^53, and so is x - q m: the two lie within a factor of two of each
// other, or q is 0. A q that rounding made one too large or too small puts
// the difference outside [0, m). Those and all other cases go to std::fmod.
double FloatRemainder(double x, double m) {
  if (x >= 0 && x < m) return x;  // already in range (the sign of a zero kept)
  if (x > 0 && m > 0 && m == std::trunc(m)) {
    const double q = std::trunc(x / m);
    const double p = q * m;
    if (p < 0x1p53) {
      const double r = x - p;
      if (r >= 0 && r < m) return r;
    }
  }
  return std::fmod(x, m);
}

namespace {

// FloatRemainder with a kept reciprocal, written once and inlined where a
// layout takes the remainder of a cell strip's period.
[[gnu::always_inline]] inline double KeptRemainder(double x, double m, Reciprocal& r) {
  if (x >= 0 && x < m) return x;
  if (r.divisor != m) r = Reciprocal{m, 1 / m, m > 0 && m == std::trunc(m)};
  // Below 2^62 the estimate cut to an integer is its std::trunc; larger
  // quotients make a product beyond 2^53 anyway.
  const double e = x * r.inverse;
  if (x > 0 && r.whole && e < 0x1p62) {
    const auto q = static_cast<double>(static_cast<int64_t>(e));
    const double p = q * m;
    if (p < 0x1p53) {
      const double d = x - p;
      if (d >= 0 && d < m) return d;
    }
  }
  return FloatRemainder(x, m);
}

}  // namespace

double FloatRemainder(double x, double m, Reciprocal& r) { return KeptRemainder(x, m, r); }

std::string KeyPath::Text() const {
  std::string text;
  for (size_t i = 0; i < indexes.size(); ++i) {
    if (i > 0) text += ':';
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, indexes[i]);
    text.append(digits, end);
  }
  return text;
}

TimelineRecords& TimelineRecords::operator=(const TimelineRecords& other) {
  if (this == &other) return *this;
  places_ = other.places_;
  blocks_.clear();
  for (const auto& block : other.blocks_) blocks_.push_back(std::make_unique<Block>(*block));
  count_ = other.count_;
  return *this;
}

TimelineRecords& TimelineRecords::operator=(TimelineRecords&& other) noexcept {
  if (this == &other) return *this;
  places_ = std::move(other.places_);
  blocks_ = std::move(other.blocks_);
  count_ = std::exchange(other.count_, 0);
  other.places_.clear();
  other.blocks_.clear();
  return *this;
}

TimelineRecord& TimelineRecords::Opt(const std::string& path) {
  auto [it, made] = places_.try_emplace(path, count_);
  if (made) {
    if (count_ % kBlock == 0) blocks_.push_back(std::make_unique<Block>());
    ++count_;
  }
  return blocks_[it->second / kBlock]->records[it->second % kBlock];
}

uint64_t StoreGeneration::Next() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

std::shared_ptr<Target> NewTarget(int64_t x, int64_t y) {
  auto t = std::make_shared<Target>();
  t->X = t->OriginX = x;
  t->Y = t->OriginY = y;
  return t;
}

namespace {

[[noreturn, gnu::noinline]] void UnsupportedTween(std::string_view tween_text) {
  base::Fatalf("interpolation: unsupported tweenType %s", tween_text);
}

// The tween's text is read only to report an unknown tween: a layout's
// keys keep it apart from what a layout reads.
template <class Text>
[[gnu::always_inline]] inline double TweenByRatio(double src, double dst, double t, Tween tween,
                                                  const Text& tween_text) {
  double d = dst - src;
  switch (tween) {
    case Tween::kFix: return src;
    case Tween::kLinear: return src + d * t;
    case Tween::kEaseIn: return src + d * t * t * t;
    case Tween::kEaseOut: return src + d * t * (2 - t);
    case Tween::kEaseInOut: {
      double u = 2 * t;
      if (u < 1) return src + d / 2 * u * u;
      return src - d / 2 * ((u - 1) * (u - 3) - 1);
    }
    case Tween::kUnknown: break;
  }
  UnsupportedTween(tween_text);
}

template <class Text>
[[gnu::always_inline]] inline double TweenValue(double start, double end, double current, double max, Tween tween,
                                                const Text& tween_text) {
  if (max == 0) return end;
  if (current >= max) return start;
  return TweenByRatio(start, end, current / max, tween, tween_text);
}

}  // namespace

double CompleteTweenValueByRatio(double src, double dst, double t, Tween tween, std::string_view tween_text) {
  return TweenByRatio(src, dst, t, tween, tween_text);
}

double CompleteTweenValue(double start, double end, double current, double max, Tween tween,
                          std::string_view tween_text) {
  return TweenValue(start, end, current, max, tween, tween_text);
}

namespace {

Tween TweenNamed(std::string_view text) {
  if (text == "fix") return Tween::kFix;
  if (text == "linear") return Tween::kLinear;
  if (text == "easein") return Tween::kEaseIn;
  if (text == "easeout") return Tween::kEaseOut;
  if (text == "easeinout") return Tween::kEaseInOut;
  return Tween::kUnknown;
}

// Differences of frame numbers wrap instead of overflowing.
int64_t Sub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
int64_t Add(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t Mul(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }

// A float cut toward zero, saturating outside the int64 range.
int64_t CutToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2233720368547758e18) return INT64_MAX;
  if (v <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// The order of a key group. Keys go in from the last in the document to the
// first; a key at a frame that is already taken replaces the one there, so
// of two keys at one frame the earlier in the document stays. After every
// insertion the group is sorted by frame, a wait at frame 0 is put in front
// when the first key begins later, and a leading wait is moved to frame 0.
// Only the first entry can be out of order (a leading wait moved to 0 in
// front of keys at negative frames); the next insertion's sort mends it.
struct Slot {
  int64_t fno;
  int key;  // index into the document's list; -1 for an inserted wait
  bool wait;
};

std::deque<Slot> OrderKeys(const std::vector<int64_t>& fnos, const std::vector<bool>& waits) {
  std::deque<Slot> group;
  auto less = [](const Slot& a, int64_t f) { return a.fno < f; };
  for (int i = static_cast<int>(fnos.size()) - 1; i >= 0; --i) {
    Slot k{fnos[i], i, waits[i]};
    bool first_out_of_order = group.size() > 1 && group[0].fno > group[1].fno;
    // The first slot in list order with k's frame number.
    std::deque<Slot>::iterator same = group.end();
    if (!group.empty() && group[0].fno == k.fno) {
      same = group.begin();
    } else if (!group.empty()) {
      auto it = std::lower_bound(group.begin() + 1, group.end(), k.fno, less);
      if (it != group.end() && it->fno == k.fno) same = it;
    }
    if (same != group.end()) {
      *same = k;
      continue;
    }
    if (first_out_of_order) {
      Slot first = group.front();
      group.pop_front();
      group.insert(std::upper_bound(group.begin(), group.end(), first.fno,
                                    [](int64_t f, const Slot& s) { return f < s.fno; }),
                   first);
    }
    group.insert(std::lower_bound(group.begin(), group.end(), k.fno, less), k);
    if (group.front().fno > 0) group.push_front(Slot{0, -1, true});
    if (group.size() > 1 && group.front().wait) group.front().fno = 0;
  }
  return group;
}

// Fills each key's next key (the first in list order at a later frame) and
// duration, and the sequence's duration.
void Measure(Sequence* seq) {
  std::vector<KeyInterval>& keys = seq->keys;
  int n = static_cast<int>(keys.size());
  seq->duration = 0;
  for (int i = 0; i < n; ++i) {
    int64_t f = keys[i].fno;
    int next = -1;
    if (n > 0 && keys[0].fno > f) {
      next = 0;
    } else if (n > 1) {
      // keys[1..] are in order.
      auto it = std::upper_bound(keys.begin() + 1, keys.end(), f,
                                 [](int64_t v, const KeyInterval& k) { return v < k.fno; });
      if (it != keys.end()) next = static_cast<int>(it - keys.begin());
    }
    keys[i].next = next;
    if (next >= 0) {
      keys[i].duration = Sub(keys[next].fno, f);
    } else {
      keys[i].duration = keys[i].kind == KeyInterval::Kind::kWait ? 0 : 1;
    }
    seq->duration = Add(seq->duration, keys[i].duration);
    seq->endTimes.push_back(static_cast<double>(seq->duration));
    if (i > 0 && seq->endTimes[i] < seq->endTimes[i - 1]) seq->ordered = false;
    keys[i].start = i > 0 ? seq->endTimes[i - 1] : 0;
    keys[i].length = static_cast<double>(keys[i].duration);
    keys[i].last = i + 1 == n;
    constexpr double kForever = std::numeric_limits<double>::infinity();
    keys[i].from = i == 0 ? -kForever : keys[i].start;
    keys[i].to = keys[i].last ? kForever : seq->endTimes[i];
  }
}

Placement PlacementNamed(std::string_view name) {
  if (name == "RelativeToTarget") return Placement::kRelativeToTarget;
  if (name == "RelativeToTargetOrigin") return Placement::kRelativeToTargetOrigin;
  return Placement::kAbsolute;
}

Facing FacingNamed(std::string_view name) {
  if (name == "LookAtTarget") return Facing::kLookAtTarget;
  if (name == "FaceToMov") return Facing::kFaceToMov;
  return Facing::kNone;
}

Sequence AttributeSequence(Attribute attribute, const std::vector<Keyframe>& list) {
  std::vector<int64_t> fnos;
  std::vector<bool> waits;
  for (const Keyframe& k : list) {
    fnos.push_back(k.FrameNo);
    waits.push_back(k.Wait);
  }
  Sequence seq;
  seq.attribute = attribute;
  for (const Slot& s : OrderKeys(fnos, waits)) {
    KeyInterval& key = seq.keys.emplace_back();
    key.fno = s.fno;
    if (s.wait) continue;
    const Keyframe& k = list[s.key];
    key.kind = KeyInterval::Kind::kAttribute;
    key.value = k.Value;
    key.tween = TweenNamed(k.Tween);
    key.tweenText = k.Tween;
    key.placement = PlacementNamed(k.PositionType);
    key.facing = FacingNamed(k.FacingOption);
  }
  Measure(&seq);
  for (KeyInterval& key : seq.keys) {
    if (key.kind != KeyInterval::Kind::kAttribute) continue;
    if (key.tween != Tween::kFix && key.next >= 0 && seq.keys[key.next].kind != KeyInterval::Kind::kWait) {
      key.endKey = key.next;
    }
    const KeyInterval& end = key.endKey >= 0 ? seq.keys[key.endKey] : key;
    key.endValue = end.value;
    key.position = attribute == Attribute::kPositionX || attribute == Attribute::kPositionY;
    if (attribute == Attribute::kRotation) {
      key.aimed = key.facing != Facing::kNone || end.facing != Facing::kNone;
    } else if (key.position) {
      key.aimed = key.placement != Placement::kAbsolute || end.placement != Placement::kAbsolute;
    }
    key.plain = !key.aimed;
  }
  return seq;
}

Sequence SourceSequence(const std::vector<SourceKeyframe>& list) {
  std::vector<int64_t> fnos;
  std::vector<bool> waits;
  for (const SourceKeyframe& k : list) {
    fnos.push_back(k.FrameNo);
    waits.push_back(k.Wait);
  }
  Sequence seq;
  seq.isSource = true;
  for (const Slot& s : OrderKeys(fnos, waits)) {
    KeyInterval& key = seq.keys.emplace_back();
    key.fno = s.fno;
    if (s.wait) continue;
    key.kind = KeyInterval::Kind::kSource;
    key.sourceIndex = s.key;
    const SourceKeyframe& k = list[s.key];
    key.blendType = k.BlendType.empty() ? std::string("alpha") : k.BlendType;
    key.image = k.SourceType == "Image";
    key.nestable = k.SourceType == "Animation" && !k.Emitter && !k.Id.empty();
    key.emitter = !key.image && k.Emitter;
    key.speedFraction = static_cast<double>(k.Speed) / 100;
  }
  Measure(&seq);
  return seq;
}

// The store's record of the timeline at `keys`. A tree's timeline keeps
// where its record is: the tree forgets them all when it is laid out at
// another path, and a store of another generation has its own records.
[[gnu::noinline]] TimelineRecord& FindRecord(ApplyContext& ctx, const KeyPath& keys) {
  RecordCache* c = ctx.record;
  if (c == nullptr) return ctx.store->Opt(keys.Text());
  *c = RecordCache{ctx.store, ctx.store->generation(), &ctx.store->Opt(keys.Text())};
  return *c->record;
}

[[gnu::always_inline]] inline TimelineRecord& RecordOf(ApplyContext& ctx, const KeyPath& keys) {
  const RecordCache* c = ctx.record;
  if (c != nullptr && c->store == ctx.store && c->generation == ctx.store->generation()) [[likely]] {
    return *c->record;
  }
  return FindRecord(ctx, keys);
}

// a == b, compared in place eight or four bytes at a time (the last group
// overlapping the one before): the ids of images and animations are short.
[[gnu::always_inline]] inline bool SameText(const std::string& a, const std::string& b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  auto same = [&]<class Word>(Word, size_t at) {
    Word u, v;
    std::memcpy(&u, x + at, sizeof u);
    std::memcpy(&v, y + at, sizeof v);
    return u == v;
  };
  if (n >= 8) {
    for (size_t at = 0; at + 8 < n; at += 8) {
      if (!same(uint64_t{}, at)) return false;
    }
    return same(uint64_t{}, n - 8);
  }
  if (n >= 4) return same(uint32_t{}, 0) && same(uint32_t{}, n - 4);
  for (size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

// The node's position in its parent's space passed through the parent's
// transform, or the position itself without a parent.
Point AbsolutePosition(Node& node) {
  if (node.parent() == nullptr) return node.position;
  return TransformPoint(node.position, node.parent()->TransformMatrix());
}

Point RelativePosition(Node& node, Target& target, Placement placement) {
  Point p;
  switch (placement) {
    case Placement::kRelativeToTarget: p = {static_cast<double>(target.X), static_cast<double>(target.Y)}; break;
    case Placement::kRelativeToTargetOrigin:
      p = {static_cast<double>(target.OriginX), static_cast<double>(target.OriginY)};
      break;
    case Placement::kAbsolute: return {};
  }
  p = TransformPoint(p, target.root.TransformMatrix());
  return TransformPoint(p, InverseMatrix(node.parent()->TransformMatrix()));
}

constexpr double kDegrees = 180 / std::numbers::pi;

double FacingTargetRotation(Node& node, Target& target, double value) {
  Point a = AbsolutePosition(node);
  return std::atan2(static_cast<double>(target.Y) - a.y, static_cast<double>(target.X) - a.x) * kDegrees + value;
}

// (still, angle): the direction of the node's latest movement.
std::pair<bool, double> FacingMovRotationDelta(Node& node, TimelineRecord& record) {
  Point c = AbsolutePosition(node);
  double dx = c.x - record.lastAbsPosition.x, dy = c.y - record.lastAbsPosition.y;
  if (dx != 0 || dy != 0) {  // a NaN counts as a movement
    record.lastAbsPosition = c;
    return {false, std::atan2(dy, dx) * kDegrees};
  }
  return {true, record.lastRotation};
}

// A key that aims at the target or follows the movement (see KeyInterval's
// `aimed`), with the key it tweens towards.
[[gnu::noinline]] void ApplyAimedAttribute(const Sequence& seq, const KeyInterval& key, const KeyInterval* end_key,
                                           Node& node, KeyPath& keys, ApplyContext& ctx, double t) {
  double start = key.value, end = end_key->value;
  Attribute a = seq.attribute;
  Target* target = ctx.target;
  if (a == Attribute::kRotation && target != nullptr) {
    Facing sf = key.facing;
    Facing ef = end_key->facing;
    if (sf == Facing::kLookAtTarget) start = FacingTargetRotation(node, *target, start);
    if (ef == Facing::kLookAtTarget) end = FacingTargetRotation(node, *target, end);
    if (sf == Facing::kFaceToMov || ef == Facing::kFaceToMov) {
      TimelineRecord& record = RecordOf(ctx, keys);
      auto [still, d] = FacingMovRotationDelta(node, record);
      if (sf == Facing::kFaceToMov) {
        start = still ? d : start + d;
        record.lastRotation = start;
      }
      if (ef == Facing::kFaceToMov) {
        end = still ? d : end + d;
        record.lastRotation = end;
      }
    }
  } else if ((a == Attribute::kPositionX || a == Attribute::kPositionY) && target != nullptr &&
             node.parent() != nullptr) {
    auto pick = [&](Point p) { return a == Attribute::kPositionX ? p.x : p.y; };
    // An absolute key adds the zero RelativePosition gives it.
    start += key.placement == Placement::kAbsolute ? 0.0 : pick(RelativePosition(node, *target, key.placement));
    end += end_key->placement == Placement::kAbsolute ? 0.0 : pick(RelativePosition(node, *target, end_key->placement));
  }
  node.SetAttribute(a, TweenValue(start, end, t, key.length, key.tween, key.tweenText));
  if (a == Attribute::kRotation && key.facing == Facing::kFaceToMov) {
    // The first layout of a facing timeline hides the node: its direction
    // is then measured from the origin. The next gives the opacity back.
    TimelineRecord& record = RecordOf(ctx, keys);
    if (record.lastAlpha > 0) {
      node.alpha = record.lastAlpha;
      record.lastAlpha = 0;
    }
    if (record.lastAlpha < 0) {
      record.lastAlpha = node.alpha;
      node.alpha = 0;
    }
  }
}

// The source clock of `key` at the animation's time c, in a tree whose time
// runs at `speedScale` times the animation's: the clock runs with the
// animation's own time, at the key's speed times that; t, the time since the
// key began in the tree's time, only fixes where a new clock starts. It
// starts where a clock started when the key began would stand, so that it
// reads the same whenever a layout first finds the key: the key began
// t / speedScale of the animation's frames before c (in the playing
// animation's own tree, whose time is the animation's, t before it; a tree
// whose time stands still is taken as that one).
// Inlined where a layout runs a clock, every source key of every layout.
[[gnu::always_inline]] inline double UpdateTime(const KeyInterval& key, const SourceKeyframe& src, const KeyPath& keys,
                                                ApplyContext& ctx, double t, double speedScale, double c) {
  TimelineRecord& record = RecordOf(ctx, keys);
  const double s = key.speedFraction * speedScale;
  if (!SameText(record.lastID, src.Id)) {
    const double rate = speedScale != 0 ? speedScale : 1;
    record.startTime = s > 0 ? c - t / rate : (key.length - t) / rate + c;
    record.lastID = src.Id;
    record.prevSpeedScale = s;
  }
  if (s != record.prevSpeedScale) {
    double a = std::abs(c - record.startTime);
    double x = c - record.startTime;
    record.delta = record.prevSpeedScale * a + record.delta - a * s;
    record.prevSpeedScale = s;
    if ((s > 0 && x < 0) || (s < 0 && x > 0)) record.startTime = c + x;
  }
  return s * (c - record.startTime) + record.delta;
}

// p / d and p % d cut toward zero, for d above 0. A column plus a step of
// the strip mostly lies within two strips, where comparing stands in for
// the division.
struct Quotient {
  int64_t q, r;
};
Quotient DivideCut(int64_t p, int64_t d) {
  if (p >= 0 && p < d) return {0, p};
  if (p >= d && p - d < d) return {1, p - d};
  return {p / d, p % d};
}

int64_t CellColumn(int64_t x, int64_t speed, const ImageInfo& info, double t, Reciprocal& period) {
  int64_t w = info.WCount;
  if (speed == 0 || w <= 1) return x;
  if (info.RepeatType == kRepeatTypePingPong) {
    double m = 20.0 * static_cast<double>(w) - 20;
    int64_t step = CutToInt(KeptRemainder(t + 100000 * m, m, period) / 10);
    auto [q, r] = DivideCut(Add(x, step), w - 1);
    return q % 2 == 0 ? r : Sub(Sub(w, r), 1);
  }
  if (info.RepeatType == kRepeatTypeLoop) {
    double m = 10.0 * static_cast<double>(w);
    int64_t step = CutToInt(KeptRemainder(t + 100000 * m, m, period) / 10);
    return DivideCut(Add(x, step), w).r;
  }
  return x;
}

// A document shown inside itself, directly or through others, would nest
// without end: the game stops, naming the chain, when such a key is first
// shown (as it does for a nested document that is missing then).
void CheckNesting(const NestingLink* documents, std::string_view id) {
  for (const NestingLink* d = documents; d != nullptr; d = d->outer) {
    if (d->id != id) continue;
    std::string path(id);
    for (const NestingLink* e = documents; e != nullptr; e = e->outer) path = std::string(e->id) + " -> " + path;
    base::Fatalf("tessivo: animation %q plays itself inside itself: %s", id, path);
  }
}

// What a timeline's keys refer to while they play: the document's timeline
// and the playing tree's nested animations.
struct TimelineRun {
  const Timeline& document;
  std::vector<std::unique_ptr<AnimationTree>>& nested;
  std::vector<std::unique_ptr<AnimationTree>>& previews;
  std::vector<uint32_t>& lastKeys;
  Reciprocal& cellPeriod;
};

// The source clock's time at the animation's time c, as UpdateTime left it.
double ClockAt(const TimelineRecord& record, double c, double s) { return s * (c - record.startTime) + record.delta; }

// The nested animation a source key shows, built the first time it is
// shown (below the deepest level none is built); null for a key that shows
// none. Only a nestable key ever fills its slot: the others leave the slots
// (one load from another cache line each) unread.
AnimationTree* NestedTree(const KeyInterval& key, const SourceKeyframe& src, TimelineRun& run, ApplyContext& ctx) {
  if (!key.nestable || key.nestedSlot < 0) return nullptr;
  std::unique_ptr<AnimationTree>& nested = run.nested[static_cast<size_t>(key.nestedSlot)];
  if (!nested && ctx.nesting < kMaxNesting) {
    CheckNesting(ctx.documents, src.Id);
    if (auto doc = ctx.manager->Assets().GetAnimation(src.Id)) nested = std::make_unique<AnimationTree>(doc);
  }
  return nested.get();
}

// Lays out the nested animation `id` under `node` at its clock's time t,
// making the emissions of `frames` (null: none).
void ApplyNested(AnimationTree& tree, std::string_view id, Node& node, KeyPath& keys, ApplyContext& ctx, double t,
                 double s, std::vector<FrameAt>* frames) {
  std::vector<FrameAt>* const outerFrames = ctx.frames;
  ctx.frames = frames;
  const NestingLink document{id, ctx.documents};
  ctx.documents = &document;
  ++ctx.nesting;
  tree.ApplyLooped(node, keys, ctx, t, s);
  --ctx.nesting;
  ctx.documents = document.outer;
  ctx.frames = outerFrames;
}

// The child going from `parent`: the emissions queued from `first` on that
// hang under it take its transform and priority along and hang under the
// parent.
void FoldGone(std::vector<EmitRequest>& requests, size_t first, const Node& child, Node& parent, double priority) {
  for (size_t i = first; i < requests.size(); ++i) {
    EmitRequest& r = requests[i];
    if (r.node != nullptr || r.parent != &child) continue;
    // A node that shows a nested animation shows no cell: its own
    // transform is the one its children are placed through.
    const Matrix local = child.LocalNodeTransformMatrix();
    r.gone = r.gonePriorities.empty() ? local : MultiplyMatrix(r.gone, local);
    r.gonePriorities.push_back(priority);
    r.parent = &parent;
  }
}

// Lays out the nested animation `key` shows under `node` for the emissions
// of `frames` (at its clock's times, the last at the time it is laid out
// at), frames entered before the layout's time; the nodes it makes go again.
void ApplyPastFrames(const KeyInterval& key, TimelineRun& run, Node& node, KeyPath& keys, ApplyContext& ctx,
                     double speedScale, std::vector<FrameAt>& frames) {
  const SourceKeyframe& src = run.document.Source[static_cast<size_t>(key.sourceIndex)];
  AnimationTree* tree = NestedTree(key, src, run, ctx);
  if (tree == nullptr) return;
  std::vector<EmitRequest>& requests = ctx.store->emitAnimations;
  const size_t kept = node.children().size();
  const size_t first = requests.size();
  // Its own source clocks run as at the last of the frames.
  const double now = ctx.now;
  ctx.now = ctx.store->enteredFrames[frames.back().frame].time;
  ApplyNested(*tree, src.Id, node, keys, ctx, frames.back().t, key.speedFraction * speedScale, &frames);
  ctx.now = now;
  while (node.children().size() > kept) {
    Node* child = node.children()[node.children().size() - 1].get();
    FoldGone(requests, first, *child, node, child->priority);
    node.RemoveChild(child);
  }
}

// `owed`: the frames entered that this key holds and whose emissions the
// layout makes, with the outer tree's times; a nested animation it shows
// makes them at its clock's times.
bool ApplySource(const KeyInterval& key, TimelineRun& run, Node& node, KeyPath& keys, ApplyContext& ctx, double t,
                 double speedScale, std::vector<FrameAt>* owed) {
  const SourceKeyframe& src = run.document.Source[static_cast<size_t>(key.sourceIndex)];
  node.blendType = key.blendType;
  double s = key.speedFraction * speedScale;
  if (ctx.playing) t = UpdateTime(key, src, keys, ctx, t, speedScale, ctx.now);
  bool deep_enough = ctx.nesting >= kMaxNesting;
  if (AnimationTree* nested = NestedTree(key, src, run, ctx)) {
    if (owed != nullptr && !owed->empty()) {
      const TimelineRecord& record = RecordOf(ctx, keys);
      for (FrameAt& f : *owed) f.t = ClockAt(record, ctx.store->enteredFrames[f.frame].time, s);
    }
    ApplyNested(*nested, src.Id, node, keys, ctx, t, s, owed);
    return true;
  }
  if (key.image) {
    ImageInfo info = ctx.manager->Assets().GetImageInfo(src.Id);
    int64_t x = CellColumn(src.SrcX, src.Speed, info, t, run.cellPeriod);
    node.sprite = SpriteCell{src.Id, {Mul(x, info.SizeW), Mul(src.SrcY, info.SizeH), info.SizeW, info.SizeH}};
    node.center = {src.Center[0], src.Center[1]};
    return true;
  }
  // A playing emitter's emissions are its sequence's (ApplySources).
  if (!src.Emitter || ctx.playing) return true;
  // A still picture of the emitted animation's first frame.
  if (deep_enough) return true;
  // Kept with the playing tree like a nested animation: the nodes it
  // lays out name their texts in its document.
  std::unique_ptr<AnimationTree>& preview = run.previews[static_cast<size_t>(key.nestedSlot)];
  if (!preview) {
    if (auto doc = ctx.manager->Assets().GetAnimation(src.Id)) preview = std::make_unique<AnimationTree>(doc);
  }
  if (preview) {
    // An emitted animation plays on its own, not inside its emitter.
    const NestingLink document{src.Id};
    const NestingLink* outer = ctx.documents;
    ctx.documents = &document;
    ++ctx.nesting;
    preview->Apply(node, keys, ctx, 0, s);
    --ctx.nesting;
    ctx.documents = outer;
  }
  return true;
}

// Whether the key of an ordered sequence plays at t: its span [from, to)
// holds t, the first key's from -infinity and the last's at every time from
// its start.
bool Holds(const KeyInterval& key, double t) { return !(t < key.from) && (key.last || t < key.to); }

// Holds for a time that is a number below +infinity, compared with the
// key's span alone; for the other times false, which sends them to
// FindKey.
[[gnu::always_inline]] inline bool SpanHolds(const KeyInterval& key, double t) {
  return !(t < key.from) && t < key.to;
}

// The index of the key of time t: the first whose running end lies past t,
// else the last. With ends that never fall, that is the key whose span
// holds t.
[[gnu::always_inline]] inline size_t KeyIndexOfTime(const Sequence& seq, double t) {
  const size_t n = seq.keys.size();
  const std::vector<double>& ends = seq.endTimes;
  size_t i = 0;
  if (!seq.ordered) {
    while (i + 1 < n && !(t < ends[i])) ++i;
    return i;
  }
  return static_cast<size_t>(std::upper_bound(ends.begin(), ends.begin() + static_cast<ptrdiff_t>(n - 1), t) -
                             ends.begin());
}

// The key of time t when the span of the last layout's key does not hold
// it, which is mostly the one after the last layout's.
[[gnu::noinline]] size_t FindKey(const Sequence& seq, double t, uint32_t* last) {
  if (!seq.ordered) return KeyIndexOfTime(seq, t);
  const size_t i = *last + 1 < seq.keys.size() && Holds(seq.keys[*last + 1], t) ? *last + 1 : KeyIndexOfTime(seq, t);
  *last = static_cast<uint32_t>(i);
  return i;
}

// The key of time t, starting from the key of the last layout (always one
// of the sequence's, which has keys).
// (A sequence's keys, 192 bytes each, number far fewer than 2^32.)
[[gnu::always_inline]] inline const KeyInterval& KeyAt(const Sequence& seq, double t, uint32_t* last) {
  const KeyInterval& key = seq.keys[*last];
  if (seq.ordered && SpanHolds(key, t)) [[likely]] return key;
  return seq.keys[FindKey(seq, t, last)];
}

// The key playing at t is found by KeyAt; t is then made relative to the
// key's start (0 for the first key, which leaves t as it is). Both steps are
// exact for the times an animation reaches (below 2^52 frames), so this
// equals subtracting each key's duration in turn.
//
// A value sequence: true when a value key plays within its span.
//
// `placed`: the layout has a target and the node a parent, so that a
// position is placed relative to the target (by a zero for absolute keys).
[[gnu::always_inline]] inline bool ApplyValues(const Sequence& seq, TimelineRun& run, Node& node, KeyPath& keys,
                                               ApplyContext& ctx, double t, bool placed) {
  const KeyInterval& key = KeyAt(seq, t, &run.lastKeys[seq.slot]);
  t -= key.start;
  if (!key.plain) [[unlikely]] {
    if (key.kind != KeyInterval::Kind::kAttribute) return false;  // a wait
    const KeyInterval& end_key = key.endKey >= 0 ? seq.keys[static_cast<size_t>(key.endKey)] : key;
    ApplyAimedAttribute(seq, key, &end_key, node, keys, ctx, t);
    return t < key.length;
  }
  double start = key.value, end = key.endValue;
  if (placed && key.position) {
    // The zero an absolute position is placed by (it makes -0 +0).
    start += 0.0;
    end += 0.0;
  }
  node.SetAttribute(seq.attribute, TweenValue(start, end, t, key.length, key.tween, key.tweenText));
  return t < key.length;
}

const KeyInterval& KeyOfTime(const Sequence& seq, double t) { return seq.keys[KeyIndexOfTime(seq, t)]; }

// Whether a value key of the sequence plays within its span at t.
bool PlaysAt(const Sequence& seq, double t) {
  const KeyInterval& key = KeyOfTime(seq, t);
  return key.kind == KeyInterval::Kind::kAttribute && t - key.start < key.length;
}

// Goes through the frames entered in their order, for a layout of the
// source sequence whose time has `key`: queues the emissions of the emitter
// keys current on the frames owed them, runs the source clock as layouts on
// the frames would have, and lays out the nested animations shown on them
// for what they owe. The layout's own run of the clock stands for the
// frames at the end on which `key` is current and the timeline has a node:
// those are returned, for the nested animation `key` shows (null when it
// shows none). The emissions take the node as this layout leaves it.
std::vector<FrameAt>* TakeFrames(const Sequence& seq, const KeyInterval& key, TimelineRun& run, Node& node,
                                 KeyPath& keys, ApplyContext& ctx, double speedScale,
                                 const std::vector<FrameAt>& frames) {
  DataStore& store = *ctx.store;
  auto hasNode = [](const FrameAt& f, const KeyInterval& current) {
    return f.plays || (current.kind == KeyInterval::Kind::kSource && f.t - current.start < current.length);
  };
  size_t tail = frames.size();
  if (key.kind == KeyInterval::Kind::kSource) {
    while (tail > 0 && &KeyOfTime(seq, frames[tail - 1].t) == &key && hasNode(frames[tail - 1], key)) --tail;
  }
  // The frames of one stretch of a nested animation before the end.
  std::vector<FrameAt>& shown = store.frameLists[2 + 2 * static_cast<size_t>(ctx.nesting)];
  shown.clear();
  const KeyInterval* shownKey = nullptr;
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameAt& f = frames[i];
    const KeyInterval& current = KeyOfTime(seq, f.t);
    if (current.emitter && f.owes) {
      const SourceKeyframe& src = run.document.Source[static_cast<size_t>(current.sourceIndex)];
      EmitRequest& r = store.emitAnimations.emplace_back();
      r.node = &node;
      r.frame = f.frame;
      r.id = src.Id;
      r.speedScale = current.speedFraction * speedScale;
      r.minEmitSpeed = src.MinEmitSpeed;
      r.maxEmitSpeed = src.MaxEmitSpeed;
      r.minEmitAngle = src.MinEmitAngle;
      r.maxEmitAngle = src.MaxEmitAngle;
    }
    if (i >= tail || !ctx.playing) continue;
    if (&current != shownKey && !shown.empty()) {
      ApplyPastFrames(*shownKey, run, node, keys, ctx, speedScale, shown);
      shown.clear();
    }
    if (current.kind == KeyInterval::Kind::kSource) {
      const SourceKeyframe& src = run.document.Source[static_cast<size_t>(current.sourceIndex)];
      const double clock =
          UpdateTime(current, src, keys, ctx, f.t - current.start, speedScale, store.enteredFrames[f.frame].time);
      if (current.nestable) {
        shown.push_back(FrameAt{f.frame, clock, f.owes});
        shownKey = &current;
      }
    } else if (f.t - current.start < current.length) {
      RecordOf(ctx, keys).lastID.clear();  // a wait
    }
    if (!hasNode(f, current)) RecordOf(ctx, keys).lastID.clear();
  }
  if (tail < frames.size() && ctx.playing) {
    // The layout's own key: a clock it starts starts as on the first frame
    // the key stands for, as a layout on that frame would have started it,
    // however long after that frame, and at whatever time (one the end
    // holds, a loop's wrapped), this layout comes.
    const FrameAt& f = frames[tail];
    const SourceKeyframe& src = run.document.Source[static_cast<size_t>(key.sourceIndex)];
    UpdateTime(key, src, keys, ctx, f.t - key.start, speedScale, store.enteredFrames[f.frame].time);
  }
  if (!shown.empty()) ApplyPastFrames(*shownKey, run, node, keys, ctx, speedScale, shown);
  shown.clear();
  if (!key.nestable) return nullptr;
  for (size_t i = tail; i < frames.size(); ++i) shown.push_back(FrameAt{frames[i].frame, frames[i].t, frames[i].owes});
  return &shown;
}

// The source sequence: true when a source key plays within its span.
// `frames`: the frames entered that the layout takes, each marked with
// whether it is owed emissions and whether an attribute key of the timeline
// plays on it.
bool ApplySources(const Sequence& seq, TimelineRun& run, Node& node, KeyPath& keys, ApplyContext& ctx, double t,
                  double speedScale, const std::vector<FrameAt>* frames) {
  const KeyInterval& key = KeyAt(seq, t, &run.lastKeys[seq.slot]);
  std::vector<FrameAt>* owed = nullptr;
  if (frames != nullptr && !frames->empty()) owed = TakeFrames(seq, key, run, node, keys, ctx, speedScale, *frames);
  t -= key.start;
  if (key.kind != KeyInterval::Kind::kSource) {
    if (t < key.length) RecordOf(ctx, keys).lastID.clear();  // a wait
    return false;
  }
  return ApplySource(key, run, node, keys, ctx, t, speedScale, owed) && t < key.length;
}

// Asks the processor to fetch all of a list's lines into the cache.
template <class T>
void PrefetchLines(const std::vector<T>& list) {
  constexpr size_t kLine = 64;
  const char* bytes = reinterpret_cast<const char*>(list.data());
  for (size_t at = 0; at < list.size() * sizeof(T); at += kLine) __builtin_prefetch(bytes + at);
}

bool ApplyTimeline(const TimelineInterval& timeline, TimelineRun& run, Node& node, KeyPath& keys, ApplyContext& ctx,
                   double t, double speedScale) {
  if (timeline.hidden || timeline.sequences.empty()) return false;
  node.name = timeline.name;
  const bool placed = ctx.target != nullptr && node.parent() != nullptr;
  bool active = false;
  // The value sequences, then the source sequence if there is one (it is
  // the last).
  const Sequence* seq = timeline.sequences.data();
  const Sequence* const end = seq + timeline.sequences.size();
  const Sequence* const values_end = end[-1].isSource ? end - 1 : end;
  for (; seq != values_end; ++seq) active = ApplyValues(*seq, run, node, keys, ctx, t, placed) || active;
  if (seq == end) return active;
  // A source emits, and a nested animation's emitters emit, only on frames
  // on which some attribute key of the timeline plays.
  std::vector<FrameAt>* frames = nullptr;
  if (timeline.mayEmit && ctx.frames != nullptr && !ctx.frames->empty()) {
    frames = &ctx.store->frameLists[1 + 2 * static_cast<size_t>(ctx.nesting)];
    frames->clear();
    for (const FrameAt& f : *ctx.frames) {
      bool plays = false;
      for (const Sequence* v = timeline.sequences.data(); v != values_end && !plays; ++v) plays = PlaysAt(*v, f.t);
      frames->push_back(FrameAt{f.frame, f.t, f.owes && plays, plays});
    }
  }
  return ApplySources(*seq, run, node, keys, ctx, t, speedScale, frames) || active;
}

// What the emissions queued for a timeline's node take of it, kept in the
// requests before the node may go. The emissions of the nested animation a
// node that goes (`kept` false) showed, which hang under it, take it along.
void KeepEmitter(std::vector<EmitRequest>& requests, size_t first, const Node* child, Node& parent, double priority,
                 bool kept) {
  if (!kept) FoldGone(requests, first, *child, parent, priority);
  for (size_t i = first; i < requests.size(); ++i) {
    EmitRequest& r = requests[i];
    if (r.node != child) continue;
    r.parent = &parent;
    r.position = child->position;
    r.scale = child->scale;
    r.rotation = child->rotation;
    r.alpha = child->alpha;
    r.color = child->color;
    r.priority = priority;
    r.node = nullptr;
  }
}

}  // namespace

std::shared_ptr<const Intervals> BuildIntervals(const AnimationData& document) {
  static constexpr Attribute kOrder[] = {Attribute::kAlpha,     Attribute::kColorR,    Attribute::kColorG,
                                         Attribute::kColorB,    Attribute::kScaleX,    Attribute::kScaleY,
                                         Attribute::kPositionX, Attribute::kPositionY, Attribute::kRotation};
  auto intervals = std::make_shared<Intervals>();
  for (const Layer& layer : document.Layers) {
    LayerInterval& li = intervals->layers.emplace_back();
    li.priority = layer.Priority;
    li.firstTimeline = intervals->timelines;
    intervals->timelines += layer.Timelines.size();
    for (const Timeline& tl : layer.Timelines) {
      TimelineInterval& ti = li.timelines.emplace_back();
      ti.name = tl.Name;
      ti.hidden = tl.Hidden;
      const std::vector<Keyframe>* lists[] = {&tl.Alpha,  &tl.ColorR,    &tl.ColorG,    &tl.ColorB,  &tl.ScaleX,
                                              &tl.ScaleY, &tl.PositionX, &tl.PositionY, &tl.Rotation};
      // A list without keys plays nothing; it is left out.
      for (int i = 0; i < 9; ++i) {
        if (!lists[i]->empty()) ti.sequences.push_back(AttributeSequence(kOrder[i], *lists[i]));
      }
      if (!tl.Source.empty()) {
        Sequence& source = ti.sequences.emplace_back(SourceSequence(tl.Source));
        for (KeyInterval& key : source.keys) {
          if (key.kind == KeyInterval::Kind::kSource) key.nestedSlot = intervals->nestedSlots++;
          ti.mayEmit = ti.mayEmit || key.emitter || key.nestable;
        }
        intervals->mayEmit = intervals->mayEmit || ti.mayEmit;
      }
      for (Sequence& seq : ti.sequences) seq.slot = static_cast<uint32_t>(intervals->sequences++);
      for (const Sequence& s : ti.sequences) ti.duration = std::max(ti.duration, s.duration);
      li.duration = std::max(li.duration, ti.duration);
    }
    intervals->duration = std::max(intervals->duration, li.duration);
  }
  return intervals;
}

AnimationTree::AnimationTree(std::shared_ptr<const AnimationData> document)
    : document_(std::move(document)),
      intervals_(document_->intervals ? document_->intervals : BuildIntervals(*document_)),
      nested_(static_cast<size_t>(intervals_->nestedSlots)),
      previews_(static_cast<size_t>(intervals_->nestedSlots)),
      records_(intervals_->timelines),
      lastKeys_(intervals_->sequences, 0) {}

int64_t AnimationTree::LoopDuration(int64_t count) const {
  if (count == 0) return kInfinity;
  return Mul(std::max<int64_t>(Sub(Duration(), 1), 1), count);
}

void AnimationTree::ApplyLooped(Node& node, KeyPath& keys, ApplyContext& ctx, double t, double speedScale) {
  double m = static_cast<double>(std::max<int64_t>(Sub(Duration(), 1), 1));
  auto wrap = [&](double time) {
    double r = KeptRemainder(time, m, loopPeriod_);
    return r < 0 ? r + m : r;
  };
  if (ctx.frames != nullptr) {
    for (FrameAt& f : *ctx.frames) f.t = wrap(f.t);
  }
  Apply(node, keys, ctx, wrap(t), speedScale);
}

void AnimationTree::Apply(Node& node, KeyPath& keys, ApplyContext& ctx, double t, double speedScale) {
  if (keys.indexes != laidOutAt_) {
    laidOutAt_ = keys.indexes;
    std::fill(records_.begin(), records_.end(), RecordCache{});
  }
  // The tree's own tables are read a little for each timeline, and a
  // frame's other work has mostly pushed them out of the cache between two
  // layouts: all their lines are asked for at once.
  PrefetchLines(records_);
  PrefetchLines(lastKeys_);
  RecordCache* outer = ctx.record;
  DataStore& store = *ctx.store;
  const bool top = keys.indexes.empty();  // the playing animation's own tree
  // A layout after updates that entered no frame emits nothing and leaves
  // the layers' marks alone.
  const bool entered = top && !store.enteredFrames.empty();
  if (entered && store.layersEmitted.size() < intervals_->layers.size()) {
    store.layersEmitted.resize(intervals_->layers.size());
  }
  // The lists of every level are made before a layout points into them.
  const bool owesEmissions = entered && intervals_->mayEmit;
  if (owesEmissions && store.frameLists.empty()) store.frameLists.resize(2 * kMaxNesting + 3);
  for (size_t li = 0; li < intervals_->layers.size(); ++li) {
    const LayerInterval& layer = intervals_->layers[li];
    keys.indexes.push_back(li);
    bool skipped = top && (layer.priority < store.minPriority ||
                           (store.maxPriority > 0 && layer.priority > store.maxPriority));
    if (top) ctx.frames = nullptr;
    if (entered && !skipped) {
      // A layer emits for the frames entered the first time it is laid out
      // after them; nested trees emit for the layer that shows them.
      if (owesEmissions && !store.layersEmitted[li]) {
        std::vector<FrameAt>& frames = store.frameLists[0];
        frames.clear();
        for (size_t j = 0; j < store.enteredFrames.size(); ++j) {
          // The played tree's time at the entry: within the frame (a
          // loop's wrapped) as far as the animation's time was within it.
          const DataStore::EnteredFrame& entered = store.enteredFrames[j];
          const double within = entered.time - std::floor(entered.time);
          frames.push_back(FrameAt{j, static_cast<double>(entered.frame) + within});
        }
        ctx.frames = &frames;
      }
      store.layersEmitted[li] = true;
    }
    // The timeline's index, rewritten for each timeline.
    keys.indexes.push_back(0);
    for (size_t ti = 0; !skipped && ti < layer.timelines.size(); ++ti) {
      Node* child = node.AddNewChild();
      keys.indexes.back() = ti;
      TimelineRun run{document_->Layers[li].Timelines[ti], nested_, previews_, lastKeys_, cellPeriod_};
      ctx.record = &records_[layer.firstTimeline + ti];
      // The source clock reads the timeline's record after the attribute
      // keys: it is fetched into the cache meanwhile.
      if (ctx.record->record != nullptr) __builtin_prefetch(ctx.record->record);
      const TimelineInterval& timeline = layer.timelines[ti];
      const size_t requests = timeline.mayEmit ? store.emitAnimations.size() : 0;
      bool active = ApplyTimeline(timeline, run, *child, keys, ctx, t, speedScale);
      ctx.record = &records_[layer.firstTimeline + ti];  // nested trees use the field too
      const double priority = static_cast<double>(layer.priority) + static_cast<double>(ti);
      if (timeline.mayEmit) KeepEmitter(store.emitAnimations, requests, child, node, priority, active);
      if (!active) {
        RecordOf(ctx, keys).lastID.clear();
        node.RemoveChild(child);
      } else {
        child->priority = priority;
      }
    }
    keys.indexes.pop_back();
    keys.indexes.pop_back();
  }
  ctx.record = outer;
  if (!top) return;
  ctx.frames = nullptr;
  if (store.framesTaken) return;
  store.framesTaken = true;
  if (delegate_ == nullptr) return;
  // The events of every frame entered since the last dispatch, by frame in
  // the order entered and within a frame in the document's order.
  for (const DataStore::EnteredFrame& f : store.enteredFrames) {
    for (const AnimationEvent& e : document_->Events) {
      if (e.FrameNo == f.frame) delegate_->HandleEvent(e);
    }
  }
}

base::Result<std::unique_ptr<AnimationTree>> BuildAnimationTree(AssetInterface& assets, std::string_view id) {
  auto doc = assets.GetAnimation(id);
  if (!doc) return base::Fail("tessivo: no animation %q", id);
  return std::make_unique<AnimationTree>(std::move(doc));
}

}  // namespace tessivo
