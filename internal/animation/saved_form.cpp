// The saved form of the manager: {"animations": [animation, ...]}, each
// animation a map of the 29 keys of SavedAnimation in this order. A reader
// takes the keys in any order and fails on any other key; a missing tween
// reads as one at rest (position and angle 0, scale, opacity and speed 1),
// a nil element of the array is passed over.
#include <algorithm>

#include "internal/animation/animations.h"
#include "internal/animation/record_parts.h"
#include "internal/easymsgpack/codec.h"
#include "tessivo/animation.h"

namespace animation {

// A tween key's value read as a new tween value, not over the one at rest.
struct FreshTween {
  // Reads into a value of its own first, so a tween that fails to read leaves out unchanged, and
  // one that reads well replaces it whole, with nothing kept of the default set in SavedAnimation.
  static base::Result<> Read(easymsgpack::Reader& reader, interpolation::I& out) {
    interpolation::I fresh;
    if (base::Result<> read = easymsgpack::ReadAny(reader, fresh); !read) return read;
    out = std::move(fresh);
    return {};
  }
  static base::Result<> Write(easymsgpack::Writer& writer, const interpolation::I& value) {
    return easymsgpack::WriteAny(writer, value);
  }
};

// One animation as it is saved.
struct SavedAnimation {
  // Saved fills this struct by position, so the order of the members and of its list must change
  // together. Neighbours of one type, such as the two origin anchors, would otherwise trade values
  // without a compile error.
  int64_t ID = 0;
  std::string OriginType;
  int64_t OriginID = 0;
  std::string OriginName;
  double OriginAnchorX = 0, OriginAnchorY = 0;
  bool OriginAttach = false;
  std::string TargetType;
  int64_t TargetID = 0;
  std::string TargetName;
  double TargetAnchorX = 0, TargetAnchorY = 0;
  bool TargetAttach = false;
  std::string Priority;
  std::string AnimationID;  // the Tessivo animation's file id
  double Time = 0;          // its time, in frames
  // These defaults are what a missing key leaves behind. AX and AY are the record's own X and Y
  // tweens; the plain X and Y below belong to the root node.
  interpolation::I AX = interpolation::New(0), AY = interpolation::New(0);
  interpolation::I ScaleX = interpolation::New(1), ScaleY = interpolation::New(1);
  interpolation::I Angle = interpolation::New(0), Opacity = interpolation::New(1);
  tint::Tint Tint;
  interpolation::I Speed = interpolation::New(1);
  // Whole pixels: the fraction is cut towards zero when saving, so a root at (12.7, -3.5) comes
  // back at (12, -3).
  int64_t X = 0, Y = 0;              // the root node's position
  int64_t TargetX = 0, TargetY = 0;  // the Tessivo target's point
  std::string PlayType;

  // The one table for writing, reading and checking. Its key strings are the saved format itself:
  // as an unknown key fails the reading, renaming one here makes existing saves unreadable.
  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    using S = SavedAnimation;
    // Given to the tween fields alone; the tint is read without it.
    constexpr FreshTween fresh;
    return easymsgpack::Record<S>(
               "Animation", Field("id", &S::ID).NothingToCheck(), Field("originType", &S::OriginType).NothingToCheck(),
               Field("originId", &S::OriginID).NothingToCheck(), Field("originName", &S::OriginName).NothingToCheck(),
               Field("originAnchorX", &S::OriginAnchorX).NothingToCheck(),
               Field("originAnchorY", &S::OriginAnchorY).NothingToCheck(),
               Field("originAttach", &S::OriginAttach).NothingToCheck(),
               Field("targetType", &S::TargetType).NothingToCheck(), Field("targetId", &S::TargetID).NothingToCheck(),
               Field("targetName", &S::TargetName).NothingToCheck(),
               Field("targetAnchorX", &S::TargetAnchorX).NothingToCheck(),
               Field("targetAnchorY", &S::TargetAnchorY).NothingToCheck(),
               Field("targetAttach", &S::TargetAttach).NothingToCheck(),
               Field("prioirty", &S::Priority).NothingToCheck(), Field("animationId", &S::AnimationID).NothingToCheck(),
               Field("time", &S::Time).NothingToCheck(), Field("ax", &S::AX, fresh).CheckedInside(),
               Field("ay", &S::AY, fresh).CheckedInside(), Field("scaleX", &S::ScaleX, fresh).CheckedInside(),
               Field("scaleY", &S::ScaleY, fresh).CheckedInside(), Field("angle", &S::Angle, fresh).CheckedInside(),
               Field("opacity", &S::Opacity, fresh).CheckedInside(), Field("tint", &S::Tint).CheckedInside(),
               Field("speed", &S::Speed, fresh).CheckedInside(), Field("x", &S::X).NothingToCheck(),
               Field("y", &S::Y).NothingToCheck(), Field("targetX", &S::TargetX).NothingToCheck(),
               Field("targetY", &S::TargetY).NothingToCheck(), Field("playType", &S::PlayType).NothingToCheck())
        .StrictKeys("animation: %s.DecodeMsgpack failed: invalid key: %s")
        .ReadFailures("animation: %s.DecodeMsgpack failed: %w");
  }
};

