/*
 * Moves a figure over the tile grid and works out its place, facing, frame and opacity tick by
 * tick. The methods share the saved record s_: Move sets a direction and a tick count, Update
 * counts down and writes the new tile on the last tick, and Position and the draw positions derive
 * the place in between from the same fields. Measures of the sheet are cached beside the record,
 * so a change of image has to clear them before the frame count is asked for again. StartAnimation
 * keeps the appearance it replaces until StopAnimation puts it back.
 */
#include "internal/character/character.h"

#include "base/fatal.h"
#include "internal/assets/names.h"
#include "internal/character/wrapping.h"
#include "internal/data/map.h"
#include "internal/data/project.h"

namespace character {
namespace {

struct Step {
  int64_t dx = 0;
  int64_t dy = 0;
};

// The switch has no default, so a number outside the enum, such as 11 from a saved game, ends at
// nullopt just like DirNone; callers must test for it.
std::optional<Step> StepOf(data::Dir dir) {
  switch (dir) {
    case data::DirUp: return Step{0, -1};
    case data::DirRight: return Step{1, 0};
    case data::DirDown: return Step{0, 1};
    case data::DirLeft: return Step{-1, 0};
    case data::DirUpRight: return Step{1, -1};
    case data::DirUpLeft: return Step{-1, -1};
    case data::DirDownRight: return Step{1, 1};
    case data::DirDownLeft: return Step{-1, 1};
    case data::DirNone: break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Point> Neighbour(int64_t x, int64_t y, data::Dir dir) {
  const std::optional<Step> step = StepOf(dir);
  if (!step) return std::nullopt;
  return Point{WrappingAdd(x, step->dx), WrappingAdd(y, step->dy)};
}

Character NewEvent(assets::Store& store, int64_t id, int64_t x, int64_t y) {
  Character::Saved s;
  s.EventID = id;
  s.Speed = data::Speed3;
  s.Visible = true;
  s.Walking = true;
  s.Opacity = 255;
  s.TargetOpacity = 255;
  // ProgressFrame adds SteppingDir to the frame; left at 0, a looping sheet would stay on one
  // frame.
  s.SteppingDir = 1;
  s.X = x;
  s.Y = y;
  return Character(store, std::move(s));
}

Character NewPlayer(assets::Store& store, int64_t x, int64_t y) {
  Character::Saved s;
  s.EventID = PlayerEventID;
  s.Speed = data::Speed3;
  s.Dir = data::DirDown;
  s.Visible = true;
  s.Frame = 1;
  s.SteppingDir = 1;
  s.Walking = true;
  s.Opacity = 255;
  s.TargetOpacity = 255;
  s.X = x;
  s.Y = y;
  return Character(store, std::move(s));
}

Point Character::Position() const {
  if (s_.MoveCount <= 0) return {s_.X, s_.Y};
  const std::optional<Point> destination = Neighbour(s_.X, s_.Y, s_.MoveDir);
  if (!destination) base::Fatalf("character: invalid moveDir: %d at Position", static_cast<int64_t>(s_.MoveDir));
  return *destination;
}

Point Character::DrawFootPosition() const {
  Point foot{WrappingAdd(WrappingMul(s_.X, TileSize), TileSize / 2), WrappingMul(WrappingAdd(s_.Y, 1), TileSize)};
  if (s_.MoveCount <= 0) return foot;
  const std::optional<Step> step = StepOf(s_.MoveDir);
  if (!step) base::Fatalf("character: invalid moveDir: %d at DrawFootPosition", static_cast<int64_t>(s_.MoveDir));
  // The share of the tile walked so far: the ticks of the step gone by, of
  // the ticks a step takes at this speed.
  const int64_t frames = data::Frames(s_.Speed);
  // Multiplies before dividing so that the fraction survives: at speed 1, 10 of 64 ticks give 160
  // / 64 = 2 pixels, while 10 / 64 first would give 0.
  const int64_t walked = WrappingMul(WrappingAdd(frames, -s_.MoveCount), TileSize) / frames;
  foot.X = WrappingAdd(foot.X, WrappingMul(step->dx, walked));
  foot.Y = WrappingAdd(foot.Y, WrappingMul(step->dy, walked));
  return foot;
}

Point Character::DrawPosition() {
  const Point foot = DrawFootPosition();
  const Point size = Size();
  // A 16 x 16 cell on tile (2, 3) has its foot at (40, 64) and so starts at (32, 48), the tile's
  // own corner; a taller cell reaches up beyond the tile.
  return {WrappingAdd(foot.X, -(size.X / 2)), WrappingAdd(foot.Y, -size.Y)};
}

void Character::Move(data::Dir dir) {
  Turn(dir);
  // Kept apart from Dir, because a diagonal step or one with a fixed facing goes one way while the
  // figure faces another.
  s_.MoveDir = dir;
  s_.MoveCount = data::Frames(s_.Speed);
}

void Character::Turn(data::Dir dir) {
  if (!s_.DirFix) SetDir(dir);
}

void Character::SetDir(data::Dir dir) {
  const data::Dir facing = s_.Dir;
  switch (dir) {
    case data::DirUp:
    case data::DirRight:
    case data::DirDown:
    case data::DirLeft: s_.Dir = dir; break;
    case data::DirUpRight:
      if (facing != data::DirUp && facing != data::DirRight) s_.Dir = data::DirRight;
      break;
    case data::DirUpLeft:
      if (facing != data::DirUp && facing != data::DirLeft) s_.Dir = data::DirLeft;
      break;
    case data::DirDownRight:
      if (facing != data::DirDown && facing != data::DirRight) s_.Dir = data::DirDown;
      break;
    case data::DirDownLeft:
      if (facing != data::DirDown && facing != data::DirLeft) s_.Dir = data::DirDown;
      break;
    case data::DirNone: break;
  }
}

bool Character::RepairSpeeds(data::Speed fallback, bool mustWalk) {
  bool repaired = false;
  if (s_.Speed < (mustWalk ? data::Speed1 : data::Speed0) || s_.Speed > data::Speed7) {
    s_.Speed = fallback;
    repaired = true;
  }
  if (s_.NewSpeed < data::Speed0 || s_.NewSpeed > data::Speed7) {
    s_.NewSpeed = data::Speed0;
    repaired = true;
  }
  return repaired;
}

base::Result<> Character::SetSpeed(data::Speed speed) {
  if (speed == data::Speed0) return base::Fail("character: speed must not be 0 at SetSpeed");
  // The step under way was counted at the old speed. Swapping speed 4 for 6 with 4 ticks left
  // would make DrawFootPosition compute (2 - 4) * 16 / 2 = -16, behind the starting tile.
  if (s_.MoveCount != 0) {
    s_.NewSpeed = speed;
  } else {
    s_.Speed = speed;
    s_.NewSpeed = data::Speed0;
  }
  return {};
}

void Character::SetImage(std::string_view imageType, std::string_view imageName) {
  const std::string name = assets::NormalizeImageName(imageName);
  // Must be read before StoreImage, while the old sheet is still the current one; the second count
  // needs ClearMeasures first, or it would return the cached number.
  const int64_t oldFrames = FrameCount();
  StoreImage(imageType, name);
  ClearMeasures();
  s_.SteppingDir = 1;
  if (FrameCount() != oldFrames) s_.Frame = BaseFrame();
}

void Character::StoreImage(std::string_view imageType, std::string_view imageName) {
  // A cell cut from a sheet of another name or kind is no cell of this one.
  if (imageName != s_.ImageName || imageType != s_.ImageType) cells_.clear();
  s_.ImageName = imageName;
  s_.ImageType = imageType;
}

void Character::ClearMeasures() {
  imageW_ = imageH_ = 0;
  sizeW_ = sizeH_ = 0;
  dirCount_ = frameCount_ = 0;
  // An optional, because false is a real answer here and cannot also mean "not yet measured".
  loop_.reset();
}

void Character::SetFrame(int64_t frame) {
  s_.Frame = frame;
  s_.SteppingCount = 0;
}

void Character::TransferImmediately(int64_t x, int64_t y) {
  s_.X = x;
  s_.Y = y;
  s_.MoveCount = 0;
}

void Character::ChangeOpacity(int64_t opacity, int64_t count) {
  s_.OpacityCount = count;
  s_.OpacityMaxCount = count;
  s_.TargetOpacity = opacity;
  // A fade begun during another one starts from the opacity now shown, so nothing jumps.
  s_.OrigOpacity = s_.Opacity;
  if (count == 0) s_.Opacity = opacity;
}

void Character::ChangeTint(double red, double green, double blue, double gray, int64_t count,
                           std::string_view tweenType) {
  s_.Tint.Set(red, green, blue, gray, count, tweenType);
}

void Character::UpdateWithPage(const data::Page* page) {
  ClearMeasures();
  if (page == nullptr) {
    StoreImage(s_.ImageType, "");
    s_.DirFix = false;
    s_.Dir = data::DirUp;
    s_.Frame = 0;
    s_.Stepping = false;
    s_.Speed = data::Speed3;
    return;
  }
  StoreImage(page->ImageType.view(), assets::NormalizeImageName(page->Image.view()));
  s_.DirFix = page->DirFix;
  s_.Dir = page->Dir;
  s_.Frame = page->Frame;
  s_.Stepping = page->Stepping;
  s_.Walking = page->Walking;
  s_.Through = page->Through;
  // A page may hold a still character (speed 0), so its speed is taken as
  // it is.
  s_.Speed = page->Speed;
  // Update rewrites Opacity from the other two, so a value put in Opacity alone would be lost on
  // the next tick.
  s_.Opacity = s_.OrigOpacity = s_.TargetOpacity = page->Opacity;
  s_.SteppingCount = 0;
  if (page->Tint.size() == 4) {
    s_.Tint.Set(static_cast<double>(page->Tint[0]) / 255, static_cast<double>(page->Tint[1]) / 255,
                static_cast<double>(page->Tint[2]) / 255, static_cast<double>(page->Tint[3]) / 255, 0, "linear");
  }
}

base::Result<> Character::StartAnimation(const data::CharacterAnim& animation) {
  if (!storedState_) storedState_ = StoredState{s_.Speed, s_.ImageName, s_.ImageType, s_.Stepping, s_.Frame};
  SetImage(animation.ImageType.view(), animation.Image);
  s_.Stepping = true;
  // At speed 0 this fails after the sheet and stepping have changed; the stored state remains, so
  // StopAnimation can still undo them.
  return SetSpeed(animation.Speed);
}

void Character::StopAnimation() {
  if (!storedState_) return;
  const StoredState stored = std::move(*storedState_);
  storedState_.reset();
  if (stored.Speed == data::Speed0) {
    // A still character (a page at speed 0) gets its speed back as it was.
    s_.Speed = data::Speed0;
    s_.NewSpeed = data::Speed0;
  } else {
    (void)SetSpeed(stored.Speed);  // not 0: cannot fail
  }
  SetImage(stored.ImageType, stored.ImageName);
  s_.Stepping = stored.Stepping;
  // Comes after SetImage, which may have moved the frame to the middle of the restored sheet.
  SetFrame(stored.Frame);
}

void Character::ProgressFrame(int64_t multiplier) {
  s_.SteppingCount = WrappingAdd(s_.SteppingCount, multiplier * data::SteppingIncrementFrames(s_.Speed));
  if (s_.SteppingCount > FrameInerval) {
    // Carries the excess over: at 6 a call, 66 becomes 6 and the next frame comes that much
    // sooner.
    s_.SteppingCount %= FrameInerval;
    s_.Frame = WrappingAdd(s_.Frame, s_.SteppingDir);
  }
  const int64_t frames = FrameCount();
  if (Loop()) {
    s_.Frame %= frames;
    // % keeps the sign in C++: with 4 frames, -1 stays -1 and becomes 3 here.
    if (s_.Frame < 0) s_.Frame += frames;
    return;
  }
  if (s_.Frame >= frames - 1) {
    s_.Frame = frames - 1;
    s_.SteppingDir = -1;
  }
  // Not an else: a sheet with one frame passes both tests and ends at frame 0 with direction +1.
  if (s_.Frame <= 0) {
    s_.Frame = 0;
    s_.SteppingDir = 1;
  }
}

void Character::Update() {
  if (s_.OpacityCount > 0) {
    --s_.OpacityCount;
    // Taken after the countdown, so the last tick has rate 1 and lands on the target. A positive
    // count with a maximum of 0 also gives 1 instead of dividing by zero.
    const double rate = s_.OpacityMaxCount > 0 ? 1 - static_cast<double>(s_.OpacityCount) /
                                                         static_cast<double>(s_.OpacityMaxCount)
                                               : 1;
    s_.Opacity = TruncateToInt64((1 - rate) * static_cast<double>(s_.OrigOpacity) +
                         rate * static_cast<double>(s_.TargetOpacity));
  } else {
    s_.Opacity = s_.TargetOpacity;
  }
  // Stands after the fade so that an erased character still finishes it; tint, frames and step
  // stop here.
  if (s_.Erased) return;
  s_.Tint.Update();
  if (s_.Stepping) ProgressFrame(1);
  if (s_.MoveCount <= 0) {
    // Back to the standing frame on the second tick at rest, so that the
    // walking frames run on over the one tick between two steps.
    if (s_.IdleFrameCount > 0 && !s_.Stepping && s_.Walking && s_.SteppingCount > 0) {
      s_.SteppingCount = 0;
      s_.Frame = BaseFrame();
    }
    s_.IdleFrameCount = WrappingAdd(s_.IdleFrameCount, 1);
    return;
  }
  if (!s_.Stepping && s_.Walking) ProgressFrame(2);
  s_.IdleFrameCount = 0;
  --s_.MoveCount;
  if (s_.MoveCount > 0) return;
  const std::optional<Point> destination = Neighbour(s_.X, s_.Y, s_.MoveDir);
  if (!destination) base::Fatalf("character: invalid moveDir: %d", static_cast<int64_t>(s_.MoveDir));
  s_.X = destination->X;
  s_.Y = destination->Y;
  if (s_.NewSpeed != data::Speed0) {
    s_.Speed = s_.NewSpeed;
    s_.NewSpeed = data::Speed0;
  }
}

}  // namespace character
