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

namespace interpolation {

class I {
 public:
  // Starts a new course from the current value towards `value` over `count`
  // ticks; an empty kind is "linear". A running course is replaced without a
  // jump. The kind is checked only when the value is read.
  void Set(double value, int64_t count, std::string_view tween_type);
  // One tick: the ticks left go down by one, never below 0.
  void Update() {
    if (count_ > 0) --count_;
  }
  // The value now. A running course of an unknown kind stops the program
  // with "interpolation: unsupported tweenType <kind>".
  double Current() const;
  bool IsChanging() const { return count_ > 0; }
  // Moves the whole course (start and end) by `value`.
  void Shift(double value) {
    src_ += value;
    dst_ += value;
  }
  double Dst() const { return dst_; }

  double src() const { return src_; }
  int64_t count() const { return count_; }
  int64_t max_count() const { return max_count_; }
  const std::string& tween_type() const { return tween_type_; }

  // {"src", "dst", "count", "maxCount", "tweenType"} in that order.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order; unknown keys are passed over, missing ones keep their
  // field; an empty kind becomes "linear".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const I&, const I&) = default;

 private:
  friend I New(double value);
  enum class Kind : uint8_t { kLinear, kEaseIn, kEaseOut, kEaseInEaseOut, kUnknown };
  void SetKind(std::string_view tween_type);

  double src_ = 0;
  double dst_ = 0;
  int64_t count_ = 0;
  int64_t max_count_ = 0;
  std::string tween_type_;
  Kind kind_ = Kind::kUnknown;  // follows tween_type_
};

// A value at rest at `value`, with no kind yet.
I New(double value);

}  // namespace interpolation
