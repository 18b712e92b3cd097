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

bool I::KnownTweenType(std::string_view tweenType) { return KindOf(tweenType) != Kind::Unknown; }

base::Result<> CheckCourse(int64_t count, std::string_view tweenType) {
  if (count == 0 || tweenType.empty() || I::KnownTweenType(tweenType)) return {};
  return base::Fail("interpolation: unsupported tweenType %s", tweenType);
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

// A course of a type that no curve draws cannot be resumed; a value at
// rest (no course) is read without its type.
template <class S>
base::Result<> CheckTweenType(const S& saved, const world::SavedReferences&) {
  if (saved.MaxCount != 0 && !I::KnownTweenType(saved.TweenType)) {
    return base::Fail("interpolation: unsupported tweenType %q", saved.TweenType);
  }
  return {};
}

// Unknown keys are passed over; missing ones keep their field.
constexpr auto I::Saved::MsgpackFields() {
  using easymsgpack::Field;
  return easymsgpack::Record<Saved>(
             "I", Field("src", &Saved::Src).NothingToCheck(), Field("dst", &Saved::Dst).NothingToCheck(),
             Field("count", &Saved::Count).NothingToCheck(), Field("maxCount", &Saved::MaxCount).NothingToCheck(),
             Field("tweenType", &Saved::TweenType).Checked<&CheckTweenType<Saved>>())
      .ReadFailures("interpolation: %s.DecodeMsgpack failed: %w")
      .AfterRead<&Saved::DefaultKind>();
}

// A course under way reads its tween type at every Current: an unknown one
// is refused here. A finished course never reads it, and the game saves
// such courses with any type its data named, so those are kept.
base::Result<> I::Saved::DefaultKind() {
  if (TweenType.empty()) TweenType = "linear";
  if (MaxCount != 0 && KindOf(TweenType) == Kind::Unknown) {
    return base::Fail("interpolation: I.DecodeMsgpack failed: unsupported tweenType %s", TweenType);
  }
  return {};
}

base::Result<> I::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, saved_);
}

base::Result<> I::CheckSaved(const world::SavedReferences& refs) const { return easymsgpack::CheckSaved(saved_, refs); }

base::Result<> I::DecodeMsgpack(easymsgpack::Reader& reader) {
  if (base::Result<> read = easymsgpack::ReadSaved(reader, saved_); !read) return read;
  kind_ = KindOf(saved_.TweenType);
  return {};
}

}  // namespace interpolation