namespace {

// Gathers an animation's state from two places: the record gives its identity, places, pass and
// tweens, and the Tessivo animation gives the document id, the time, the root's position, the
// target and the play type. EncodeMsgpack and CheckSaved both go through here, so what is checked
// is what is written. The record must hold a Tessivo animation, as it is dereferenced at once.
SavedAnimation Saved(const Animation& a) {
  tessivo::Animation& t = *a.Tessivo;
  const tessivo::Node& root = t.Root();
  return SavedAnimation{a.ID,
                        a.OriginType,
                        a.OriginID,
                        a.OriginName,
                        a.OriginAnchorX,
                        a.OriginAnchorY,
                        a.OriginAttach,
                        a.TargetType,
                        a.TargetID,
                        a.TargetName,
                        a.TargetAnchorX,
                        a.TargetAnchorY,
                        a.TargetAttach,
                        a.Priority,
                        t.ID(),
                        t.Time(),
                        a.X,
                        a.Y,
                        a.ScaleX,
                        a.ScaleY,
                        a.Angle,
                        a.Opacity,
                        a.Tint,
                        a.Speed,
                        TruncateToInt(root.position.x),
                        TruncateToInt(root.position.y),
                        t.target().X,
                        t.target().Y,
                        t.PlayType()};
}

}  // namespace

// Writes the animations in list order, which has to survive a save because it decides which of two
// sprites of equal priority is drawn on top. The sequence number is not written; DecodeMsgpack
// works it out from the ids. A failure part of the way leaves the headers and the earlier
// animations in the writer.
base::Result<> Animations::EncodeMsgpack(easymsgpack::Writer& writer) const {
  writer.WriteMapHeader(1);
  writer.WriteString("animations");
  writer.WriteArrayHeader(animationList_.size());
  for (const std::unique_ptr<Animation>& a : animationList_) {
    if (base::Result<> written = easymsgpack::WriteAny(writer, Saved(*a)); !written) {
      return base::Fail("animation: Animations.EncodeMsgpack failed: %w", written.error());
    }
  }
  return {};
}

// Stops at the first animation that fails and names it by its id.
base::Result<> Animations::CheckSaved(const world::SavedReferences& refs) const {
  for (const std::unique_ptr<Animation>& a : animationList_) {
    if (base::Result<> checked = easymsgpack::CheckSaved(Saved(*a), refs); !checked) {
      return base::Fail("animation: animation %d: %w", a->ID, checked.error());
    }
  }
  return {};
}

