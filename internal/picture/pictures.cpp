/*
 * Keeps a game's pictures in a list indexed by id, where an unused id is a null slot, and carries
 * out operations on them. Changes to one picture go through Slot, which checks the id and
 * lengthens the list, so a change to an unused id succeeds without effect; queries by id go
 * through Find and leave the list alone. Add and AddText complete a picture before storing it, so
 * a failure leaves the slot's former picture in place. Tweens set by Move, Fade and the like take
 * their course as Update is called tick by tick, in ascending order of id.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/fatal.h"
#include "internal/assets/names.h"
#include "internal/data/project.h"
#include "internal/interpolation/interpolation.h"
#include "internal/lang/lang.h"
#include "internal/picture/picture.h"
#include "internal/picture/record.h"
#include "veskel/image.h"

namespace picture {
namespace {

// A position truncated toward zero; 0 for no number, the nearest end for
// one beyond the integers.
int64_t Truncated(double value) {
  // NaN fails both comparisons below and would reach the cast, whose result is undefined for it.
  if (std::isnan(value)) return 0;
  // INT64_MAX has no exact double, so the test is against 2^63, one above it: 1e300 gives
  // INT64_MAX, while -1.5 passes both tests and becomes -1.
  if (value >= 0x1p63) return INT64_MAX;
  if (value <= -0x1p63) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// A new picture of the placement, with the fixed values of creation.
std::shared_ptr<Picture> NewPicture(const Placement& placement, int64_t z) {
  auto p = std::make_shared<Picture>();
  p->X = interpolation::New(static_cast<double>(placement.X));
  p->Y = interpolation::New(static_cast<double>(placement.Y));
  p->Z = interpolation::New(static_cast<double>(z));
  p->ScaleX = interpolation::New(placement.ScaleX);
  p->ScaleY = interpolation::New(placement.ScaleY);
  p->Angle = interpolation::New(placement.Angle);
  p->Opacity = interpolation::New(placement.Opacity);
  p->OriginX = placement.OriginX;
  p->OriginY = placement.OriginY;
  p->CoordinateType = placement.CoordinateType;
  p->AnchorX = placement.AnchorX;
  p->AnchorY = placement.AnchorY;
  p->BlendType = placement.BlendType;
  p->Touchable = placement.Touchable;
  // Starting at 59 instead of 0 brings the first step of a strip forward: at data::Speed1 it comes
  // at the second update, and the following ones 60 updates apart.
  p->AnimationCount = 59;
  p->AnimationDir = 0;
  return p;
}

}  // namespace

Pictures::Pictures(const Services& services) : services_(services) {
  // Checked once here because MakeContext dereferences all four pointers without a test.
  if (!services.Assets || !services.Shaders || !services.Texts || !services.Tinted) {
    base::Fatal("picture: Pictures needs all of its services");
  }
}
Pictures::~Pictures() = default;

Context Pictures::MakeContext() {
  return Context{*services_.Assets, *services_.Shaders, *services_.Texts, *services_.Tinted, emptyTextImage_};
}

// The caller must have checked the id against MaxID, since the list grows to whatever is asked: id
// 4 on an empty list gives five null slots. Growing may move the slots but not the pictures they
// point to, so a Picture* obtained earlier stays valid.
void Pictures::EnsurePictures(int64_t id) {
  if (id >= IDLimit()) pictures_.resize(static_cast<size_t>(id) + 1);
}

// Has three outcomes that callers must tell apart: an error for an id outside the bounds, null for
// an empty slot, or the picture. The pointer is borrowed from the slot and must not be used after
// the picture is replaced or removed.
base::Result<Picture*> Pictures::Slot(std::string_view operation, int64_t id) {
  // The bounds come before the growth, so an id such as 1 << 62 is refused instead of becoming a
  // request for memory.
  if (id < 0 || id > MaxID) {
    return base::Fail("picture: %s: picture id %d is outside 0 to %d", operation, id, MaxID);
  }
  EnsurePictures(id);
  return pictures_[static_cast<size_t>(id)].get();
}

// Both ends are clamped to the list and the ids come out ascending: with pictures at 2 and 5, the
// range -3 to 4 gives {2}. A range with last below first gives none.
std::vector<int64_t> Pictures::IDsIn(int64_t first, int64_t last) const {
  std::vector<int64_t> in;
  for (int64_t id = std::max<int64_t>(first, 0); id <= last && id < IDLimit(); ++id) {
    if (pictures_[static_cast<size_t>(id)]) in.push_back(id);
  }
  return in;
}

// Slot with a check of the tween's arguments. An empty slot returns before that check, so a bad
// count or tween type is reported only for a picture that exists.
base::Result<Picture*> Pictures::Tweened(std::string_view operation, int64_t id, int64_t count,
                                         std::string_view tweenType) {
  base::Result<Picture*> p = Slot(operation, id);
  if (!p || *p == nullptr) return p;
  // Checking here, before the caller's first Set, keeps refused arguments from changing X and not
  // Y, or ScaleX and not ScaleY.
  if (base::Result<> course = interpolation::CheckCourse(count, tweenType); !course) {
    return base::Fail("picture: %s: %w", operation, course.error());
  }
  return p;
}

// Unlike Slot, gives null both for an id outside the list and for an empty slot, and never
// lengthens the list.
const Picture* Pictures::Find(int64_t id) const {
  if (id < 0 || id >= IDLimit()) return nullptr;
  return pictures_[static_cast<size_t>(id)].get();
}

base::Result<> Pictures::Add(int64_t id, const Placement& placement, const ImageOptions& image) {
  // Besides checking the id, this makes the slot exist, which the assignment at the end relies on.
  if (base::Result<Picture*> slot = Slot("Add", id); !slot) return base::Fail(slot.error());
  std::shared_ptr<Picture> p = NewPicture(placement, image.Z);
  p->RenderMode = image.RenderMode;
  p->Width = image.Width;
  p->Height = image.Height;
  p->Priority = image.Priority;
  p->AnimationSpeed = image.AnimationSpeed;
  if (!image.Shader.Name.empty()) p->Shader.emplace(image.Shader);
  Context context = MakeContext();
  // SetImageName can fail, so it runs while the picture is still local to this call.
  if (base::Result<> named = p->SetImageName(context, assets::NormalizeImageName(image.Name)); !named) return named;
  pictures_[static_cast<size_t>(id)] = std::move(p);
  return {};
}

base::Result<> Pictures::AddText(int64_t id, const Placement& placement, const TextOptions& text,
                                 const messagesyntax::GameStateValues& values, const data::Game& game) {
  if (base::Result<Picture*> slot = Slot("AddText", id); !slot) return base::Fail(slot.error());
  std::shared_ptr<Picture> p = NewPicture(placement, 0);
  p->Priority = LayerText;
  p->SpeakerCharacter = text.SpeakerCharacter;
  p->MessageStyle = text.MessageStyle;
  p->ControlledByInput = text.ControlledByInput;
  p->WaitForCompletion = text.WaitForCompletion;
  // The speaker picture is the one under its id now, before this one takes
  // its place; an id outside the list's bounds names none.
  if (text.SpeakerPictureID > 0 && text.SpeakerPictureID <= MaxID) {
    // The speaker's id may lie past the end of the list, so the list is lengthened before it is
    // indexed; an unused id then yields a null speaker picture.
    EnsurePictures(text.SpeakerPictureID);
    p->SpeakerPicture = pictures_[static_cast<size_t>(text.SpeakerPictureID)];
  }
  p->TextID = text.TextID;
  // A picture for which IsText is false gets no image and is stored all the same.
  if (p->IsText()) {
    Context context = MakeContext();
    p->ResetImage();
    if (base::Result<> created = p->CreateTextImage(context, text.InterpreterID, values, game); !created) {
      return created;
    }
  }
  pictures_[static_cast<size_t>(id)] = std::move(p);
  return {};
}

// Here x and y are offsets from the current position, not from the end of a running tween. Two
// moves of 10 with count 0 in one tick add up to 20, but two over 30 ticks end only 10 further, as
// both start from the same point.
base::Result<> Pictures::Move(int64_t id, int64_t x, int64_t y, int64_t count, std::string_view tweenType) {
  base::Result<Picture*> p = Tweened("Move", id, count, tweenType);
  if (!p) return base::Fail(p.error());
  if (*p == nullptr) return {};
  (*p)->X.Set((*p)->X.Current() + static_cast<double>(x), count, tweenType);
  (*p)->Y.Set((*p)->Y.Current() + static_cast<double>(y), count, tweenType);
  return {};
}

base::Result<> Pictures::MoveTo(int64_t id, int64_t x, int64_t y, int64_t count, std::string_view tweenType) {
  base::Result<Picture*> p = Tweened("MoveTo", id, count, tweenType);
  if (!p) return base::Fail(p.error());
  if (*p == nullptr) return {};
  (*p)->X.Set(static_cast<double>(x), count, tweenType);
  (*p)->Y.Set(static_cast<double>(y), count, tweenType);
  return {};
}

base::Result<> Pictures::Scale(int64_t id, double scaleX, double scaleY, int64_t count, std::string_view tweenType) {
  base::Result<Picture*> p = Tweened("Scale", id, count, tweenType);
  if (!p) return base::Fail(p.error());
  if (*p == nullptr) return {};
  (*p)->ScaleX.Set(scaleX, count, tweenType);
  (*p)->ScaleY.Set(scaleY, count, tweenType);
  return {};
}

base::Result<> Pictures::Rotate(int64_t id, double angle, int64_t count, std::string_view tweenType) {
  base::Result<Picture*> p = Tweened("Rotate", id, count, tweenType);
  if (!p) return base::Fail(p.error());
  if (*p != nullptr) (*p)->Angle.Set(angle, count, tweenType);
  return {};
}

base::Result<> Pictures::Fade(int64_t id, double opacity, int64_t count, std::string_view tweenType) {
  base::Result<Picture*> p = Tweened("Fade", id, count, tweenType);
  if (!p) return base::Fail(p.error());
  if (*p != nullptr) (*p)->Opacity.Set(opacity, count, tweenType);
  return {};
}

base::Result<> Pictures::Tint(int64_t id, double red, double green, double blue, double gray, int64_t count,
                              std::string_view tweenType) {
  base::Result<Picture*> p = Tweened("Tint", id, count, tweenType);
  if (!p) return base::Fail(p.error());
  if (*p != nullptr) (*p)->Tint.Set(red, green, blue, gray, count, tweenType);
  return {};
}

// A name that differs only by its strip suffix counts as the same image: going from "loop" to
// "loop_8_8_loop" keeps the frame, while another image starts at its first.
base::Result<> Pictures::ChangeImage(int64_t id, std::string_view imageName) {
  base::Result<Picture*> p = Slot("ChangeImage", id);
  if (!p) return base::Fail(p.error());
  if (*p == nullptr) return {};
  Context context = MakeContext();
  return (*p)->ChangeImage(context, imageName);
}

base::Result<> Pictures::ChangeText(int64_t id, const data::UUID& textID, int64_t interpreterID,
                                    const messagesyntax::GameStateValues& values, const data::Game& game) {
  base::Result<Picture*> slot = Slot("ChangeText", id);
  if (!slot) return base::Fail(slot.error());
  Picture* p = *slot;
  if (p == nullptr) return {};
  // Refused before any field changes, so an image picture stays as it was.
  if (!p->ImageName.empty()) return base::Fail("picture: text cannot be set for an image picture");
  // Works on the stored picture itself, unlike AddText: the former image is gone before the new
  // one is made.
  p->Image.reset();
  p->TextID = textID;
  p->AnimationDir = 1;
  p->Frame = 0;
  Context context = MakeContext();
  return p->CreateTextImage(context, interpreterID, values, game);
}

base::Result<> Pictures::Remove(int64_t id) {
  base::Result<Picture*> slot = Slot("Remove", id);
  if (!slot) return base::Fail(slot.error());
  // Moving the pointer out empties the slot at once, while the local keeps the picture alive for
  // StopSpeakers. The slot stays empty even if that call fails, and the list keeps its length.
  std::shared_ptr<Picture> removed = std::move(pictures_[static_cast<size_t>(id)]);
  if (!removed) return {};
  Context context = MakeContext();
  return removed->StopSpeakers(context);
}

// Unlike Remove, this stops no speaker's animation; it also brings IDLimit back to 0.
void Pictures::RemoveAll() { pictures_.clear(); }

base::Result<> Pictures::StartAnimation(int64_t id, const data::PictureAnim& animation) {
  base::Result<Picture*> p = Slot("StartAnimation", id);
  if (!p) return base::Fail(p.error());
  if (*p == nullptr) return {};
  Context context = MakeContext();
  return (*p)->StartAnimation(context, animation);
}

// Goes back to the image and frame from before the first StartAnimation, however many starts
// followed, and does nothing when no animation runs.
base::Result<> Pictures::StopAnimation(int64_t id) {
  base::Result<Picture*> p = Slot("StopAnimation", id);
  if (!p) return base::Fail(p.error());
  if (*p == nullptr) return {};
  Context context = MakeContext();
  return (*p)->StopAnimation(context);
}

base::Result<> Pictures::Update(const messagesyntax::GameStateValues& values, const data::Game& game) {
  const languagetag::Language& current = lang::Get();
  // On the first call lang_ is empty, so nothing counts as changed and the images already loaded
  // are kept.
  const bool languageChanged = lang_ && *lang_ != current;
  lang_ = current;
  Context context = MakeContext();
  // The first error ends the loop, so pictures with higher ids are not updated in that call.
  for (size_t id = 0; id < pictures_.size(); ++id) {
    Picture* p = pictures_[id].get();
    if (p == nullptr) continue;
    if (languageChanged) {
      p->ResetImage();
      // An image picture gets its new image before its Update; a text picture only has the old one
      // dropped here.
      if (!p->IsText()) {
        if (base::Result<> loaded = p->EnsureRegularImage(context); !loaded) return loaded;
      }
    }
    if (base::Result<> updated = p->Update(context, values, game); !updated) return updated;
  }
  return {};
}

// Only a picture that asks to be waited for and whose typing has not ended holds the game back;
// one without Typing does not, and an empty list gives true.
bool Pictures::CanProceed() const {
  for (const std::shared_ptr<Picture>& p : pictures_) {
    if (p && p->WaitForCompletion && p->Typing && !p->Typing->IsTerminated()) return false;
  }
  return true;
}

// An unused id gives {0, 0}, the same as a picture at the origin. During a tween this is the point
// reached so far.
std::pair<int64_t, int64_t> Pictures::PicturePosition(int64_t id) const {
  const Picture* p = Find(id);
  if (p == nullptr) return {0, 0};
  return {Truncated(p->X.Current()), Truncated(p->Y.Current())};
}

// The size is that of the whole image, not of one frame of a strip. Text pictures have no
// ImageName and give {0, 0}.
std::pair<int64_t, int64_t> Pictures::PictureSize(int64_t id) {
  Picture* p = Find(id);
  if (p == nullptr || p->ImageName.empty()) return {0, 0};
  return p->MeasuredImageSize();
}

// Shift moves the whole course of a running tween, where Set would begin a new one. Four ticks
// into a linear move from 0 to 10 over 10, a shift of 32 gives 36 now and 42 at the end.
void Pictures::ShiftPositions(double x, double y) {
  for (const std::shared_ptr<Picture>& p : pictures_) {
    if (!p) continue;
    p->X.Shift(x);
    p->Y.Shift(y);
  }
}

}  // namespace picture
