/*
 * Scrolls prepared text up a black screen until all of it has left at the top. SetData turns the
 * project's record into sections once, and Show resets the position. After that Update advances
 * the scroll, and Draw lays the sections out afresh from it. The end takes both: Draw sets a flag
 * when the layout has passed the top, and the next Update hides the roll. A roll that is updated
 * but not drawn therefore never ends by itself.
 */
#include "internal/ui/credits.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "internal/data/project.h"
#include "internal/font/font.h"
#include "internal/input/input.h"
#include "internal/ui/frame_images.h"
#include "internal/ui/units.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/color.h"

namespace ui {
namespace {

// The space a header takes, and the gap after a section, in pixels.
constexpr int64_t HeaderSpace = 36;

// The width counts only from 30 lines up; 15 to 29 lines get two columns on a screen of any width.
// With 30 lines, 480 pixels give 480 / 224 = 2 columns and 1000 pixels give 4.
int64_t ColumnCount(size_t lines, int64_t width) {
  // 960 / 154 is already 6, so this branch yields six columns, the count from which Draw picks the
  // small scale and the 154-pixel pitch.
  if (lines >= 1000 && width >= 960) return std::min<int64_t>(width / CreditsOneColumnSmallWidth, 6);
  // A screen narrower than one column still shows one.
  if (lines >= 30) return std::max<int64_t>(1, std::min<int64_t>(width / CreditsOneColumnWidth, 4));
  if (lines >= 15) return 2;
  return 1;
}

veskel::RGBA64 HeaderColor(const data::CreditsSection& section) {
  if (!section.HeaderColor.empty()) {
    if (std::optional<ui2::Color> c = ui2::ParseColor(section.HeaderColor, 255)) return ui2::Premultiplied(*c);
  }
  return ui2::Premultiplied(ui2::White);
}

}  // namespace

std::string FilterForCredits(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t width = 0;
    // A malformed byte decodes as U+FFFD, which the fast face lacks.
    if (font::CanRenderFast(base::DecodeRune(text, &width))) {
      out.append(text.substr(0, width));
    } else {
      out.push_back(' ');
    }
    text.remove_prefix(width);
  }
  return out;
}

Credits::Credits(Env env, bool china)
    : env_(env),
      closeButton_(NewImageButton(env, 140, 4, env.Images.AssetImage(CancelOffImage),
                                  env.Images.AssetImage(CancelOnImage), std::string(SoundCancel))),
      headerLang_(languagetag::Language::MustParse(china ? "zh-Hans" : "en")),
      bodyLang_(languagetag::Language::MustParse("en")) {
  closeButton_.SetOnPressed([this](Button&) { Hide(); });
}

std::unique_ptr<Credits> NewCredits(Env env, bool china) { return std::make_unique<Credits>(env, china); }

void Credits::SetData(const data::Credits& credits) {
  sections_.clear();
  for (const data::CreditsSection& section : credits.Sections) {
    Section& kept = sections_.emplace_back(Section{section.Header, HeaderColor(section), {}});
    for (const std::string& line : section.Body) kept.FilteredBody.push_back(FilterForCredits(line));
  }
}

void Credits::Show() {
  visible_ = true;
  scrollY16_ = 0;
  finished_ = false;
}

void Credits::SetCloseButtonVisible(bool visible) {
  if (visible) {
    closeButton_.Show();
  } else {
    closeButton_.Hide();
  }
}

// A pointer press decides alone: while it is down on the close button, a held action key does not
// speed up the roll either.
bool Credits::Boost(int64_t screenWidth) const {
  input::State& in = env_.Input;
  if (!in.Pressed()) return in.KeyPressed(input::KeyTypeAction);
  return !IncludesInput(in, 0, 0, closeButton_.InputRegion(), screenWidth);
}

void Credits::Update(int64_t screenWidth) {
  if (!visible_) return;
  closeButton_.HandleInput(0, 0, screenWidth);
  if (finished_) Hide();
  // In sixteenths of a pixel: 20 is 1.25 pixels a frame, 160 is 10. Draw drops the fraction only
  // for display, so it is not lost from frame to frame.
  scrollY16_ += Boost(screenWidth) ? 160 : 20;
}

void Credits::Draw(Canvas& screen) {
  if (!visible_) return;
  auto [w, h] = screen.Size();
  screen.DrawRect(0, 0, w, h, ui2::Premultiplied(ui2::Black));
  int64_t y = h - scrollY16_ / 16 + CreditsOffsetY;
  for (const Section& section : sections_) {
    const std::vector<std::string>& lines = section.FilteredBody;
    const int64_t n = ColumnCount(lines.size(), w);
    if (-HeaderSpace <= y && y < h) {
      font::DrawTextOptions op;
      op.TextAlign = TextAlignCenter;
      op.Color = section.HeaderColor;
      op.Language = headerLang_;
      screen.DrawText(section.Header, w / 2, y, op);
    }
    y += HeaderSpace;

    // Scales 2, 1.5 and 1 give rows of 36, 27 and 18 pixels.
    const double f = n >= 6 ? 1 : (n < 2 ? 2 : 1.5);
    const auto lineHeight = static_cast<int64_t>(std::ceil(18 * f));
    const int64_t c = n >= 6 ? CreditsOneColumnSmallWidth : CreditsOneColumnWidth;
    const auto count = static_cast<int64_t>(lines.size());
    const int64_t rows = count == 0 ? 0 : (count - 1) / n + 1;
    // y advances in the loop header so that rows skipped by continue still take their space; the
    // end of the roll is judged by the final y.
    for (int64_t k = 0; k < rows; k++, y += lineHeight) {
      if (y < -lineHeight || y >= h) continue;
      font::DrawTextOptions op;
      op.Scale = f;
      op.TextAlign = TextAlignCenter;
      op.Color = ui2::Premultiplied(ui2::White);
      op.Language = bodyLang_;
      for (int64_t j = 0; j < n && k * n + j < count; j++) {
        // Centres the group of columns: two at 480 pixels stand at 240 - 112 = 128 and 128 + 224 =
        // 352.
        screen.DrawText(lines[static_cast<size_t>(k * n + j)], w / 2 - ((n - 1) * c) / 2 + c * j, y, op);
      }
    }
    y += HeaderSpace;
  }
  if (y <= 0) finished_ = true;
  closeButton_.DrawAsChild(screen, 0, 0);
}

}  // namespace ui
