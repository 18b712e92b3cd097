// The sprite sheet of a character: its measures and the drawing of a cell.
#include <algorithm>

#include "base/fatal.h"
#include "internal/assets/assets.h"
#include "internal/character/character.h"
#include "internal/character/wrapping.h"
#include "veskel/image.h"

namespace character {

// Needs one of the two known image types and stops the program on another. The name goes in
// unchanged, so it must already be normalised.
std::string Character::ImageKey() const {
  if (s_.ImageType == ImageTypeIcon) return "icons/" + s_.ImageName;
  if (s_.ImageType == ImageTypeCharacter) return "characters/" + s_.ImageName;
  base::Fatal("character: invalid image type:" + s_.ImageType);
}

// Returns as errors the conditions on which ImageKey and TakeCell stop the program, so a new
// condition there belongs here as well. The name must be normalised.
base::Result<> CheckSheet(const assets::Store& store, std::string_view imageType, std::string_view imageName) {
  if (imageName.empty()) return {};
  if (imageType != ImageTypeCharacter && imageType != ImageTypeIcon) {
    return base::Fail("character: the image %s has the unknown image type %q", imageName, imageType);
  }
  const std::string key = std::string(imageType == ImageTypeIcon ? "icons/" : "characters/") + std::string(imageName);
  if (!store.LocalizedImagePath(key)) return base::Fail("character: the game has no image %s", key);
  // Icons need no size information, since Size gives them the fixed icon cell.
  if (imageType == ImageTypeCharacter && !store.GetLocalizedSizeAndRepeatInfo(key)) {
    return base::Fail("character: image %s doesn't have size information", imageName);
  }
  return {};
}

// A failed load becomes null and its error is dropped: ImageSize then answers (0, 0) and Draw
// draws nothing.
std::shared_ptr<veskel::Image> Character::Sheet() const {
  base::Result<std::shared_ptr<veskel::Image>> sheet = store_->GetLocalizedImage(ImageKey());
  return sheet ? *std::move(sheet) : nullptr;
}

Point Character::ImageSize() {
  if (s_.ImageName.empty()) return {0, 0};
  if (s_.ImageType == ImageTypeIcon) return {IconWidth, IconHeight};
  // A width of 0 means not measured yet. A failed load leaves it so, and the next call tries
  // again.
  if (imageW_ == 0) {
    const std::shared_ptr<veskel::Image> sheet = Sheet();
    if (sheet == nullptr) return {0, 0};
    const auto [w, h] = sheet->Size();
    imageW_ = w;
    imageH_ = h;
  }
  return {imageW_, imageH_};
}

// Takes the cell size and the loop flag together from the size information, for whichever of Size
// and Loop asks first. Both turn icons and empty names away beforehand.
void Character::TakeCell() {
  const std::string key = ImageKey();
  const std::optional<assets::SizeAndRepeatInfo> info = store_->GetLocalizedSizeAndRepeatInfo(key);
  if (!info) base::Fatalf("character: image %s doesn't have size information", s_.ImageName);
  sizeW_ = info->SizeW;
  sizeH_ = info->SizeH;
  loop_ = info->RepeatType == assets::RepeatTypeLoop;
  // A cell size of 0 ("hero_0_32") stands for the whole image on that axis.
  if (sizeW_ <= 0 || sizeH_ <= 0) {
    // "wide_0_16" on a 48 x 32 sheet gets the width 48 from the image and keeps its height of 16.
    const Point image = ImageSize();
    if (sizeW_ <= 0) sizeW_ = image.X;
    if (sizeH_ <= 0) sizeH_ = image.Y;
  }
}

Point Character::Size() {
  if (s_.ImageName.empty()) return {0, 0};
  if (s_.ImageType == ImageTypeIcon) return {IconWidth, IconHeight};
  if (sizeW_ == 0 || sizeH_ == 0) TakeCell();
  return {sizeW_, sizeH_};
}

// The whole cells a sheet holds along one axis, at least one: a sheet that
// is no whole number of cells shows the cells it has.
static int64_t CellsAlong(int64_t image, int64_t cell) { return cell > 0 ? std::max<int64_t>(1, image / cell) : 1; }

// Rows are facings: the 64 pixels of "hero" make 4 rows of 16, and the 40 of "uneven" make 2. The
// count is remembered, with 0 meaning not counted yet.
int64_t Character::DirCount() {
  if (s_.ImageName.empty() || s_.ImageType == ImageTypeIcon) return 1;
  if (dirCount_ == 0) {
    const int64_t imageH = ImageSize().Y;
    dirCount_ = CellsAlong(imageH, Size().Y);
  }
  return dirCount_;
}

// Counted like the rows but across: 64 pixels at 16 make 4 frames, and a 16 pixel sheet with cells
// of 32 still has 1.
int64_t Character::FrameCount() {
  if (s_.ImageName.empty() || s_.ImageType == ImageTypeIcon) return 1;
  if (frameCount_ == 0) {
    const int64_t imageW = ImageSize().X;
    frameCount_ = CellsAlong(imageW, Size().X);
  }
  return frameCount_;
}

bool Character::Loop() {
  if (s_.ImageName.empty() || s_.ImageType == ImageTypeIcon) return false;
  // The flag is an optional because false is a valid answer and could not also stand for not
  // measured.
  if (!loop_) TakeCell();
  return *loop_;
}

void Character::Draw(veskel::Image& screen, int64_t offsetX, int64_t offsetY) {
  if (s_.ImageName.empty() || !s_.Visible || s_.Erased) return;
  const Point size = Size();
  const int64_t w = size.X;
  const int64_t h = size.Y;
  // The facing's row: right, down and left are rows 1 to 3 of a full
  // sheet, everything else row 0; smaller sheets share rows, and a
  // three-row sheet shows its right row mirrored for left.
  const int64_t facing = s_.Dir == data::DirRight ? 1 : s_.Dir == data::DirDown ? 2 : s_.Dir == data::DirLeft ? 3 : 0;
  int64_t row = 0;
  bool mirrored = false;
  // With three rows, left (3) takes row 1 and is mirrored. With two, down and left share row 1,
  // while up and right share row 0.
  switch (const int64_t rows = DirCount()) {
    case 1: break;
    case 2: row = facing >= 2 ? 1 : 0; break;
    case 3:
      row = facing == 3 ? 1 : facing;
      mirrored = facing == 3;
      break;
    case 4: row = facing; break;
    default: base::Fatalf("character: not supported DirCount %s %d", s_.ImageName, rows);
  }
  // A saved frame is read without a check, so this product may exceed 64 bits, and plain signed
  // overflow is undefined in C++. Frame 2 in row 3 of 16 x 16 cells gives the rectangle from (32,
  // 48) to (48, 64).
  const int64_t minX = WrappingMul(s_.Frame, w);
  const int64_t minY = row * h;
  const veskel::Rectangle source{minX, minY, WrappingAdd(minX, w), minY + h};
  // The lookup inserts an empty entry for a new rectangle. If the sheet does not load, the entry
  // stays empty and a later draw tries again.
  auto& cell = cells_[{source.MinX, source.MinY, source.MaxX, source.MaxY}];
  if (!cell) {
    const std::shared_ptr<veskel::Image> sheet = Sheet();
    if (sheet == nullptr) return;
    cell = sheet->SubImage(source);
  }

  veskel::DrawImageOptions options;
  // The cell's middle is moved to the origin, so that the mirroring flips the cell in place: a
  // width of 16 spans -8 to 8, is flipped, and returns to 0 to 16.
  options.GeoM.Translate(static_cast<double>(-(w / 2)), static_cast<double>(-(h / 2)));
  options.GeoM.Scale(mirrored ? -1 : 1, 1);
  options.GeoM.Translate(static_cast<double>(w / 2), static_cast<double>(h / 2));
  const Point at = DrawPosition();
  // Placed after the mirroring, which would otherwise negate the screen position too.
  options.GeoM.Translate(static_cast<double>(WrappingAdd(offsetX, at.X)),
                         static_cast<double>(WrappingAdd(offsetY, at.Y)));
  s_.Tint.Apply(options.ColorM);
  // Opacity scales alpha alone, from 0 to 255 down to 0 to 1: 200 gives about 0.78.
  options.ColorM.Scale(1, 1, 1, static_cast<double>(s_.Opacity) / 255);
  screen.DrawImage(*cell, &options);
}

}  // namespace character
