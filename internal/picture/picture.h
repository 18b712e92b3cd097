// Pictures: the game's pictures by number. An image picture shows an image
// of the assets' "pictures" folder (a frame strip when its file name gives
// a frame size), a text picture a text of the project typed out in the
// current language; both stand on the map or on the screen, move, scale,
// rotate, fade and tint over a number of ticks, may be touched, and are
// drawn in one of four layers: "bottom" and "top" on the map image below
// and above the characters, "overlay" above the screen tint, "text" on the
// screen at its full resolution. The game owns one collection: it updates
// it once per tick, draws it layer by layer, asks which picture the
// pointer touches, and saves it with the game.
//
//   picture::Pictures pictures({&store, &shaders, &typedTexts, &tintedCopies});
//   pictures.Add(1, placement, {.Name = "sign", .Priority = "top"});
//   pictures.Move(1, 10, 0, 30, "easeIn");
//   if (auto err = pictures.Update(values, game); !err) ...   // once per tick
//   pictures.DrawPictures(animations, *mapImage, offsetX, offsetY, "top");
//
// Ids run from 0 to MaxID; an operation on an id outside them fails, and
// one on an empty slot does nothing. Positions are in map pixels, scales
// and opacities fractions, angles radians. Frame-loop thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "internal/data/motion.h"
#include "internal/data/shader.h"
#include "internal/data/uuid.h"
#include "internal/languagetag/languagetag.h"
#include "veskel/color.h"

namespace assets {
class Store;
}  // namespace assets

namespace data {
struct CharacterAnim;
struct Game;
struct MessageStyle;
struct PictureAnim;
}  // namespace data

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace messagesyntax {
struct GameStateValues;
}  // namespace messagesyntax

namespace shader {
class Shaders;
}  // namespace shader

namespace veskel {
class Image;
}  // namespace veskel

namespace world {
class SavedReferences;
}  // namespace world

