// The saved form of the screen (see screen.h).
#include "internal/easymsgpack/codec.h"
#include "internal/gamestate/screen.h"

namespace gamestate {

// "fadeColor": an array of red, green, blue and alpha. An array of another
// length is passed over element by element and the colour kept; an
// element's value keeps its low 8 bits.
struct ScreenFadeColorForm {
  static base::Result<> Read(easymsgpack::Reader& reader, FadeColor& out) {
    base::Result<int64_t> length = reader.ReadArrayLen();
    if (!length) return base::Fail(length.error());
    if (*length != 4) {
      // The elements are consumed although they are dropped, because the reader must stand at the
      // next key on return; left unread, they would be taken for keys.
      for (int64_t i = 0; i < *length; ++i) {
        if (base::Result<> skipped = reader.Skip(); !skipped) return skipped;
      }
      return {};
    }
    // The values are gathered here first, so that an element that fails to read leaves out as it
    // was, not half replaced.
    uint8_t components[4];
    for (uint8_t& c : components) {
      base::Result<int64_t> value = reader.ReadInt64();
      if (!value) return base::Fail(value.error());
      // A saved 300 becomes 44 and -1 becomes 255; neither is an error.
      c = static_cast<uint8_t>(*value);
    }
    out = {components[0], components[1], components[2], components[3]};
    return {};
  }
  static base::Result<> Write(easymsgpack::Writer& writer, const FadeColor& colour) {
    writer.WriteArrayHeader(4);
    // Read assigns by position, so the order must stay the same in both, and the number of values
    // must match the header's 4.
    for (const uint8_t c : {colour.R, colour.G, colour.B, colour.A}) writer.WriteUint(c);
    return {};
  }
};

// The return type is deduced, so this definition has to stand above the code that uses it. The
// strings are the saved keys: as unknown keys are refused, renaming one makes forms saved under
// the old name fail to read.
constexpr auto Screen::Saved::MsgpackFields() {
  using easymsgpack::Field;
  using S = Saved;
  return easymsgpack::Record<S>(
             "Screen", Field("tint", &S::Tint).CheckedInside(), Field("fadeInCount", &S::FadeInCount).NothingToCheck(),
             Field("fadeInMaxCount", &S::FadeInMaxCount).NothingToCheck(),
             Field("fadeOutCount", &S::FadeOutCount).NothingToCheck(),
             Field("fadeOutMaxCount", &S::FadeOutMaxCount).NothingToCheck(),
             Field("fadedOut", &S::FadedOut).NothingToCheck(),
             Field("fadeColor", &S::FadeColor, ScreenFadeColorForm{}).NothingToCheck(),
             Field("shakeCount", &S::ShakeCount).NothingToCheck(),
             Field("shakeMaxCount", &S::ShakeMaxCount).NothingToCheck(),
             Field("shakePower", &S::ShakePower).NothingToCheck(), Field("shakeSpeed", &S::ShakeSpeed).NothingToCheck(),
             Field("shakeDirection", &S::ShakeDirection).NothingToCheck())
      .StrictKeys("gamestate: %s.DecodeMsgpack failed: invalid key: %s")
      .ReadFailures("gamestate: %s.DecodeMsgpack failed: %w");
}

base::Result<> Screen::EncodeMsgpack(easymsgpack::Writer& writer) const { return easymsgpack::WriteSaved(writer, s_); }

base::Result<> Screen::CheckSaved(const world::SavedReferences& refs) const {
  return easymsgpack::CheckSaved(s_, refs);
}

// A key missing from the form is no error, so a partial form reads too.
base::Result<> Screen::DecodeMsgpack(easymsgpack::Reader& reader) { return easymsgpack::ReadSaved(reader, s_); }

}  // namespace gamestate
