// I: the tween value of the runtime. A number moves from a start value to an
// end value over a number of ticks along one of four easing curves
// ("linear", "easeIn", "easeOut", "easeInEaseOut"); its owner counts the
// ticks in with Update and reads Current when it draws. Pictures, the
// camera, animations, tint channels and music fades all use it, and it is
// saved in the middle of its course as a map of five keys.
//
//   interpolation::I x = interpolation::New(0);
//   x.Set(100, 10, "easeIn");   // from 0 to 100 in 10 ticks
//   x.Update();                 // x.Current() == 1
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace world {
class SavedReferences;
}  // namespace world

namespace interpolation {

class I {
 public:
  // Starts a new course from the current value towards `value` over `count`
  // ticks; an empty kind is "linear". A running course is replaced without a
  // jump. The kind is checked only when the value is read.
  void Set(double value, int64_t count, std::string_view tweenType);
  // One tick: the ticks left go down by one, never below 0.
  void Update() {
    if (saved_.Count > 0) --saved_.Count;
  }
  // The value now. A running course of an unknown kind stops the program
  // with "interpolation: unsupported tweenType <kind>".
  double Current() const;
  bool IsChanging() const { return saved_.Count > 0; }
  // Moves the whole course (start and end) by `value`.
  void Shift(double value) {
    saved_.Src += value;
    saved_.Dst += value;
  }
  double Dst() const { return saved_.Dst; }

  double Src() const { return saved_.Src; }
  int64_t Count() const { return saved_.Count; }
  int64_t MaxCount() const { return saved_.MaxCount; }
  const std::string& TweenType() const { return saved_.TweenType; }

  // {"src", "dst", "count", "maxCount", "tweenType"} in that order.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order; unknown keys are passed over, missing ones keep their
  // field; an empty kind becomes "linear", and an unknown one of a course
  // under way fails with "interpolation: I.DecodeMsgpack failed:
  // unsupported tweenType <kind>".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // Whether a resumed course has a kind that a curve draws.
  base::Result<> CheckSaved(const world::SavedReferences& refs) const;
  static bool KnownTweenType(std::string_view tweenType);

  friend bool operator==(const I&, const I&) = default;

 private:
  friend I New(double value);
  enum class Kind : uint8_t { Linear, EaseIn, EaseOut, EaseInEaseOut, Unknown };
  static Kind KindOf(std::string_view tweenType);
  // Sets the kind; empty is "linear".
  void SetKind(std::string_view tweenType);

  // What is saved, in its saved order (the table is in interpolation.cpp).
  struct Saved {
    double Src = 0;
    double Dst = 0;
    int64_t Count = 0;
    int64_t MaxCount = 0;
    std::string TweenType;

    // After a read: an empty kind is "linear".
    base::Result<> DefaultKind();
    static constexpr auto MsgpackFields();
    friend bool operator==(const Saved&, const Saved&) = default;
  };

  Saved saved_;
  Kind kind_ = Kind::Unknown;  // follows saved_.TweenType
};

// A value at rest at `value`, with no kind yet.
I New(double value);

// Whether a course of `count` ticks along the kind can be run: any kind for
// no course (0 ticks: the value is its end at once, the kind unread), else
// a known one or the empty one ("linear"); the failure is "interpolation:
// unsupported tweenType <kind>", the stop a read of the course would be.
base::Result<> CheckCourse(int64_t count, std::string_view tweenType);

}  // namespace interpolation
