// The saved form of a Character (see character.h).
#include "internal/assets/names.h"
#include "internal/character/character.h"
#include "internal/easymsgpack/codec.h"
#include "internal/world/saved_references.h"

namespace character {

// The checks of the saved fields, of the package's namespace: the table's
// record has linkage.
std::string SavedCharacterName(const Character::Saved& saved) {
  if (saved.EventID == PlayerEventID) return "the player";
  return base::Sprintf("event %d", saved.EventID);
}

// Runs beside CheckCharacterImage, which files any type but the icon one under "characters/", so
// an unknown type is reported here and not as a missing image.
base::Result<> CheckCharacterImageType(const Character::Saved& saved, const world::SavedReferences&) {
  // A character without an image passes with any type: Draw and the measures return on an empty
  // name before they ask for an ImageKey.
  if (saved.ImageName.empty() || saved.ImageType == ImageTypeCharacter || saved.ImageType == ImageTypeIcon) return {};
  return base::Fail("character: %s has an image of the unknown image type %q", SavedCharacterName(saved),
                    saved.ImageType);
}

// The image as the draw finds it, any variant counting.
base::Result<> CheckCharacterImage(const Character::Saved& saved, const world::SavedReferences& refs) {
  if (saved.ImageName.empty()) return {};
  // The name is normalised as in DecodeMsgpack, so "hero_16_16" of type "character" is looked up
  // as "characters/hero".
  const std::string key = std::string(saved.ImageType == ImageTypeIcon ? "icons/" : "characters/") +
                          assets::NormalizeImageName(saved.ImageName);
  if (!refs.ImageExists(key)) {
    return base::Fail("character: %s has the image %q, which the game does not have", SavedCharacterName(saved), key);
  }
  return {};
}

// The player stands in the room: outside it no key or tap moves it again.
base::Result<> CheckCharacterInRoom(const Character::Saved& saved, const world::SavedReferences& refs) {
  // Events may stand outside the room. Both coordinates are tested together here, although the
  // check hangs on the field "x" in the table below.
  if (saved.EventID != PlayerEventID || refs.TileInRoom(saved.X, saved.Y)) return {};
  return base::Fail("character: the player stands at (%d, %d), outside the room", saved.X, saved.Y);
}

// A step in a known direction; the player's ends on a tile it may enter,
// since a step is never taken back.
base::Result<> CheckCharacterStep(const Character::Saved& saved, const world::SavedReferences& refs) {
  // Without a step under way MoveDir decides nothing, so a leftover value in it passes.
  if (saved.MoveCount <= 0) return {};
  // The tile the step ends on, as (2, 6) for a step down from (2, 5). There is none for an unknown
  // direction.
  const std::optional<Point> destination = Neighbour(saved.X, saved.Y, saved.MoveDir);
  if (!destination) {
    return base::Fail("character: %s steps in the unknown direction %d", SavedCharacterName(saved),
                      static_cast<int64_t>(saved.MoveDir));
  }
  // The direction has been tested by now for events too; what follows concerns a player that does
  // not pass through things.
  if (saved.EventID != PlayerEventID || saved.Through) return {};
  // The room is asked first, so TileEnterable gets no tile outside it.
  if (!refs.TileInRoom(destination->X, destination->Y) || !refs.TileEnterable(destination->X, destination->Y)) {
    return base::Fail("character: the player steps onto (%d, %d), which it cannot enter", destination->X,
                      destination->Y);
  }
  return {};
}

// The table drives writing, reading and checking alike. Its strings are the keys in the saves: a
// renamed one is passed over as unknown in an older save, and its field keeps the value from
// before the read. A check that needs several fields hangs on one of them, as the step's does on
// "moveDir" while it also reads the position, the count and Through.
constexpr auto MsgpackFields(easymsgpack::RecordTag<Character::Saved>) {
  using easymsgpack::Field;
  using S = Character::Saved;
  return easymsgpack::Record<S>(
             "Character", Field("eventId", &S::EventID).NothingToCheck(), Field("speed", &S::Speed).NothingToCheck(),
             Field("newSpeed", &S::NewSpeed).NothingToCheck(),
             Field("imageName", &S::ImageName).Checked<&CheckCharacterImage>(),
             Field("imageType", &S::ImageType).Checked<&CheckCharacterImageType>(),
             Field("dir", &S::Dir).NothingToCheck(), Field("dirFix", &S::DirFix).NothingToCheck(),
             Field("stepping", &S::Stepping).NothingToCheck(), Field("walking", &S::Walking).NothingToCheck(),
             Field("steppingCount", &S::SteppingCount).NothingToCheck(),
             Field("steppingDir", &S::SteppingDir).NothingToCheck(), Field("frame", &S::Frame).NothingToCheck(),
             Field("x", &S::X).Checked<&CheckCharacterInRoom>(), Field("y", &S::Y).NothingToCheck(),
             Field("moveCount", &S::MoveCount).NothingToCheck(),
             Field("idleFrameCount", &S::IdleFrameCount).NothingToCheck(),
             Field("moveDir", &S::MoveDir).Checked<&CheckCharacterStep>(),
             Field("visible", &S::Visible).NothingToCheck(), Field("through", &S::Through).NothingToCheck(),
             Field("erased", &S::Erased).NothingToCheck(), Field("opacity", &S::Opacity).NothingToCheck(),
             Field("origOpacity", &S::OrigOpacity).NothingToCheck(),
             Field("targetOpacity", &S::TargetOpacity).NothingToCheck(),
             Field("opacityCount", &S::OpacityCount).NothingToCheck(),
             Field("opacityMaxCount", &S::OpacityMaxCount).NothingToCheck(), Field("tint", &S::Tint).CheckedInside())
      .ReadFailures("character: %s.DecodeMsgpack failed: %w");
}

base::Result<> Character::EncodeMsgpack(easymsgpack::Writer& writer) const { return easymsgpack::WriteAny(writer, s_); }

// Room and tiles are known through refs, which DecodeMsgpack does not get, so a read that
// succeeded says nothing about them yet.
base::Result<> Character::CheckSaved(const world::SavedReferences& refs) const {
  return easymsgpack::CheckSaved(s_, refs);
}

base::Result<> Character::DecodeMsgpack(easymsgpack::Reader& reader) {
  // Read into a copy (missing keys keep their field) so that a failed read
  // leaves the character as it was.
  Saved read;
  if (base::Result<> result = easymsgpack::ReadStaged(reader, read, s_); !result) return result;
  // This comes before the sheet check and the comparison below, as both take the name as it
  // stands: "hero_16_16" has to become "hero" to match a key or the present image.
  read.ImageName = assets::NormalizeImageName(read.ImageName);
  // The copy is tested, so a record with just an image name is judged with the image type the
  // character already had.
  if (base::Result<> sheet = CheckSheet(*store_, read.ImageType, read.ImageName); !sheet) {
    return base::Fail("character: Character.DecodeMsgpack failed: imageName: %w", sheet.error());
  }
  // Compared while s_ still holds the old image. The cells are keyed by their rectangle alone, so
  // those of another sheet would be drawn for the new one.
  if (read.ImageName != s_.ImageName || read.ImageType != s_.ImageType) cells_.clear();
  s_ = std::move(read);
  // The measures describe the image before the read, and a measure already set is not taken again.
  ClearMeasures();
  storedState_.reset();
  return {};
}

}  // namespace character