namespace picture {

// The largest picture id: the collection's list is never longer than
// MaxID + 1.
inline constexpr int64_t MaxID = 65535;
// The frame-strip counter's threshold: a frame advances when the counter
// exceeds it.
inline constexpr int64_t FrameInerval = 60;

// Layers (`priority`).
inline constexpr std::string_view LayerBottom = "bottom";
inline constexpr std::string_view LayerTop = "top";
inline constexpr std::string_view LayerOverlay = "overlay";
inline constexpr std::string_view LayerText = "text";
// The coordinate type of screen pictures; any other places a picture on
// the map.
inline constexpr std::string_view CoordinateTypeScreen = "screen";
// The blend type that draws additively; any other draws normally.
inline constexpr std::string_view BlendTypeAdd = "add";
inline constexpr std::string_view RenderModeRegular = "regular";
inline constexpr std::string_view RenderModeNinePatchScale = "nine_patch_scale";
// The finish trigger of a talking animation that ends with the typing.
inline constexpr std::string_view FinishTriggerMessage = "message";

// The speaker character of a text picture: the character of the speaking
// event, which plays the message style's talking animation.
class Character {
 public:
  virtual ~Character() = default;
  virtual base::Result<> StartAnimation(const data::CharacterAnim& animation) = 0;
  virtual void StopAnimation() = 0;
};

// Draws the animations whose origin is a picture, right after the picture.
class PictureAnimationDrawer {
 public:
  virtual ~PictureAnimationDrawer() = default;
  virtual void DrawPictureOriginAnimations(veskel::Image& screen, int64_t pictureID) = 0;
};

// The typed reveal of a text picture's text: the messages' typing effect.
class TypedText {
 public:
  virtual ~TypedText() = default;
  // Reads the text in the current language and expands its escapes with
  // the values.
  virtual void SetContent(const data::Game& game, const messagesyntax::GameStateValues& values) = 0;
  // One tick of typing and of the player's input.
  virtual void Update() = 0;
  // The part typed so far at pixel (x, y), at the text scale and alignment,
  // in `color` where the text sets no colour.
  virtual void Draw(veskel::Image& dst, int64_t x, int64_t y, double scale, std::string_view align,
                    veskel::RGBA64 color) const = 0;
  // The whole visible text's size as drawn at scale 2, in thirds of pixels.
  virtual std::pair<int64_t, int64_t> Size() const = 0;
  virtual bool AllContentsShown() const = 0;
  virtual bool IsTerminated() const = 0;
};

// Makes the typed reveals of text pictures.
class TypedTexts {
 public:
  virtual ~TypedTexts() = default;
  // A delay of 0 shows the text at once; an empty sound plays nothing.
  virtual std::unique_ptr<TypedText> New(const data::UUID& textID, int64_t delay, std::string_view soundEffect,
                                         int64_t interpreterID, bool controlledByInput) = 0;
};

class TintedCopies;

// What the pictures use of the running game; all are given and outlive the
// collection.
struct Services {
  assets::Store* Assets = nullptr;
  shader::Shaders* Shaders = nullptr;
  TypedTexts* Texts = nullptr;
  // Shared by the game's collections (the title's and the game's).
  TintedCopies* Tinted = nullptr;
};

// Where and how a picture stands.
struct Placement {
  int64_t X = 0;  // map pixels: on the map, or from the anchor of the screen
  int64_t Y = 0;
  double ScaleX = 1;
  double ScaleY = 1;
  double Angle = 0;    // radians, clockwise on the screen
  double Opacity = 1;  // 0 to 1
  // The pivot inside the frame: -1 the left (top) edge, 0 the centre, 1 the
  // right (bottom) edge.
  double OriginX = 0;
  double OriginY = 0;
  std::string CoordinateType;  // "screen", or the map
  // For screen pictures: the point of the screen, as fractions of its size,
  // that X and Y count from.
  double AnchorX = 0;
  double AnchorY = 0;
  std::string BlendType;  // "add", or normal
  bool Touchable = false;
};

// What only an image picture has.
struct ImageOptions {
  std::string Name;  // under "pictures/", with or without its size suffix
  data::Shader Shader;
  int64_t Z = 0;  // drawing order inside the layer
  std::string RenderMode = std::string(RenderModeRegular);
  int64_t Width = 0;  // the drawn size of a "nine_patch_scale" picture
  int64_t Height = 0;
  std::string Priority;  // the layer
  data::Speed AnimationSpeed = data::Speed0;
};

// What only a text picture has.
struct TextOptions {
  data::UUID TextID;
  // The speaking event's character, or none.
  std::shared_ptr<Character> SpeakerCharacter;
  // The picture that speaks: the one under this id when the text picture
  // is made; 0 for none.
  int64_t SpeakerPictureID = 0;
  // Its typing delay and sound, and its talking animations; none types the
  // text at once.
  std::shared_ptr<const data::MessageStyle> MessageStyle;
  bool ControlledByInput = false;
  // The interpreters wait until the typing has ended.
  bool WaitForCompletion = false;
  int64_t InterpreterID = 0;  // whose arguments and locals the text shows
};

struct Context;
struct Picture;

class Pictures {
 public:
  explicit Pictures(const Services& services);
  ~Pictures();
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  // Shows an image picture under id, replacing what was there (whose
  // speakers are not told). Its image is loaded now; a missing one fails,
  // naming it, and the slot is left as it was.
  base::Result<> Add(int64_t id, const Placement& placement, const ImageOptions& image);
  // Shows a text picture under id, typed out with the style's delay and
  // sound, its talking animations started; the escapes' values are read
  // now through `values` and kept.
  base::Result<> AddText(int64_t id, const Placement& placement, const TextOptions& text,
                         const messagesyntax::GameStateValues& values, const data::Game& game);

  // Tweens over `count` ticks, each from where the picture is now.
  base::Result<> Move(int64_t id, int64_t x, int64_t y, int64_t count, std::string_view tweenType);
  base::Result<> MoveTo(int64_t id, int64_t x, int64_t y, int64_t count, std::string_view tweenType);
  base::Result<> Scale(int64_t id, double scaleX, double scaleY, int64_t count, std::string_view tweenType);
  base::Result<> Rotate(int64_t id, double angle, int64_t count, std::string_view tweenType);
  base::Result<> Fade(int64_t id, double opacity, int64_t count, std::string_view tweenType);
  base::Result<> Tint(int64_t id, double red, double green, double blue, double gray, int64_t count,
                      std::string_view tweenType);

