// The saved form of the camera (see camera.h).
#include "internal/camera/camera.h"
#include "internal/easymsgpack/codec.h"

namespace camera {

constexpr auto MsgpackFields(easymsgpack::RecordTag<Camera::Saved>) {
  using easymsgpack::Field;
  using S = Camera::Saved;
  return easymsgpack::Record<S>("Camera", Field("targetType", &S::TargetType), Field("targetId", &S::TargetID),
                                Field("targetX", &S::TargetX), Field("targetY", &S::TargetY), Field("x", &S::X),
                                Field("y", &S::Y), Field("centerX", &S::CenterX), Field("centerY", &S::CenterY),
                                Field("progress", &S::Progress))
      .StrictKeys("gamestate: %s.DecodeMsgpack failed: invalid key: %s")
      .ReadFailures("gamestate: %s.DecodeMsgpack failed: %w");
}

base::Result<> Camera::EncodeMsgpack(easymsgpack::Writer& writer) const { return easymsgpack::WriteAny(writer, s_); }

base::Result<> Camera::DecodeMsgpack(easymsgpack::Reader& reader) {
  // Read into a copy (missing keys keep their field) so that a failed read
  // leaves the camera as it was. A node name is not saved: a camera that
  // followed a node looks it up under the empty name.
  Saved read;
  if (base::Result<> result = easymsgpack::ReadStaged(reader, read, s_); !result) return result;
  s_ = std::move(read);
  targetName_.clear();
  return {};
}

}  // namespace camera
