/*
 * Paints a fixed background, lets a test draw over it and hands the result to the reference
 * comparison.
 */
#include "internal/ui2/testing/golden.h"

#include <gtest/gtest.h>

#include "internal/ui2/canvas.h"
#include "internal/ui2/testing/reference_picture.h"
#include "veskel/image.h"

namespace ui2 {

void DrawStandInScene(Canvas& canvas) {
  canvas.DrawRect(0, 0, 960, 540, {0x2800, 0x4400, 0x7000, 0xFFFF});
  // Later rectangles cover earlier ones: this band starts at y 300, and the next one, from y 220
  // to 340, overlaps its top 40 rows.
  canvas.DrawRect(0, 300, 960, 240, {0x3000, 0x6000, 0x3000, 0xFFFF});
  canvas.DrawRect(120, 220, 260, 120, {0x2000, 0x5000, 0x2800, 0xFFFF});
  canvas.DrawRect(600, 250, 300, 90, {0x2400, 0x5400, 0x2C00, 0xFFFF});
  canvas.DrawRect(420, 300, 60, 240, {0x9000, 0x7800, 0x5000, 0xFFFF});
  canvas.DrawRect(760, 60, 70, 70, {0xF000, 0xE000, 0x9000, 0xFFFF});
}

void ExpectMatchesReference(const veskel::Image& image, const std::string& name) {
  SCOPED_TRACE(name);
  ExpectReferencePicture(image, "testdata/" + name + ".png");
}

void ExpectDrawingMatchesReference(const std::string& name, const std::function<void(Canvas&)>& draw) {
  auto image = veskel::NewImage(960, 540);
  ImageCanvas canvas(*image);
  // The scene goes first so that translucent parts of the drawing blend with known colours.
  DrawStandInScene(canvas);
  draw(canvas);
  ExpectMatchesReference(*image, name);
}

}  // namespace ui2