// Builds the animations of the saved form beside the present ones and swaps them in at the end. A
// map without entries succeeds and changes nothing, whereas an empty array empties the manager.
base::Result<> Animations::DecodeMsgpack(easymsgpack::Reader& reader) {
  auto failed = [](const base::Error& error) {
    return base::Fail("animation: Animations.DecodeMsgpack failed: %w", error);
  };
  // Read apart and taken over whole, so a failed reading leaves the
  // manager as it was.
  std::optional<std::vector<std::unique_ptr<Animation>>> read;
  // Starts from the present number, so a form that brings no array puts the same value back at the
  // end.
  int64_t seqID = seqID_;
  easymsgpack::NestingLevel level(reader);
  if (!level.ok()) return failed(level.error());
  base::Result<int64_t> entries = reader.ReadMapLen();
  if (!entries) return failed(entries.error());
  for (int64_t e = 0; e < *entries; ++e) {
    base::Result<std::string_view> key = reader.ReadString();
    if (!key) return failed(key.error());
    if (*key != "animations") return base::Fail("animation: Animations.DecodeMsgpack failed: invalid key: %s", *key);
    // A nil in place of the array counts as no array: the animations the manager has stay, they
    // are not cleared.
    if (reader.NextIsNil()) {
      if (base::Result<> nil = reader.ReadNil(); !nil) return failed(nil.error());
      continue;
    }
    base::Result<int64_t> length = reader.ReadArrayLen();
    if (!length) return failed(length.error());
    // The length is the input's own claim, so its cost is charged to the reader before any element
    // is built.
    if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*length), sizeof(Animation)); !charged) {
      return failed(charged.error());
    }
    std::vector<std::unique_ptr<Animation>> list;
    // Counted afresh for this array, so that ids of the animations being replaced have no part in
    // it. If the key comes twice, the later array wins, with its own number.
    seqID = MinSeqID;
    for (int64_t i = 0; i < *length; ++i) {
      // A nil element holds no animation and is passed over.
      if (reader.NextIsNil()) {
        if (base::Result<> nil = reader.ReadNil(); !nil) return failed(nil.error());
        continue;
      }
      SavedAnimation saved;
      if (base::Result<> r = easymsgpack::ReadAny(reader, saved); !r) return failed(r.error());
      // Makes the animation again from its document's id; the saved form holds no layers or keys.
      // If that fails, the whole reading fails, rather than this animation being left out.
      auto made = tessivo::Animation::New(*this, saved.AnimationID, saved.PlayType, {},
                                          tessivo::NewTarget(saved.TargetX, saved.TargetY), 1);
      if (!made) return failed(base::Errorf("animation: Animation.DecodeMsgpack failed: %w", made.error()));
      auto a = std::make_unique<Animation>();
      a->ID = saved.ID;
      a->OriginType = std::move(saved.OriginType);
      a->OriginID = saved.OriginID;
      a->OriginName = std::move(saved.OriginName);
      a->OriginAttach = saved.OriginAttach;
      a->OriginAnchorX = saved.OriginAnchorX;
      a->OriginAnchorY = saved.OriginAnchorY;
      a->TargetType = std::move(saved.TargetType);
      a->TargetID = saved.TargetID;
      a->TargetName = std::move(saved.TargetName);
      a->TargetAttach = saved.TargetAttach;
      a->TargetAnchorX = saved.TargetAnchorX;
      a->TargetAnchorY = saved.TargetAnchorY;
      a->Priority = std::move(saved.Priority);
      // The saved AX and AY go back to the record's X and Y, while the saved X and Y go to the
      // root node further down.
      a->X = std::move(saved.AX);
      a->Y = std::move(saved.AY);
      a->ScaleX = std::move(saved.ScaleX);
      a->ScaleY = std::move(saved.ScaleY);
      a->Angle = std::move(saved.Angle);
      a->Opacity = std::move(saved.Opacity);
      a->Tint = std::move(saved.Tint);
      a->Speed = std::move(saved.Speed);
      // Has to follow the assignments above, because the tag copies the record's places and
      // priority and animations emitted later take them from it. It also has to come before the
      // move below, which empties made.
      SetTag(**made, *a);
      (*made)->Root().position = {static_cast<double>(saved.X), static_cast<double>(saved.Y)};
      (*made)->SetTime(saved.Time);
      a->Tessivo = std::move(*made);
      // Ends as the highest id in the array, but not below MinSeqID: ids of MinSeqID + 2 and
      // MinSeqID + 5 give MinSeqID + 5.
      seqID = std::max(seqID, a->ID);
      list.push_back(std::move(a));
    }
    read = std::move(list);
  }
  // Reached once the whole map has been read without failure; up to here no member has changed.
  if (read) {
    // Destroys the animations the manager had, so pointers to them from before the load no longer
    // hold.
    animationList_ = std::move(*read);
    // The saved form does not mark which animations were emitted, so the count starts again from
    // 0.
    emittedLive_ = 0;
  }
  seqID_ = seqID;
  return {};
}

}  // namespace animation
