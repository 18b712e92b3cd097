// The saved form of the camera (see camera.h).
#include "internal/camera/camera.h"
#include "internal/easymsgpack/codec.h"

namespace camera {

// A camera follows the map, a character or an animation's node.
template <class S>
base::Result<> CheckTargetType(const S& saved, const world::SavedReferences&) {
  const std::string& type = saved.TargetType;
  if (type != TargetTypeMap && type != TargetTypeCharacter && type != TargetTypeAnimationNode) {
    return base::Fail("camera: the unknown target type %q", type);
  }
  return {};
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Camera::Saved>) {
  using easymsgpack::Field;
  using S = Camera::Saved;
  return easymsgpack::Record<S>(
             "Camera", Field("targetType", &S::TargetType).Checked<&CheckTargetType<S>>(),
             Field("targetId", &S::TargetID).NothingToCheck(), Field("targetX", &S::TargetX).NothingToCheck(),
             Field("targetY", &S::TargetY).NothingToCheck(), Field("x", &S::X).NothingToCheck(),
             Field("y", &S::Y).NothingToCheck(), Field("centerX", &S::CenterX).NothingToCheck(),
             Field("centerY", &S::CenterY).NothingToCheck(), Field("progress", &S::Progress).CheckedInside())
      .StrictKeys("gamestate: %s.DecodeMsgpack failed: invalid key: %s")
      .ReadFailures("gamestate: %s.DecodeMsgpack failed: %w");
}

base::Result<> Camera::EncodeMsgpack(easymsgpack::Writer& writer) const { return easymsgpack::WriteAny(writer, s_); }

base::Result<> Camera::CheckSaved(const world::SavedReferences& refs) const {
  return easymsgpack::CheckSaved(s_, refs);
}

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
