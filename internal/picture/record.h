// Picture: one picture of the collection (picture.h), with the steps that
// its operations, its tick and its drawing are made of. Only the
// collection's code uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "internal/assets/assets.h"
#include "internal/data/motion.h"
#include "internal/data/uuid.h"
#include "internal/interpolation/interpolation.h"
#include "internal/picture/picture.h"
#include "internal/picture/snapshot.h"
#include "internal/shader/shader.h"
#include "internal/tint/tint.h"

namespace picture {

class TintedCopies;

// What a picture's steps use of the collection and the running game.
struct Context {
  assets::Store& Assets;
  shader::Shaders& Shaders;
  TypedTexts& Texts;
  TintedCopies& Tinted;
  // Made on first need.
  std::shared_ptr<veskel::Image>& EmptyTextImage;
};

// What a talking animation replaced, for its restore.
struct StoredState {
  data::Speed AnimationSpeed = data::Speed0;
  std::string ImageName;
  data::UUID TextID;
  int64_t Frame = 0;
};

// What the saved game holds of a picture, but for its shader and snapshot
// (saved_form.cpp).
struct PictureState {
  std::string ImageName;  // without its size suffix; empty for a text picture
  data::UUID TextID;      // nil for an image picture
  interpolation::I X;
  interpolation::I Y;
  interpolation::I Z;
  interpolation::I ScaleX;
  interpolation::I ScaleY;
  interpolation::I Angle;
  interpolation::I Opacity;
  tint::Tint Tint;
  double OriginX = 0;
  double OriginY = 0;
  std::string CoordinateType;
  double AnchorX = 0;
  double AnchorY = 0;
  std::string BlendType;
  std::string Priority;
  bool Touchable = false;
  data::Speed AnimationSpeed = data::Speed0;
  std::string RenderMode = std::string(RenderModeRegular);
  int64_t Width = 0;
  int64_t Height = 0;
};

struct Picture : PictureState {
  // Saved with the game too.
  std::optional<shader::Shader> Shader;
  std::unique_ptr<GameStateValuesSnapshot> Snapshot;
  std::shared_ptr<veskel::Image> Image;  // none while there is nothing to draw

  // Kept while the game runs.
  std::optional<assets::SizeAndRepeatInfo> Info;  // of the image, once looked up
  int64_t SizeW = 0;                              // frame size, once worked out
  int64_t SizeH = 0;
  int64_t ImageW = 0;  // the whole image, once measured
  int64_t ImageH = 0;
  int64_t AnimationDir = 0;
  int64_t AnimationCount = 0;
  int64_t Frame = 0;
  std::optional<StoredState> Stored;
  std::shared_ptr<Character> SpeakerCharacter;
  std::weak_ptr<Picture> SpeakerPicture;
  std::shared_ptr<const data::MessageStyle> MessageStyle;
  bool ControlledByInput = false;
  bool WaitForCompletion = false;
  std::unique_ptr<TypedText> Typing;

  bool IsText() const { return !TextID.IsNil(); }
  bool IsScreen() const { return CoordinateType == CoordinateTypeScreen; }
  // 3 on the screen's own layer, whose pixels are a third of a map pixel.
  double LayerScale() const { return Priority == LayerText ? 3 : 1; }

  // Drops the image and what was worked out of it; the strip starts again.
  void ResetImage();
  // Applies a name without size suffix: another name loads its image, and
  // one the game does not have fails, naming it (the picture then has no
  // image).
  base::Result<> SetImageName(Context& context, std::string name);
  // Loads the image of ImageName, as SetImageName; a text picture stops the
  // program.
  base::Result<> EnsureRegularImage(Context& context);
  // Another image; a text picture refuses it.
  base::Result<> ChangeImage(Context& context, std::string_view name);
  base::Result<> StartAnimation(Context& context, const data::PictureAnim& animation);
  // Restores what the talking animation replaced; fails as SetImageName.
  base::Result<> StopAnimation(Context& context);

  // The image's frame size and repeat type from the assets, else the whole
  // image as one frame.
  const assets::SizeAndRepeatInfo& ImageInfo(Context& context);
  std::pair<int64_t, int64_t> MeasuredImageSize();
  std::pair<int64_t, int64_t> FrameSize(Context& context);
  // At least 1.
  int64_t FrameCount(Context& context);
  void ProgressFrame(Context& context, int64_t multiplier);

  // One tick (the language check excluded).
  base::Result<> Update(Context& context, const messagesyntax::GameStateValues& values, const data::Game& game);
  // Draws with the layer's offsets in map pixels.
  void Draw(Context& context, veskel::Image& screen, int64_t offsetX, int64_t offsetY);
  // Whether the pointer at (x, y) in map pixels is inside the frame.
  bool Touches(Context& context, double x, double y);

  // Text pictures (text.cpp): renders the text with a new snapshot, the
  // style's typing and talking animations.
  base::Result<> CreateTextImage(Context& context, int64_t interpreterID, const messagesyntax::GameStateValues& values,
                                 const data::Game& game);
  base::Result<> SetImageFromText(Context& context, int64_t interpreterID, const messagesyntax::GameStateValues& values,
                                  const data::Game& game, bool keepSnapshot, bool useTypingEffect);
  // The typing's tick; a fully shown text ends the talking animations whose
  // finish trigger is "message".
  base::Result<> UpdateTyping(Context& context);
  // The removed picture's speakers end their animations.
  base::Result<> StopSpeakers(Context& context);
};

}  // namespace picture
