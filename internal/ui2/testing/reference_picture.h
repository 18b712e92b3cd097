// Test support: a drawing compared with its reference picture, a PNG file
// made once and checked by eye. With PLAYER_WRITE_REFERENCES set in the
// environment the picture is written instead.
//
//   ui2::ExpectReferencePicture(*image, "testdata/title_progress_en.png");
#pragma once

#include <string>

namespace veskel {
class Image;
}

namespace ui2 {

// The largest difference of a channel that still counts as the same.
inline constexpr int ReferenceTolerance = 2;

// Reads the image back and expects every channel of every pixel within the
// tolerance of the picture at path, naming the first pixel that is not.
void ExpectReferencePicture(const veskel::Image& image, const std::string& path);

}  // namespace ui2
