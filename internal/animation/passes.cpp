// The drawing passes: each lays out the animations it selects with its range
// of layer priorities, sorts all their sprites together by priority and
// draws them.
#include <optional>

#include "internal/animation/animations.h"
#include "internal/animation/asset_manager.h"
#include "tessivo/animation.h"
#include "tessivo/screen.h"

namespace animation {

namespace {

// The whole range (the library's Infinity).
constexpr int64_t MaxLayerPriority = 2147483647;

}  // namespace

template <class Select>
void Animations::DrawPass(veskel::Image& dst, int64_t offsetX, int64_t offsetY, tessivo::SpriteSorter& sorter,
                          Select select) {
  if (tessivoScreen_ == nullptr) tessivoScreen_ = std::make_unique<tessivo::Screen>();
  drawnSinceUpdate_ = true;
  AssetManager::KeptImageLookups lookups(assets_);
  // Animations emitted during the pass are appended to the list; the pass
  // draws those it had at its start, by index since the list may move.
  const size_t count = animationList_.size();
  passSprites_.clear();
  // What the selection reads of the records a few ahead is fetched into
  // the cache meanwhile (the frame's other work has pushed them out). The
  // next record is selected before the current one is laid out (a layout
  // changes no record's place or priority), so that its animation is
  // fetched only when the pass lays it out: most passes select none.
  constexpr size_t RecordsAhead = 4;
  std::optional<LayerRange> range = count > 0 ? select(*animationList_[0]) : std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    if (i + RecordsAhead < count) {
      const Animation& ahead = *animationList_[i + RecordsAhead];
      __builtin_prefetch(&ahead.OriginType);
      __builtin_prefetch(&ahead.Priority);
      __builtin_prefetch(&ahead.Tessivo);
    }
    std::optional<LayerRange> next = i + 1 < count ? select(*animationList_[i + 1]) : std::nullopt;
    if (next) animationList_[i + 1]->Tessivo->PrefetchForUpdate();
    if (range) animationList_[i]->Tessivo->CreateSprites(true, range->min, range->max, &passSprites_);
    range = next;
  }
  // Finished oneshots hand over the events and emissions of their last
  // frames; they are not drawn.
  for (size_t i = 0; i < finishing_.size(); ++i) {
    if (std::optional<LayerRange> last = select(*finishing_[i])) {
      finishing_[i]->Tessivo->CreateSprites(true, last->min, last->max, nullptr);
    }
  }
  sorter.Sort(&passSprites_);
  tessivoScreen_->DrawTessivoSprites(dst, assets_, passSprites_, static_cast<double>(offsetX),
                                     static_cast<double>(offsetY));
}

void Animations::DrawAnimations(veskel::Image& dst, std::string_view priority, int64_t offsetX, int64_t offsetY) {
  auto sorter = prioritySorters_.find(priority);
  if (sorter == prioritySorters_.end()) sorter = prioritySorters_.try_emplace(std::string(priority)).first;
  DrawPass(dst, offsetX, offsetY, sorter->second, [&](const Animation& a) -> std::optional<LayerRange> {
    if (a.OriginType == "background" || a.OriginType == "foreground" || a.Priority != priority) return std::nullopt;
    return LayerRange{0, MaxLayerPriority};
  });
}

void Animations::DrawCharacterOriginAnimations(veskel::Image& dst, int64_t eventID, int64_t offsetX, int64_t offsetY) {
  DrawPass(dst, offsetX, offsetY, characterOriginSorter_, [&](const Animation& a) -> std::optional<LayerRange> {
    if (a.OriginType != "character" || a.Priority != "origin" || a.OriginID != eventID) return std::nullopt;
    return LayerRange{0, MaxLayerPriority};
  });
}

void Animations::DrawPictureOriginAnimations(veskel::Image& dst, int64_t pictureID, int64_t offsetX, int64_t offsetY) {
  DrawPass(dst, offsetX, offsetY, pictureOriginSorter_, [&](const Animation& a) -> std::optional<LayerRange> {
    if (a.OriginType != "picture" || a.Priority != "origin" || a.OriginID != pictureID) return std::nullopt;
    return LayerRange{0, MaxLayerPriority};
  });
}

void Animations::DrawGroundAnimations(veskel::Image& dst, std::string_view positionType, int64_t offsetX,
                                      int64_t offsetY) {
  const bool backgroundPass = positionType == "background";
  const bool foregroundPass = positionType == "foreground";
  tessivo::SpriteSorter& sorter = backgroundPass ? backgroundSorter_ : foregroundSorter_;
  DrawPass(dst, offsetX, offsetY, sorter, [&](const Animation& a) -> std::optional<LayerRange> {
    // A background animation's high layers lie above the map: they are
    // drawn with the foreground.
    if (a.OriginType == "background") {
      return backgroundPass ? LayerRange{0, TopLayerPriority - 1} : LayerRange{TopLayerPriority, MaxLayerPriority};
    }
    if (a.OriginType == "foreground" && foregroundPass) return LayerRange{0, MaxLayerPriority};
    return std::nullopt;
  });
}

}  // namespace animation
