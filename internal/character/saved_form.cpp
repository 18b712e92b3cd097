// The saved form of a Character (see character.h).
#include "internal/assets/names.h"
#include "internal/character/character.h"
#include "internal/easymsgpack/codec.h"

namespace character {

constexpr auto MsgpackFields(easymsgpack::RecordTag<Character::Saved>) {
  using easymsgpack::Field;
  using S = Character::Saved;
  return easymsgpack::Record<S>(
             "Character", Field("eventId", &S::EventID), Field("speed", &S::Speed),
             Field("newSpeed", &S::NewSpeed), Field("imageName", &S::ImageName), Field("imageType", &S::ImageType),
             Field("dir", &S::Dir), Field("dirFix", &S::DirFix), Field("stepping", &S::Stepping),
             Field("walking", &S::Walking), Field("steppingCount", &S::SteppingCount),
             Field("steppingDir", &S::SteppingDir), Field("frame", &S::Frame), Field("x", &S::X), Field("y", &S::Y),
             Field("moveCount", &S::MoveCount), Field("idleFrameCount", &S::IdleFrameCount),
             Field("moveDir", &S::MoveDir), Field("visible", &S::Visible), Field("through", &S::Through),
             Field("erased", &S::Erased), Field("opacity", &S::Opacity), Field("origOpacity", &S::OrigOpacity),
             Field("targetOpacity", &S::TargetOpacity), Field("opacityCount", &S::OpacityCount),
             Field("opacityMaxCount", &S::OpacityMaxCount), Field("tint", &S::Tint))
      .ReadFailures("character: %s.DecodeMsgpack failed: %w");
}

base::Result<> Character::EncodeMsgpack(easymsgpack::Writer& writer) const { return easymsgpack::WriteAny(writer, s_); }

base::Result<> Character::DecodeMsgpack(easymsgpack::Reader& reader) {
  // Read into a copy (missing keys keep their field) so that a failed read
  // leaves the character as it was.
  Saved read;
  if (base::Result<> result = easymsgpack::ReadStaged(reader, read, s_); !result) return result;
  read.ImageName = assets::NormalizeImageName(read.ImageName);
  if (read.ImageName != s_.ImageName || read.ImageType != s_.ImageType) cells_.clear();
  s_ = std::move(read);
  ClearMeasures();
  storedState_.reset();
  return {};
}

}  // namespace character
