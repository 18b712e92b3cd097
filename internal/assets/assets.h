// The asset store: the game's asset archive by path, the frame size and
// repeat type that image file names carry, image lookup by name in an
// alternative image folder or in "images", the variant of an image that
// fits the censored build, the keyboard or gamepad in use and the
// interface language, each image decoded once and kept (an image that
// fails to decode too: its error is logged once and kept), and the
// tile-set metadata.
//
// One process-wide store (CurrentState().Assets) is filled at the loading hand-off and
// read on the frame-loop thread only; it has no lock. GetLocalizedImage,
// whose keys come from saved games and the game's data, fails with the
// message that names the asset; the lookups of the player's own images
// (GetImage, GetIconImage, GetResource) stop the program instead;
// ImageExists, Exists and GetLocalizedSizeAndRepeatInfo report absence.
//
//   auto& store = assets::CurrentState().Assets;
//   if (auto err = store.Set(std::move(loaded.Assets), std::move(loaded.AssetsMetadata)); !err) ...
//   base::Result<std::shared_ptr<veskel::Image>> title = store.GetLocalizedImage("titles/title");
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/data/project.h"
#include "internal/input/input.h"
#include "internal/load/load.h"

namespace veskel {
class Image;
}

namespace assets {

// The archive's image folder, which every image lookup searches (last).
inline constexpr std::string_view ImagesFolder = "images";

enum RepeatType : int {
  RepeatTypePingPong = 0,
  RepeatTypeLoop = 1,
};

struct SizeAndRepeatInfo {
  int64_t SizeW = 0;
  int64_t SizeH = 0;
  assets::RepeatType RepeatType = RepeatTypePingPong;
  bool operator==(const SizeAndRepeatInfo&) const = default;
};

// The archive and the metadata as the loader hands them over: the files
// view the archive read from disk.
using Bytes = load::Bytes;
using FileBytes = load::FileBytes;
using Archive = decltype(load::LoadedData::Assets);
using MetadataByPath = decltype(load::LoadedData::AssetsMetadata);

class Store {
 public:
  // Lookups that depend on the device read `input` (default: the
  // process-wide input state).
  explicit Store(input::State* input = nullptr) : input_(input) {}

  // Replaces the archive and the metadata and empties the image cache; the
  // alternative folder and the censored flag stay. Fails with "assets:
  // invalid image metadata: <path>" for a metadata path outside
  // "images/<name>_metadata.json", leaving the store as it was.
  base::Result<> Set(Archive assets, const MetadataByPath& metadata);

  // The bytes of an archive path; a missing one stops the program.
  const FileBytes& GetResource(std::string_view path) const;
  bool Exists(std::string_view path) const;

  // An image by its path below the image folder, with its extension.
  std::shared_ptr<veskel::Image> GetImage(std::string_view path);
  std::shared_ptr<veskel::Image> GetIconImage(std::string_view name);
  // The best variant of an image key without extension. Fails with
  // "assets: GetLocalizedImage() image not found: <key>" when no folder has
  // one, or with the decode error of a file that is no PNG image: the key
  // often comes from a saved game or the game's data, so neither stops the
  // program.
  base::Result<std::shared_ptr<veskel::Image>> GetLocalizedImage(std::string_view key);
  // The archive path GetLocalizedImage would decode; none when neither
  // folder has a variant.
  std::optional<std::string> LocalizedImagePath(std::string_view key) const;
  std::optional<SizeAndRepeatInfo> GetLocalizedSizeAndRepeatInfo(std::string_view key) const;
  bool ImageExists(std::string_view key) const;
  // The metadata of an image name; a missing one stops the program.
  const data::AssetMetadata& GetMetadata(std::string_view imageName) const;
  // The same, null when the store has none for the name.
  const data::AssetMetadata* FindMetadata(std::string_view imageName) const;

  const std::string& AltImageDir() const { return altImageDir_; }
  void SetAltImageDir(std::string dir) { altImageDir_ = std::move(dir); }
  void SetCensored(bool censored) { censored_ = censored; }

  // The short keys of the size-suffixed files, for the developer panels.
  const std::map<std::string, std::string, std::less<>>& Aliases() const { return aliases_; }

 private:
  // The image of an archive path, from the cache or decoded; none when the
  // archive does not have it, an error when it is no PNG image (logged
  // when first met, and kept: a damaged image is not decoded again at each
  // lookup, as a sheet drawn every frame would have it).
  base::Result<std::shared_ptr<veskel::Image>> LoadImage(const std::string& path);
  std::optional<std::string> VariantPath(std::string_view folder, std::string_view key) const;
  // Variant attributes in the order they are tried.
  std::vector<std::string> VariantAttributes() const;
  std::optional<SizeAndRepeatInfo> SizeInfoIn(std::string_view folder, std::string_view key) const;
  bool ExistsIn(std::string_view folder, std::string_view key) const;
  // The folders a lookup searches: the alternative one when set, then "images".
  std::vector<std::string> Folders() const;
  input::State& Input() const;

  input::State* input_;
  Archive assets_;
  std::map<std::string, std::string, std::less<>> aliases_;
  std::map<std::string, SizeAndRepeatInfo, std::less<>> sizeInfo_;
  std::map<std::string, data::AssetMetadata, std::less<>> imageMetadata_;
  std::map<std::string, std::shared_ptr<veskel::Image>, std::less<>> images_;
  std::map<std::string, base::Error, std::less<>> failedImages_;
  std::string altImageDir_;
  bool censored_ = false;
};

// The package's process-wide state: the store. The package reaches it
// through CurrentState() only; a test makes a fresh one (CreateState,
// SetCurrentState, DestroyState; see base/current.h).
struct State {
  Store Assets;
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

}  // namespace assets
