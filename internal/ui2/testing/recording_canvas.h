// Test support: a canvas that records what the widgets draw instead of
// drawing it, and what the widgets' offscreen canvases recorded.
//
//   ui2::RecordingCanvas canvas(960, 540);
//   overlay->Draw(canvas);
//   for (const ui2::Draw& d : canvas.Draws()) ...
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/ui2/canvas.h"

namespace ui2 {

struct CanvasLog;

// One recorded draw.
struct Draw {
  enum Kind { KindImage, KindText, KindRect, KindCanvas, KindClear };
  Kind What = KindImage;
  // KindImage: the source and, for a part of it, the part.
  const veskel::Image* Source = nullptr;
  std::optional<veskel::Rectangle> Cell;
  // KindCanvas: the log of the canvas drawn.
  const CanvasLog* SourceCanvas = nullptr;
  // KindImage, KindCanvas.
  veskel::GeoM GeoM;
  veskel::ColorM ColorM;
  veskel::Filter Filter = veskel::FilterNearest;
  // KindText.
  std::string Text;
  font::DrawTextOptions TextOptions;
  // KindText: the anchor; KindRect: the corner.
  int64_t X = 0;
  int64_t Y = 0;
  // KindRect.
  int64_t Width = 0;
  int64_t Height = 0;
  veskel::RGBA64 Colour;
};

// The four components of a colour, for comparing and printing.
inline std::array<int, 4> Channels(veskel::RGBA64 c) { return {c.r, c.g, c.b, c.a}; }
// A transform's six elements: a, b, tx, c, d, ty.
std::array<double, 6> Elements(const veskel::GeoM& g);

struct CanvasLog {
  int64_t Width = 0;
  int64_t Height = 0;
  std::vector<Draw> Draws;
  // The canvas is gone (an owner dropped its offscreen).
  bool Disposed = false;
};

class RecordingCanvas final : public Canvas {
 public:
  RecordingCanvas(int64_t width, int64_t height);
  ~RecordingCanvas() override;

  const std::vector<Draw>& Draws() const { return log_->Draws; }
  const CanvasLog& Log() const { return *log_; }
  // The draws of one kind, in order.
  std::vector<Draw> Of(Draw::Kind kind) const;
  // The first draw of the text; none when it was not drawn.
  const Draw* FindText(std::string_view text) const;
  void Forget() { log_->Draws.clear(); }
  // The canvases NewCanvas made, in order; their logs outlive them.
  const std::vector<std::shared_ptr<CanvasLog>>& Made() const { return made_; }

  std::pair<int64_t, int64_t> Size() const override { return {log_->Width, log_->Height}; }
  void DrawImage(const veskel::Image& src, const veskel::DrawImageOptions& op) override;
  void DrawImageCells(const veskel::Image& src, std::span<const veskel::CellDraw> draws) override;
  void DrawText(std::string_view text, int64_t x, int64_t y, const font::DrawTextOptions& op) override;
  void DrawRect(int64_t x, int64_t y, int64_t width, int64_t height, veskel::RGBA64 colour) override;
  void Clear() override;
  std::unique_ptr<Canvas> NewCanvas(int64_t width, int64_t height) override;
  void DrawCanvas(const Canvas& src, const veskel::DrawImageOptions& op) override;

 private:
  std::shared_ptr<CanvasLog> log_;
  std::vector<std::shared_ptr<CanvasLog>> made_;
};

}  // namespace ui2
