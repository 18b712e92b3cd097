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

I::Kind I::KindOf(std::string_view tweenType) {
  if (tweenType == "linear") return Kind::Linear;
  if (tweenType == "easeIn") return Kind::EaseIn;
  if (tweenType == "easeOut") return Kind::EaseOut;
  if (tweenType == "easeInEaseOut") return Kind::EaseInEaseOut;
  return Kind::Unknown;
}

void I::SetKind(std::string_view tweenType) {
  saved_.TweenType.assign(tweenType.empty() ? std::string_view("linear") : tweenType);
  kind_ = KindOf(saved_.TweenType);
}

void I::Set(double value, int64_t count, std::string_view tweenType) {
  saved_.Src = Current();
  saved_.Dst = value;
  saved_.Count = count;
  saved_.MaxCount = count;
  SetKind(tweenType);
}

double I::Current() const {
  const double src = saved_.Src;
  const double dst = saved_.Dst;
  if (saved_.MaxCount == 0) return dst;
  // t runs from 1 at the start of the course to 0 at its end.
  const double t = static_cast<double>(saved_.Count) / static_cast<double>(saved_.MaxCount);
  const double c = src - dst;
  switch (kind_) {
    case Kind::Linear: return dst + c * t;
    case Kind::EaseIn: return dst + c * t * (2 - t);
    case Kind::EaseOut: return dst + c * t * t * t;
    case Kind::EaseInEaseOut: {
      const double u = 2 * t;
      if (u < 1) return dst + (c / 2) * u * u;
      return dst - (c / 2) * ((u - 1) * (u - 3) - 1);
    }
    case Kind::Unknown: break;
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
