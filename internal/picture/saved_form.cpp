// The saved form of the pictures (see picture.h).
#include <optional>
#include <vector>

#include "internal/assets/names.h"
#include "internal/easymsgpack/codec.h"
#include "internal/picture/picture.h"
#include "internal/picture/record.h"
#include "internal/world/saved_references.h"

namespace picture {
namespace {

// What the saved game holds of a picture without a shader.
struct SavedPicture : PictureState {
  std::optional<GameStateValuesSnapshot::Saved> Snapshot;  // nil for none

  // After the last key: whatever the keys' order, a picture is an image or
  // a text; a picture without layer is an overlay.
  base::Result<> Finish() {
    // Both may be empty: that is a picture with nothing to draw, and it passes.
    if (!ImageName.empty() && !TextID.IsNil()) {
      return base::Fail("pictures: imageName and textID must be exclusive but not");
    }
    if (Priority.empty()) Priority = LayerOverlay;
    return {};
  }
};

// A picture with a shader, which the form carries last; also what a saved
// picture is read into.
struct SavedPictureWithShader : SavedPicture {
  // A type of its own, so that a picture without a shader is written with no "shader" key at all.
  std::optional<shader::Shader> Shader;
};

// The image as the draw finds it, any variant counting.
base::Result<> CheckPictureImage(const PictureState& saved, const world::SavedReferences& refs) {
  if (saved.ImageName.empty()) return {};
  // Normalized as in Restore, so the check and the later load ask for the same name.
  const std::string key = "pictures/" + assets::NormalizeImageName(saved.ImageName);
  if (!refs.ImageExists(key)) return base::Fail("pictures: the game has no image %q", key);
  return {};
}

// One field list serves both records: the member pointers name the bases PictureState and
// SavedPicture, which R derives from, and the extra fields go after the shared ones. Each field
// also states how CheckSaved treats it: by a function, by the checks of its own type, or not at
// all. A new member of PictureState is saved only once it is listed here.
template <class R, class... More>
constexpr auto PictureFields(More... more) {
  using easymsgpack::Field;
  using P = PictureState;
  using S = SavedPicture;
  return easymsgpack::Record<R>(
             "picture", Field("imageName", &P::ImageName).template Checked<&CheckPictureImage>(),
             Field("textId", &P::TextID).NothingToCheck(), Field("x", &P::X).CheckedInside(),
             Field("y", &P::Y).CheckedInside(), Field("z", &P::Z).CheckedInside(),
             Field("scaleX", &P::ScaleX).CheckedInside(), Field("scaleY", &P::ScaleY).CheckedInside(),
             Field("angle", &P::Angle).CheckedInside(), Field("opacity", &P::Opacity).CheckedInside(),
             Field("tint", &P::Tint).CheckedInside(), Field("originX", &P::OriginX).NothingToCheck(),
             Field("originY", &P::OriginY).NothingToCheck(),
             Field("coordinateType", &P::CoordinateType).NothingToCheck(),
             Field("anchorX", &P::AnchorX).NothingToCheck(), Field("anchorY", &P::AnchorY).NothingToCheck(),
             Field("blendType", &P::BlendType).NothingToCheck(), Field("priority", &P::Priority).NothingToCheck(),
             Field("touchable", &P::Touchable).NothingToCheck(),
             Field("animationSpeed", &P::AnimationSpeed).NothingToCheck(),
             Field("renderMode", &P::RenderMode).NothingToCheck(), Field("width", &P::Width).NothingToCheck(),
             Field("height", &P::Height).NothingToCheck(),
             Field("gameStateValuesSnapshot", &S::Snapshot).NothingToCheck(), more...)
      .ReadFailures("pictures: %s.DecodeMsgpack failed: %w")
      .template AfterRead<&S::Finish>();
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<SavedPicture>) { return PictureFields<SavedPicture>(); }

constexpr auto MsgpackFields(easymsgpack::RecordTag<SavedPictureWithShader>) {
  return PictureFields<SavedPictureWithShader>(
      easymsgpack::Field("shader", &SavedPictureWithShader::Shader).CheckedInside());
}

void Save(const Picture& p, SavedPicture& saved) {
  // Copies just the PictureState part; the frame, the measured sizes, the typing and the speakers
  // are left out of the saved game.
  static_cast<PictureState&>(saved) = p;
  if (p.Snapshot) saved.Snapshot = p.Snapshot->Captured();
}

base::Result<> WritePicture(easymsgpack::Writer& writer, const Picture& p) {
  if (!p.Shader) {
    SavedPicture saved;
    Save(p, saved);
    return easymsgpack::WriteAny(writer, saved);
  }
  SavedPictureWithShader saved;
  Save(p, saved);
  saved.Shader = p.Shader;
  return easymsgpack::WriteAny(writer, saved);
}

// The picture of a saved one: its image loaded now, its strip at the start;
// an image the game does not have fails, naming it.
base::Result<std::shared_ptr<Picture>> Restore(Context& context, SavedPictureWithShader saved) {
  // SetImageName does nothing when the name equals the present one, so the name is taken out and
  // cleared before the state is moved over. With "sign" left in place the load would be skipped
  // and the picture would have no image. A text picture's name is empty and equals the cleared
  // one, so the call returns before EnsureRegularImage, which stops the program for texts; the
  // first Update then renders the text.
  auto p = std::make_shared<Picture>();
  std::string name = assets::NormalizeImageName(saved.ImageName);
  saved.ImageName.clear();
  // Moves the PictureState part alone, so the snapshot and the shader are still there for the next
  // two lines.
  static_cast<PictureState&>(*p) = std::move(static_cast<PictureState&>(saved));
  if (saved.Snapshot) p->Snapshot = std::make_unique<GameStateValuesSnapshot>(*std::move(saved.Snapshot));
  if (saved.Shader) p->Shader.emplace(saved.Shader->Data());
  if (base::Result<> named = p->SetImageName(context, std::move(name)); !named) return base::Fail(named.error());
  return p;
}

}  // namespace

base::Result<> Pictures::EncodeMsgpack(easymsgpack::Writer& writer) const {
  writer.WriteMapHeader(1);
  writer.WriteString("pictures");
  // The place in the array is the picture's id, so an empty slot is written as nil and not left
  // out: a list with only picture 1 in two slots becomes nil, picture.
  writer.WriteArrayHeader(pictures_.size());
  for (const std::shared_ptr<Picture>& p : pictures_) {
    if (!p) {
      writer.WriteNil();
    } else if (base::Result<> written = WritePicture(writer, *p); !written) {
      return written;
    }
  }
  return {};
}

base::Result<> Pictures::CheckSaved(const world::SavedReferences& refs) const {
  int64_t index = 0;
  for (const std::shared_ptr<Picture>& p : pictures_) {
    if (p) {
      // Goes through the saved form, so the checks listed with the fields apply to running
      // pictures without loading or changing anything.
      SavedPictureWithShader saved;
      Save(*p, saved);
      saved.Shader = p->Shader;
      if (base::Result<> checked = easymsgpack::CheckSaved(saved, refs); !checked) {
        return base::Fail("pictures: picture %d: %w", index, checked.error());
      }
    }
    // Empty slots count too, so the index in a failure is the picture's id.
    ++index;
  }
  return {};
}

// Works in two passes: the whole map is read into plain records first, then each record is
// restored with its image. The present pictures are replaced only at the very end, so a failure in
// either pass leaves them as they were.
base::Result<> Pictures::DecodeMsgpack(easymsgpack::Reader& reader) {
  auto failed = [](const base::Error& error) {
    return base::Fail("pictures: Pictures.DecodeMsgpack failed: %w", error);
  };
  // Stays empty when the key is absent or its value is nil, and the present pictures are then
  // kept. An empty array is different: it removes them all.
  std::optional<std::vector<std::optional<SavedPictureWithShader>>> saved;
  base::Result<int64_t> keys = reader.ReadMapLen();
  if (!keys) return failed(keys.error());
  for (int64_t i = 0; i < *keys; ++i) {
    base::Result<std::string_view> key = reader.ReadString();
    if (!key) return failed(key.error());
    if (*key != "pictures") {
      if (base::Result<> skipped = reader.Skip(); !skipped) return failed(skipped.error());
      continue;
    }
    if (reader.NextIsNil()) {
      if (base::Result<> nil = reader.ReadNil(); !nil) return failed(nil.error());
      continue;
    }
    base::Result<int64_t> length = reader.ReadArrayLen();
    if (!length) return failed(length.error());
    // The claimed length is charged to the reader before the slots are allocated, so a refused
    // length ends the read without that allocation. A negative length counts as 0.
    if (base::Result<> charged =
            reader.Charge(static_cast<uint64_t>(std::max<int64_t>(*length, 0)), sizeof(std::shared_ptr<Picture>));
        !charged) {
      return failed(charged.error());
    }
    saved.emplace(static_cast<size_t>(std::max<int64_t>(*length, 0)));
    for (std::optional<SavedPictureWithShader>& slot : *saved) {
      if (reader.NextIsNil()) {
        if (base::Result<> nil = reader.ReadNil(); !nil) return failed(nil.error());
        continue;
      }
      // The slot is filled in place and read with the larger record, as whether a shader follows
      // is not known beforehand.
      if (base::Result<> read = easymsgpack::ReadAny(reader, slot.emplace()); !read) return failed(read.error());
    }
  }
  if (!saved) return {};
  Context context = MakeContext();
  std::vector<std::shared_ptr<Picture>> pictures(saved->size());
  for (size_t id = 0; id < saved->size(); ++id) {
    // A nil slot stays a null pointer, which keeps the ids of the pictures after it.
    if (!(*saved)[id]) continue;
    base::Result<std::shared_ptr<Picture>> restored = Restore(context, *std::move((*saved)[id]));
    if (!restored) return failed(restored.error());
    pictures[id] = *std::move(restored);
  }
  pictures_ = std::move(pictures);
  return {};
}

}  // namespace picture
