#include "internal/interpolation/interpolation.h"

#include "base/fatal.h"
#include "internal/easymsgpack/codec.h"

namespace interpolation {

I New(double value) {
  I i;
  i.saved_.Src = value;
  i.saved_.Dst = value;
  return i;
}

I::Kind I::KindOf(std::string_view tween_type) {
  if (tween_type == "linear") return Kind::kLinear;
  if (tween_type == "easeIn") return Kind::kEaseIn;
  if (tween_type == "easeOut") return Kind::kEaseOut;
  if (tween_type == "easeInEaseOut") return Kind::kEaseInEaseOut;
  return Kind::kUnknown;
}

void I::SetKind(std::string_view tween_type) {
  saved_.TweenType.assign(tween_type.empty() ? std::string_view("linear") : tween_type);
  kind_ = KindOf(saved_.TweenType);
}

void I::Set(double value, int64_t count, std::string_view tween_type) {
  saved_.Src = Current();
  saved_.Dst = value;
  saved_.Count = count;
  saved_.MaxCount = count;
  SetKind(tween_type);
}

double I::Current() const {
  const double src = saved_.Src;
  const double dst = saved_.Dst;
  if (saved_.MaxCount == 0) return dst;
  // t runs from 1 at the start of the course to 0 at its end.
  const double t = static_cast<double>(saved_.Count) / static_cast<double>(saved_.MaxCount);
  const double c = src - dst;
  switch (kind_) {
    case Kind::kLinear: return dst + c * t;
    case Kind::kEaseIn: return dst + c * t * (2 - t);
    case Kind::kEaseOut: return dst + c * t * t * t;
    case Kind::kEaseInEaseOut: {
      const double u = 2 * t;
      if (u < 1) return dst + (c / 2) * u * u;
      return dst - (c / 2) * ((u - 1) * (u - 3) - 1);
    }
    case Kind::kUnknown: break;
  }
  base::Fatalf("interpolation: unsupported tweenType %s", saved_.TweenType);
}

// Unknown keys are passed over; missing ones keep their field.
constexpr auto I::Saved::MsgpackFields() {
  using easymsgpack::Field;
  return easymsgpack::Record<Saved>("I", Field("src", &Saved::Src), Field("dst", &Saved::Dst),
                                    Field("count", &Saved::Count), Field("maxCount", &Saved::MaxCount),
                                    Field("tweenType", &Saved::TweenType))
      .ReadFailures("interpolation: %s.DecodeMsgpack failed: %w")
      .AfterRead<&Saved::DefaultKind>();
}

base::Result<> I::Saved::DefaultKind() {
  if (TweenType.empty()) TweenType = "linear";
  return {};
}

base::Result<> I::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, saved_);
}

base::Result<> I::DecodeMsgpack(easymsgpack::Reader& reader) {
  if (base::Result<> read = easymsgpack::ReadSaved(reader, saved_); !read) return read;
  kind_ = KindOf(saved_.TweenType);
  return {};
}

}  // namespace interpolation