  // Another image (with or without its size suffix); the same one keeps
  // the strip running. A text picture refuses it.
  base::Result<> ChangeImage(int64_t id, std::string_view imageName);
  // Another text, typed anew with a new snapshot of the values. An image
  // picture refuses it.
  base::Result<> ChangeText(int64_t id, const data::UUID& textID, int64_t interpreterID,
                            const messagesyntax::GameStateValues& values, const data::Game& game);

  // Empties the slot; the removed picture's speakers end their talking
  // animations.
  base::Result<> Remove(int64_t id);
  // Empties the whole list; no speaker is told.
  void RemoveAll();

  // The message windows' talking animation on a picture: it shows the
  // animation's image at its speed and keeps what it showed before for
  // StopAnimation, which restores it.
  base::Result<> StartAnimation(int64_t id, const data::PictureAnim& animation);
  base::Result<> StopAnimation(int64_t id);

  // One tick of every picture, in id order: the language check (images of
  // a new interface language load at once, texts render again), tweens,
  // frame strips, text rendering, shaders, typing. The first error ends the
  // tick.
  base::Result<> Update(const messagesyntax::GameStateValues& values, const data::Game& game);

  // Draws the pictures of one layer in the order of their z (equal z by
  // id), each followed by the animations at its origin. offsetX and
  // offsetY are the map offset in map pixels.
  void DrawPictures(PictureAnimationDrawer& drawer, veskel::Image& screen, int64_t offsetX, int64_t offsetY,
                    std::string_view priority);

  // The highest id of a touchable picture under the pointer, 0 for none.
  // x, y, offsetX, offsetY, screenW and screenH are offscreen pixels.
  int64_t TouchingPictureID(int64_t x, int64_t y, int64_t offsetX, int64_t offsetY, int64_t screenW, int64_t screenH);

  // Whether no text picture that waits for completion is still typing.
  bool CanProceed() const;

  // The position, truncated; (0, 0) for no picture.
  std::pair<int64_t, int64_t> PicturePosition(int64_t id) const;
  // The whole image's pixel size; (0, 0) for no picture or a text picture.
  std::pair<int64_t, int64_t> PictureSize(int64_t id);
  // Moves every picture's course by (x, y).
  void ShiftPositions(double x, double y);

  // {"pictures": [picture or nil, ...]}.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Replaces the list with the saved one; image pictures load their images
  // now (an image the game does not have fails, naming it), text pictures
  // render at their first update. Unknown keys are
  // passed over; a failure is "pictures: Pictures.DecodeMsgpack failed:
  // <failure>" and leaves the collection as it was.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // Whether every picture's image, effect and courses resolve in the game.
  base::Result<> CheckSaved(const world::SavedReferences& refs) const;

  // One past the highest id that may hold a picture: the list's length.
  int64_t IDLimit() const { return static_cast<int64_t>(pictures_.size()); }
  // The ids from first to last (both included) that hold a picture,
  // ascending.
  std::vector<int64_t> IDsIn(int64_t first, int64_t last) const;

 private:
  // The picture under id, after the list was made id + 1 long; null for an
  // empty slot. An id outside 0 to MaxID fails, naming the operation.
  base::Result<Picture*> Slot(std::string_view operation, int64_t id);
  // The slot of a tween's picture, once its course of `count` ticks can
  // run along the kind (interpolation::CheckCourse).
  base::Result<Picture*> Tweened(std::string_view operation, int64_t id, int64_t count, std::string_view tweenType);
  // The picture under id without growing the list; null when none.
  const Picture* Find(int64_t id) const;
  Picture* Find(int64_t id) { return const_cast<Picture*>(std::as_const(*this).Find(id)); }
  void EnsurePictures(int64_t id);
  // What a picture's steps use.
  Context MakeContext();

  Services services_;
  std::vector<std::shared_ptr<Picture>> pictures_;
  // The interface language of the last update; none before the first.
  std::optional<languagetag::Language> lang_;
  // The drawing pass's scratch list, empty between passes.
  std::vector<std::pair<Picture*, int64_t>> picturesToDraw_;
  // The image of every text picture whose text is empty: 1 x 1, made on
  // first need.
  std::shared_ptr<veskel::Image> emptyTextImage_;
};

}  // namespace picture
