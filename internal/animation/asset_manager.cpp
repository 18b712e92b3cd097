#include "internal/animation/asset_manager.h"

#include <cstring>

#include "base/fatal.h"
#include "internal/assets/assets.h"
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
  if (!size || size->SizeW <= 0 || size->SizeH <= 0) return {width, height, 1, 1, tessivo::kRepeatTypePingPong};
  return {size->SizeW, size->SizeH, width / size->SizeW, height / size->SizeH, size->RepeatType};
}

}  // namespace

AssetManager::AssetManager(assets::Store& store) : store_(store) {}

AssetManager::~AssetManager() = default;

std::shared_ptr<const tessivo::AnimationData> AssetManager::GetAnimation(std::string_view id) {
  const std::string path = DocumentPath(id);
  const assets::FileBytes& bytes = store_.GetResource(path);
  auto kept = documents_.find(id);
  if (kept != documents_.end() && kept->second.bytes == bytes) return kept->second.data;
  base::Result<tessivo::AnimationData> read =
      tessivo::ReadAnimation(bytes.Chars());
  if (!read) base::Fatalf("error=%s len=%d", read.error().Message(), static_cast<int64_t>(bytes.Size()));
  auto data = std::make_shared<const tessivo::AnimationData>(std::move(*read));
  if (kept == documents_.end()) kept = documents_.emplace(std::string(id), Document{}).first;
  kept->second = Document{bytes, data};
  return data;
}

AssetManager::ImageLookup& AssetManager::Lookup(std::string_view id) {
  if (last_ != nullptr && SameID(id, lastID_)) return *last_;
  auto kept = images_.find(id);
  if (kept == images_.end()) kept = images_.emplace(std::string(id), ImageLookup{}).first;
  ImageLookup& lookup = kept->second;
  if (!lookup.image) lookup.image = store_.GetLocalizedImage(ImagePath(id));
  lastID_.assign(id);
  last_ = &lookup;
  return lookup;
}

tessivo::ImageInfo AssetManager::GetImageInfo(std::string_view id) {
  if (id.empty()) return {};
  if (keeping_ == 0) {
    const std::string path = ImagePath(id);
    const std::shared_ptr<veskel::Image> image = store_.GetLocalizedImage(path);
    return CellLayout(*image, store_.GetLocalizedSizeAndRepeatInfo(path));
  }
  ImageLookup& lookup = Lookup(id);
  if (!lookup.hasInfo) {
    lookup.info = CellLayout(*lookup.image, store_.GetLocalizedSizeAndRepeatInfo(ImagePath(id)));
    lookup.hasInfo = true;
  }
  return lookup.info;
}

veskel::Image* AssetManager::GetImage(std::string_view id) {
  // The store keeps every image it decoded, so the pointer outlives the draw.
  if (keeping_ == 0) return store_.GetLocalizedImage(ImagePath(id)).get();
  return Lookup(id).image.get();
}

bool AssetManager::AnimationExists(std::string_view id) const { return store_.Exists(DocumentPath(id)); }

AssetManager::KeptImageLookups::KeptImageLookups(AssetManager& assets) : assets_(assets) { ++assets_.keeping_; }

AssetManager::KeptImageLookups::~KeptImageLookups() {
  if (--assets_.keeping_ > 0) return;
  assets_.last_ = nullptr;
  assets_.images_.clear();
}

}  // namespace animation
