/*
 * Supports tests that run the whole game loop in a child process. Check collects failures while
 * the run goes on and does not stop it; Finish, called last, prints them and turns them into the
 * exit status. In between, ScriptGame counts updates and draws, records the outside size and hands
 * each count to the test's callbacks. CaptureScreen stands apart: it reads the X screen through
 * xwd and converts it to 0xRRGGBB pixels.
 */
#include "veskel/internal/ui/run_testing.h"

#include <cstdio>
#include <cstdlib>

#include "veskel/internal/platform/window.h"
#include "veskel/internal/ui/ui.h"
#include "veskel/window.h"

namespace veskel {
namespace {

// No lock guards this list, so two threads must not report failures at the same time.
std::vector<std::string> failures;

[[maybe_unused]] uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | uint32_t{b[at + 3]};
}

// The 8-bit value of the bits of `mask` in `pixel`.
[[maybe_unused]] uint32_t channel(uint32_t pixel, uint32_t mask) {
  // A zero mask has no set bit, so the loop below would never find one.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  // Mask 0xf800 gives shift 11 and max 31, so a field of 31 becomes 255 and one of 16 becomes 131.
  const uint32_t max = mask >> shift;
  return ((pixel & mask) >> shift) * 255 / max;
}

}  // namespace

void Check(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

void Finish() {
  for (const std::string& f : failures) std::fprintf(stderr, "FAILED: %s\n", f.c_str());
  std::fflush(stderr);
  std::exit(failures.empty() ? 0 : 1);
}

base::Result<> ScriptGame::Update() {
  // Counted before the callback, so the first tick is 1 and an update that fails still counts.
  const int64_t tick = ++updates;
  return onUpdate ? onUpdate(tick) : base::Result<>();
}

void ScriptGame::Draw(Image& screen) {
  auto [w, h] = screen.Size();
  screen.SubImage({0, 0, w / 2, h})->Fill({0xffff, 0, 0, 0xffff});
  screen.SubImage({w / 2, 0, w, h})->Fill({0, 0, 0xffff, 0xffff});
  // Drawn last because it overlaps the left half; at 960x540 its side is 108.
  screen.SubImage({0, 0, h / 5, h / 5})->Fill({0xffff, 0xffff, 0xffff, 0xffff});
  const int64_t frame = ++draws;
  if (onDraw) onDraw(frame);
}

std::pair<int64_t, int64_t> ScriptGame::Layout(int64_t ow, int64_t oh) {
  layout = {ow, oh};
  return {w_, h_};
}

void PlayerWindow() {
  SetWindowResizingMode(WindowResizingModeOnlyFullscreenEnabled);
  SetWindowSizeLimits(480, 270, -1, -1);
  SetWindowSize(1280, 720);
}

void RequestClose() { ui::CurrentState().UI.Window()->SetShouldClose(true); }

// The XWD file: a header of big-endian 32-bit fields, the window name, the
// colour map (12 bytes an entry), then the pixels row by row.
std::optional<Capture> CaptureScreen() {
#ifdef _WIN32
  std::fprintf(stderr, "capture: no X screen on Windows\n");
  return std::nullopt;
#else
  // xwd walks every window of the screen; one that another test process
  // destroys meanwhile fails the walk, so a failed capture is taken again.
  std::vector<uint8_t> b;
  // The last header field read below ends at byte 80, so 100 bytes cover them all.
  for (int attempt = 0; attempt < 5 && b.size() < 100; ++attempt) {
    b.clear();
    FILE* p = popen("xwd -root -silent", "r");
    if (p == nullptr) {
      std::fprintf(stderr, "capture: cannot run xwd\n");
      return std::nullopt;
    }
    uint8_t buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) b.insert(b.end(), buf, buf + n);
    // Output of a failed xwd may be cut short; emptying it makes the loop try again.
    if (pclose(p) != 0) b.clear();
  }
  if (b.size() < 100) {
    std::fprintf(stderr, "capture: xwd failed\n");
    return std::nullopt;
  }
  const uint32_t headerSize = be32(b, 0);
  const uint32_t byteOrder = be32(b, 7 * 4);
    const uint32_t bytesPerPixel = be32(b, 11 * 4) / 8;
  const uint32_t bytesPerLine = be32(b, 12 * 4);
  const uint32_t redMask = be32(b, 14 * 4);
  const uint32_t greenMask = be32(b, 15 * 4);
  const uint32_t blueMask = be32(b, 16 * 4);
  const uint32_t colours = be32(b, 19 * 4);
  Capture c{static_cast<int>(be32(b, 4 * 4)), static_cast<int>(be32(b, 5 * 4)), {}};
  const size_t start = headerSize + size_t{colours} * 12;
  // Rows may be padded, hence less-than; the size test keeps every pixel read below inside b.
  if ((bytesPerPixel != 3 && bytesPerPixel != 4) || bytesPerLine < static_cast<uint32_t>(c.Width) * bytesPerPixel ||
      b.size() < start + size_t{bytesPerLine} * static_cast<size_t>(c.Height)) {
    std::fprintf(stderr, "capture: unexpected XWD layout\n");
    return std::nullopt;
  }
  c.Pixels.reserve(static_cast<size_t>(c.Width) * static_cast<size_t>(c.Height));
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const size_t at = start + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * bytesPerPixel;
      uint32_t v = 0;
      for (uint32_t i = 0; i < bytesPerPixel; ++i) {
        const uint32_t byte = b[at + i];
        // With byte order 0, bytes 33 22 11 00 give 0x00112233; otherwise the first byte is the
        // highest.
        v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytesPerPixel - 1 - i));
      }
      c.Pixels.push_back(channel(v, redMask) << 16 | channel(v, greenMask) << 8 | channel(v, blueMask));
    }
  }
  return c;
#endif
}

}  // namespace veskel
