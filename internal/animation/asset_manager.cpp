/*
 * Answers the animation library's requests for documents and images from the game's asset store. A
 * document goes from stored bytes through the parser into documents_, and is handed out again as
 * long as the store returns equal bytes. Images take one of two ways, chosen by the count
 * keeping_: at zero the store is asked anew, otherwise the answer comes through Lookup, which
 * fills images_. The last KeptImageLookups to end empties that map.
 */
#include "internal/animation/asset_manager.h"

#include <cstring>

#include "internal/assets/assets.h"
#include "internal/gamelog/gamelog.h"
#include "tessivo/document.h"
#include "veskel/image.h"

namespace animation {

namespace {

std::string DocumentPath(std::string_view id) { return "animations/" + std::string(id) + ".json"; }
std::string ImagePath(std::string_view id) { return "animations/" + std::string(id); }

// Ids are short: compared in place, without a call.
bool SameID(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

tessivo::ImageInfo CellLayout(const veskel::Image& image, const std::optional<assets::SizeAndRepeatInfo>& size) {
  const auto [width, height] = image.Size();
  // Also keeps a zero cell size away from the divisions below. An image 96 wide with cells 32 wide
  // has 3 of them across.
  if (!size || size->SizeW <= 0 || size->SizeH <= 0) return {width, height, 1, 1, tessivo::kRepeatTypePingPong};
  return {size->SizeW, size->SizeH, width / size->SizeW, height / size->SizeH, size->RepeatType};
}

}  // namespace

AssetManager::AssetManager(assets::Store& store) : store_(store) {}

AssetManager::~AssetManager() = default;

std::shared_ptr<const tessivo::AnimationData> AssetManager::GetAnimation(std::string_view id) {
  const std::string path = DocumentPath(id);
  // The id may come from a saved game or another document: one the game
  // does not have, or cannot read, is no animation.
  if (!store_.Exists(path)) return nullptr;
  const assets::FileBytes& bytes = store_.GetResource(path);
  auto kept = documents_.find(id);
  if (kept != documents_.end() && kept->second.bytes == bytes) return kept->second.data;
  base::Result<tessivo::AnimationData> read = tessivo::ReadAnimation(bytes.Chars());
  if (!read) {
    // A failure isn't remembered, so the document is parsed and logged again at the next request.
    gamelog::Printf("animation: %s: error=%s len=%d", path, read.error().Message(), static_cast<int64_t>(bytes.Size()));
    return nullptr;
  }
  auto data = std::make_shared<const tessivo::AnimationData>(std::move(*read));
  if (kept == documents_.end()) kept = documents_.emplace(std::string(id), Document{}).first;
  // Replaced only after a successful parse. Whoever still holds the old data keeps it alive
  // through its shared pointer.
  kept->second = Document{bytes, data};
  return data;
}

AssetManager::ImageLookup& AssetManager::Lookup(std::string_view id) {
  if (last_ != nullptr && SameID(id, lastID_)) return *last_;
  auto kept = images_.find(id);
  if (kept == images_.end()) kept = images_.emplace(std::string(id), ImageLookup{}).first;
  ImageLookup& lookup = kept->second;
  if (!lookup.image) lookup.image = FindImage(id);
  lastID_.assign(id);
  // The pointer survives later insertions, as an unordered_map doesn't move its elements when it
  // grows.
  last_ = &lookup;
  return lookup;
}

std::shared_ptr<veskel::Image> AssetManager::FindImage(std::string_view id) {
  base::Result<std::shared_ptr<veskel::Image>> image = store_.GetLocalizedImage(ImagePath(id));
  return image ? *std::move(image) : nullptr;
}

tessivo::ImageInfo AssetManager::GetImageInfo(std::string_view id) {
  if (id.empty()) return {};
  if (keeping_ == 0) {
    const std::shared_ptr<veskel::Image> image = FindImage(id);
    if (image == nullptr) return {};
    return CellLayout(*image, store_.GetLocalizedSizeAndRepeatInfo(ImagePath(id)));
  }
  ImageLookup& lookup = Lookup(id);
  if (!lookup.hasInfo) {
    if (lookup.image) lookup.info = CellLayout(*lookup.image, store_.GetLocalizedSizeAndRepeatInfo(ImagePath(id)));
    // Set for a missing image too, so its zeros are kept like any other answer.
    lookup.hasInfo = true;
  }
  return lookup.info;
}

veskel::Image* AssetManager::GetImage(std::string_view id) {
  // The store keeps every image it decoded, so the pointer outlives the draw.
  if (keeping_ == 0) return FindImage(id).get();
  return Lookup(id).image.get();
}

bool AssetManager::AnimationExists(std::string_view id) const { return store_.Exists(DocumentPath(id)); }

AssetManager::KeptImageLookups::KeptImageLookups(AssetManager& assets) : assets_(assets) { ++assets_.keeping_; }

AssetManager::KeptImageLookups::~KeptImageLookups() {
  if (--assets_.keeping_ > 0) return;
  // Points into images_, so it has to be reset along with the map.
  assets_.last_ = nullptr;
  assets_.images_.clear();
}

}  // namespace animation
