// NewsPopup: one item of the maker's news list in a white, round-cornered
// popup: title, banner picture with an "AD" badge and an optional coloured
// subtitle badge, message, a Check button that follows the item's link and
// a Close button. The owner (the scene manager) makes one, sets its
// handlers, then for each item calls SetNews and Show; it gives it the
// input and its update every frame and drops it once Closed.
//
//   auto popup = ui2::NewNewsPopup(env, thumbnails, 960, 540);
//   popup->SetOnRead([&](const data::News& n) { service.MarkRead(n.ID); });
//   popup->SetNews(item);
//   popup->Show();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "internal/data/news.h"
#include "internal/ui2/color.h"
#include "internal/ui2/env.h"

namespace ui2 {

class Button;
class Canvas;
class Label;
class Popup;
class Thumbnails;

class NewsPopup {
 public:
  using Handler = std::function<void(const data::News&)>;
  ~NewsPopup();
  NewsPopup(const NewsPopup&) = delete;
  NewsPopup& operator=(const NewsPopup&) = delete;

  // Run when the Check button is pressed (the popup stays open).
  void SetOnChecked(Handler f) { onChecked_ = std::move(f); }
  // Run by SetNews, before the banner arrives.
  void SetOnLoaded(Handler f) { onLoaded_ = std::move(f); }
  // Run at the first update that finds the popup shown, once per item.
  void SetOnRead(Handler f) { onRead_ = std::move(f); }

  // Builds the popup anew for the item and asks for its banner.
  void SetNews(const data::News& news);
  void Show();
  void Hide();
  bool Visible() const;
  // The Close button's fade-out has ended.
  bool Closed() const { return closed_; }

  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth);
  void Update();
  void Draw(Canvas& screen);

 private:
  friend std::unique_ptr<NewsPopup> NewNewsPopup(Env env, Thumbnails& thumbnails, int64_t screenWidth,
                                                 int64_t screenHeight);
  struct Content;
  NewsPopup(Env env, Thumbnails& thumbnails, int64_t screenWidth, int64_t screenHeight);

  Env env_;
  Thumbnails& thumbnails_;
  int64_t screenWidth_;
  int64_t screenHeight_;
  data::News news_;
  bool read_ = false;
  bool closing_ = false;
  bool closed_ = false;
  // Rebuilt by every SetNews; a banner that arrives for an earlier item
  // finds its content gone.
  std::shared_ptr<Content> content_;
  std::shared_ptr<veskel::Image> backgroundImage_;
  Handler onChecked_, onLoaded_, onRead_;
};

std::unique_ptr<NewsPopup> NewNewsPopup(Env env, Thumbnails& thumbnails, int64_t screenWidth, int64_t screenHeight);

// The badge colour of a subtitle: its colour text at alpha 192 when it
// parses, else green.
Color SubTitleBackground(const std::string& subTitleColor);
inline constexpr Color NewsSubTitleBackGroundColor{0, 192, 0, 192};
inline constexpr Color BadgeBackgroundColor{128, 128, 128, 192};

// The badges over a banner, scale 1.5 with 4 pixels of padding: the "AD"
// mark, white on grey, and the item's subtitle, black on its colour and
// anchored by its right edge.
void SetUpADBadge(Label& badge);
void SetUpSubTitleBadge(Label& badge, const data::News& news);

// A width x height picture of a radius-8 rounded frame, transparent inside
// and `corners` outside the round corners: laid over a banner, it rounds it.
std::shared_ptr<veskel::Image> NewCornerMask(int64_t width, int64_t height, veskel::RGBA64 corners);

}  // namespace ui2
