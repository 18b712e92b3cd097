// Image file names: the size suffix "<name>_<width>_<height>[_loop][@<attr>]"
// before the extension, which gives an image its frame size, its repeat
// type and a variant attribute, and the names of tile-set metadata files.
// The names are matched by hand, in time linear in their length.
//
//   assets::AnalyzeImageFileName("images/characters/hero_32_48_loop.png")
//     -> {"images/characters/hero", 32, 48, true, ""}
//   assets::NormalizeImageName("rain_64_64@ja") -> "rain"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace assets {

struct ImageFileName {
  std::string Name;  // with its folders
  int64_t Width = 0;
  int64_t Height = 0;
  bool Loop = false;
  std::string Attribute;  // without the "@"
  bool operator==(const ImageFileName&) const = default;
};

// The parts of a name with a size suffix and an extension; none without.
std::optional<ImageFileName> ParseSizeSuffixWithExt(std::string_view path);
// The same for a name without an extension.
std::optional<ImageFileName> ParseSizeSuffix(std::string_view name);

// The parts of the path; the path itself with 0 x 0, no loop and no
// attribute when it has no size suffix.
ImageFileName AnalyzeImageFileName(std::string_view path);
// The name without its size suffix and attribute, or unchanged.
std::string NormalizeImageName(std::string_view name);

// The image name of a metadata path "images/<name>_metadata.json"; none
// for any other path.
std::optional<std::string> MetadataImageName(std::string_view path);

// The folder with any trailing "/" removed, "/" and the key; the key alone
// when nothing of the folder is left.
std::string JoinPath(std::string_view folder, std::string_view key);

}  // namespace assets
