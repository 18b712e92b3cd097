// Test support: pictures the widgets drew for real, compared with reference
// pictures in testdata/ (made once and checked by eye). With
// PLAYER_WRITE_REFERENCES=1 the reference is written instead.
#pragma once

#include <functional>
#include <string>

namespace veskel {
class Image;
}

namespace ui2 {

class Canvas;

// A stand-in for the scene under the widgets, 960 x 540: a sky, hills and a
// path.
void DrawStandInScene(Canvas& canvas);

// Expects the image (read back now) to match testdata/<name>.png, each
// channel within 2.
void ExpectMatchesReference(const veskel::Image& image, const std::string& name);
// Draws a frame of `draw` over the stand-in scene on a 960 x 540 image and
// compares it with testdata/<name>.png.
void ExpectDrawingMatchesReference(const std::string& name, const std::function<void(Canvas&)>& draw);

}  // namespace ui2
