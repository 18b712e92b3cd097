#include "tessivo/screen.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <tuple>

namespace tessivo {

namespace {

// Sets `op`, in the state of new options, to the sprite's options.
[[gnu::always_inline]] inline void SetSpriteDrawOptions(const Sprite& sprite, double offsetX, double offsetY,
                                                        veskel::DrawImageOptions& op) {
  const Node& n = *sprite.node;
  // The node's row-vector matrix becomes the engine's column form.
  const std::array<double, 6> m = n.WorldTransformColumns();  // m00, m01, m10, m11, m20, m21
  op.GeoM.SetElements(m[0], m[2], m[1], m[3], m[4] + offsetX, m[5] + offsetY);

  // Only the node's own scale and rotation choose the filter; a NaN is
  // neither 1 nor 0 and so draws linear.
  const bool untransformed = n.scale.x == 1 && n.scale.y == 1 && n.rotation == 0;
  op.Filter = untransformed ? veskel::FilterNearest : veskel::FilterLinear;

  // The colour shift, then the opacity. Without a positive shift and with
  // a normal or "add" blend that is one scale of the colours and the alpha:
  // the engine's matrix of a scale by (s, 1) followed by one by (1, 1, 1, a)
  // is that of the one scale by (s, a), so one matrix is made instead of two.
  const auto& c = n.absColor();
  const double a = n.absAlpha();
  const std::string_view blend = n.blendType;
  const bool mul = blend == "mul";
  if (c[0] == 0 && c[1] == 0 && c[2] == 0 && !mul) {
    // No shift at all, as most nodes have: the scale is (1, 1, 1, a).
    op.ColorM.Scale(1, 1, 1, a);
  } else {
    const double s0 = c[0] < 0 ? 1 + c[0] : 1, s1 = c[1] < 0 ? 1 + c[1] : 1, s2 = c[2] < 0 ? 1 + c[2] : 1;
    const double t0 = c[0] > 0 ? c[0] : 0, t1 = c[1] > 0 ? c[1] : 0, t2 = c[2] > 0 ? c[2] : 0;
    const bool shift = t0 != 0 || t1 != 0 || t2 != 0;
    if (!shift && !mul) {
      op.ColorM.Scale(s0, s1, s2, a);
    } else {
      op.ColorM.Scale(s0, s1, s2, 1);
      // A translation by zero leaves the engine's matrix as it is.
      if (shift) op.ColorM.Translate(t0, t1, t2, 0);
      if (mul) {
        op.ColorM.Translate(1 - a, 1 - a, 1 - a, 0);
      } else {
        op.ColorM.Scale(1, 1, 1, a);
      }
    }
  }

  if (mul) {
    op.CompositeMode = veskel::CompositeModeMultiply;
  } else if (blend == "add") {
    op.CompositeMode = veskel::CompositeModeLighter;
  }
}

}  // namespace

veskel::DrawImageOptions SpriteDrawOptions(const Sprite& sprite, double offsetX, double offsetY) {
  veskel::DrawImageOptions op;
  SetSpriteDrawOptions(sprite, offsetX, offsetY, op);
  return op;
}

namespace {

bool Drawn(const Sprite& sprite) {
  return sprite.node != nullptr && sprite.node->absAlpha() != 0 && !sprite.srcPath.empty();
}

// The sprite's cell with its corners in order (wrapping sums: cells come
// from game files); the engine cuts it at the image's bounds.
[[gnu::always_inline]] inline veskel::Rectangle CellRect(const Rect& r) {
  auto add = [](int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
  };
  const int64_t x1 = add(r.x, r.w), y1 = add(r.y, r.h);
  return {std::min(r.x, x1), std::min(r.y, y1), std::max(r.x, x1), std::max(r.y, y1)};
}

}  // namespace

void Screen::DrawTessivoSprite(veskel::Image& dst, VeskelAssetInterface& images, const Sprite& sprite, double offsetX,
                               double offsetY) {
  if (!Drawn(sprite)) return;
  Draw(dst, images.GetImage(sprite.srcPath), sprite, offsetX, offsetY);
}

void Screen::DrawTessivoSprites(veskel::Image& dst, VeskelAssetInterface& images, std::span<const Sprite> sprites,
                                double offsetX, double offsetY) {
  // The host's image of the id last asked for, by the id's place: sprites
  // of one animation name their ids in one document.
  std::string_view asked;
  veskel::Image* source = nullptr;
  // The nodes of the sprites a little ahead are fetched into the cache
  // meanwhile: a sorted list visits nodes of many animations out of order.
  constexpr size_t kAhead = 8;
  // The engine's image lock is taken once for a run of draws, not once a
  // draw; the host is asked for images outside it.
  std::optional<veskel::DrawBatch> batch;
  // The draws of one source go to the engine a few dozen at a time, which
  // checks and looks up what they share once for them.
  constexpr size_t kRun = 64;
  auto drawRun = [&] {
    if (!run_.empty()) dst.DrawImageCells(*source, run_);
    run_.clear();
  };
  for (size_t i = 0; i < sprites.size(); ++i) {
    if (i + kAhead < sprites.size() && sprites[i + kAhead].node != nullptr) {
      sprites[i + kAhead].node->PrefetchForDrawing();
    }
    const Sprite& sprite = sprites[i];
    if (!Drawn(sprite)) continue;
    if (sprite.srcPath.data() != asked.data() || sprite.srcPath.size() != asked.size()) {
      drawRun();
      batch.reset();
      asked = sprite.srcPath;
      source = images.GetImage(asked);
    }
    // A disposed image draws nothing (its cells would not draw either).
    if (source == nullptr || source->IsDisposed()) continue;
    if (!batch) batch.emplace();
    // Made in its place in the run: the options are large.
    veskel::CellDraw& draw = run_.emplace_back();
    draw.Cell = CellRect(sprite.srcRect);
    SetSpriteDrawOptions(sprite, offsetX, offsetY, draw.Options);
    if (run_.size() == kRun) drawRun();
  }
  drawRun();
}

void Screen::Draw(veskel::Image& dst, veskel::Image* source, const Sprite& sprite, double offsetX, double offsetY) {
  if (source == nullptr) return;
  // A disposed image cuts no cell (and a kept one of it would not draw).
  if (source->IsDisposed()) return;
  veskel::Image* sub = CellOf(*source, CellRect(sprite.srcRect));
  if (sub == nullptr) return;
  const veskel::DrawImageOptions op = SpriteDrawOptions(sprite, offsetX, offsetY);
  dst.DrawImage(*sub, &op);
}

inline veskel::Image* Screen::CellOf(veskel::Image& source, const veskel::Rectangle& rect) {
  if (++draws_ % SweepDraws == 0) Sweep();
  // The four corners' values hashed one after another, spelled out so the
  // values stay in registers.
  constexpr uint64_t kPrime = 0x100000001b3;
  uint64_t h = reinterpret_cast<uintptr_t>(&source) >> 4;
  h = (h ^ static_cast<uint64_t>(rect.MinX)) * kPrime;
  h = (h ^ static_cast<uint64_t>(rect.MinY)) * kPrime;
  h = (h ^ static_cast<uint64_t>(rect.MaxX)) * kPrime;
  h = (h ^ static_cast<uint64_t>(rect.MaxY)) * kPrime;
  Cell& c = cells_[(h ^ (h >> 29)) % cells_.size()];
  // The same object: the same address while the image the cell was cut
  // from still lives (two live images have different addresses; a new one
  // at the address of one that went finds the cell's owner expired).
  const bool same = c.sub != nullptr && c.image == &source && !c.owner.expired() && c.rect == rect;
  if (!same) {
    std::shared_ptr<veskel::Image> sub = source.SubImage(rect);
    if (sub == nullptr) return nullptr;
    c = Cell{&source, source.weak_from_this(), rect, std::move(sub)};
  }
  return c.sub.get();
}

void Screen::Sweep() {
  // A cell holds the image it was cut from (a sub-image holds its root),
  // so an image the host has let go is held by its kept cells alone: the
  // drawer lets it go too. Live images at one address are one image.
  std::array<int64_t, std::tuple_size_v<decltype(cells_)>> kept{};
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].sub == nullptr) continue;
    for (const Cell& other : cells_) kept[i] += other.sub != nullptr && other.image == cells_[i].image;
  }
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].sub != nullptr && cells_[i].owner.use_count() <= kept[i]) cells_[i] = Cell{};
  }
}

}  // namespace tessivo
