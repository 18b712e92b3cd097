#include "internal/interpolation/interpolation.h"

#include "base/fatal.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"

namespace interpolation {

I New(double value) {
  I i;
  i.src_ = value;
  i.dst_ = value;
  return i;
}

void I::SetKind(std::string_view tween_type) {
  tween_type_.assign(tween_type.empty() ? std::string_view("linear") : tween_type);
  if (tween_type_ == "linear") {
    kind_ = Kind::kLinear;
  } else if (tween_type_ == "easeIn") {
    kind_ = Kind::kEaseIn;
  } else if (tween_type_ == "easeOut") {
    kind_ = Kind::kEaseOut;
  } else if (tween_type_ == "easeInEaseOut") {
    kind_ = Kind::kEaseInEaseOut;
  } else {
    kind_ = Kind::kUnknown;
  }
}

void I::Set(double value, int64_t count, std::string_view tween_type) {
  src_ = Current();
  dst_ = value;
  count_ = count;
  max_count_ = count;
  SetKind(tween_type);
}

double I::Current() const {
  if (max_count_ == 0) return dst_;
  // t runs from 1 at the start of the course to 0 at its end.
  const double t = static_cast<double>(count_) / static_cast<double>(max_count_);
  const double c = src_ - dst_;
  switch (kind_) {
    case Kind::kLinear: return dst_ + c * t;
    case Kind::kEaseIn: return dst_ + c * t * (2 - t);
    case Kind::kEaseOut: return dst_ + c * t * t * t;
    case Kind::kEaseInEaseOut: {
      const double u = 2 * t;
      if (u < 1) return dst_ + (c / 2) * u * u;
      return dst_ - (c / 2) * ((u - 1) * (u - 3) - 1);
    }
    case Kind::kUnknown: break;
  }
  base::Fatalf("interpolation: unsupported tweenType %s", tween_type_);
}

base::Result<> I::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("src");
  enc.EncodeFloat64(src_);
  enc.EncodeString("dst");
  enc.EncodeFloat64(dst_);
  enc.EncodeString("count");
  enc.EncodeInt(count_);
  enc.EncodeString("maxCount");
  enc.EncodeInt(max_count_);
  enc.EncodeString("tweenType");
  enc.EncodeString(tween_type_);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> I::DecodeMsgpack(easymsgpack::Reader& reader) {
  // Read into a copy so that a failed read leaves the value as it was.
  I read = *this;
  std::string tween_type = tween_type_;
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n && !dec.Error(); ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "src") {
      read.src_ = dec.DecodeFloat64();
    } else if (key == "dst") {
      read.dst_ = dec.DecodeFloat64();
    } else if (key == "count") {
      read.count_ = dec.DecodeInt64();
    } else if (key == "maxCount") {
      read.max_count_ = dec.DecodeInt64();
    } else if (key == "tweenType") {
      tween_type = dec.DecodeString();
    } else {
      dec.Skip();
    }
  }
  if (dec.Error()) return base::Fail("interpolation: I.DecodeMsgpack failed: %w", *dec.Error());
  read.SetKind(tween_type);
  *this = std::move(read);
  return {};
}

}  // namespace interpolation
