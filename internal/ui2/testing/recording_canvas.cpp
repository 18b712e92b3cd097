/*
 * Turns every canvas call into a Draw entry appended to a log, so tests can inspect the calls
 * without any pixels. The log is held by shared pointer: NewCanvas keeps a share of each child's
 * log, so a test can still read it after the widget has dropped the child. DrawCanvas links an
 * entry to the log of the canvas drawn.
 */
#include "internal/ui2/testing/recording_canvas.h"

#include "base/fatal.h"

namespace ui2 {

std::array<double, 6> Elements(const veskel::GeoM& g) {
  return {g.Element(0, 0), g.Element(0, 1), g.Element(0, 2), g.Element(1, 0), g.Element(1, 1), g.Element(1, 2)};
}

RecordingCanvas::RecordingCanvas(int64_t width, int64_t height) : log_(std::make_shared<CanvasLog>()) {
  log_->Width = width;
  log_->Height = height;
}

// Only visible through another share of the log, such as the one in the maker's made_ list.
RecordingCanvas::~RecordingCanvas() { log_->Disposed = true; }

std::vector<Draw> RecordingCanvas::Of(Draw::Kind kind) const {
  std::vector<Draw> out;
  for (const Draw& d : log_->Draws) {
    if (d.What == kind) out.push_back(d);
  }
  return out;
}

const Draw* RecordingCanvas::FindText(std::string_view text) const {
  for (const Draw& d : log_->Draws) {
    // The text must match in full. The returned pointer goes into the log's vector, so a further
    // draw or Forget can leave it dangling.
    if (d.What == Draw::KindText && d.Text == text) return &d;
  }
  return nullptr;
}

void RecordingCanvas::DrawImage(const veskel::Image& src, const veskel::DrawImageOptions& op) {
  Draw d;
  d.What = Draw::KindImage;
  // Only the address is recorded, for comparing identity; the entry does not keep the image alive.
  d.Source = &src;
  d.GeoM = op.GeoM;
  d.ColorM = op.ColorM;
  d.Filter = op.Filter;
  log_->Draws.push_back(std::move(d));
}

void RecordingCanvas::DrawImageCells(const veskel::Image& src, std::span<const veskel::CellDraw> draws) {
  for (const veskel::CellDraw& cell : draws) {
    DrawImage(src, cell.Options);
    // DrawImage has just appended exactly one entry, so back() is this cell's. Three cells
    // therefore give three KindImage draws, in order.
    log_->Draws.back().Cell = cell.Cell;
  }
}

void RecordingCanvas::DrawText(std::string_view text, int64_t x, int64_t y, const font::DrawTextOptions& op) {
  Draw d;
  d.What = Draw::KindText;
  d.Text = text;
  d.TextOptions = op;
  d.X = x;
  d.Y = y;
  log_->Draws.push_back(std::move(d));
}

void RecordingCanvas::DrawRect(int64_t x, int64_t y, int64_t width, int64_t height, veskel::RGBA64 colour) {
  Draw d;
  d.What = Draw::KindRect;
  d.X = x;
  d.Y = y;
  d.Width = width;
  d.Height = height;
  d.Colour = colour;
  log_->Draws.push_back(std::move(d));
}

void RecordingCanvas::Clear() {
  Draw d;
  d.What = Draw::KindClear;
  log_->Draws.push_back(std::move(d));
}

std::unique_ptr<Canvas> RecordingCanvas::NewCanvas(int64_t width, int64_t height) {
  auto canvas = std::make_unique<RecordingCanvas>(width, height);
  made_.push_back(canvas->log_);
  return canvas;
}

void RecordingCanvas::DrawCanvas(const Canvas& src, const veskel::DrawImageOptions& op) {
  // The cast gives null for any other kind of canvas, so it is checked before the log is read.
  const auto* recording = dynamic_cast<const RecordingCanvas*>(&src);
  if (!recording) base::Fatal("ui2: RecordingCanvas.DrawCanvas: the source is no recording canvas");
  Draw d;
  d.What = Draw::KindCanvas;
  // A plain pointer: it stays valid while the source canvas or its maker still holds the log.
  d.SourceCanvas = recording->log_.get();
  d.GeoM = op.GeoM;
  d.ColorM = op.ColorM;
  log_->Draws.push_back(std::move(d));
}

}  // namespace ui2
