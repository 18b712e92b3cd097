/*
 * Shows one news item at a time in a popup that is built anew for each item. SetNews fills a
 * Content, wires its widgets to the box, makes it current and asks for the banner; until then the
 * other calls have nothing to act on. Update sets the button texts, reports the item as read once
 * it is visible, and records a close after the close button has hidden the box. The badge and
 * corner helpers also serve the list of games.
 */
#include "internal/ui2/news_popup.h"

#include "internal/font/font.h"
#include "internal/lang/lang.h"
#include "internal/shape/shape.h"
#include "internal/texts/texts.h"
#include "internal/ui2/button.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/image_view.h"
#include "internal/ui2/label.h"
#include "internal/ui2/nine_patch.h"
#include "internal/ui2/popup.h"
#include "internal/ui2/thumbnails.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

constexpr int64_t PopupWidth = 360;
constexpr int64_t PopupHeight = 544;
constexpr int64_t BannerWidth = 320;
constexpr int64_t BannerHeight = 230;
constexpr int64_t CornerRadius = 8;
constexpr int64_t MessageWrapWidth = 224;
constexpr Color Grey{128, 128, 128, 255};
constexpr Color Blue{0, 0, 255, 255};
constexpr veskel::RGBA64 OpaqueWhite{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
constexpr veskel::RGBA64 Transparent{0, 0, 0, 0};

}  // namespace

// An empty colour and one that ParseColor rejects both end at the default background.
Color SubTitleBackground(const std::string& subTitleColor) {
  if (!subTitleColor.empty()) {
    if (std::optional<Color> parsed = ParseColor(subTitleColor, 192)) return *parsed;
  }
  return NewsSubTitleBackGroundColor;
}

void SetUpADBadge(Label& badge) {
  // The text is taken in the language current at set-up.
  badge.SetText(texts::Text(lang::Get(), texts::TextIDAD));
  badge.SetScale(1.5);
  badge.SetBackgroundColor(BadgeBackgroundColor);
  badge.SetPaddingX(4);
}

void SetUpSubTitleBadge(Label& badge, const data::News& news) {
  badge.SetText(news.SubTitleText);
  // Anchored at its right end, so the label's x is the banner's right edge: 320 within a game's
  // entry, 20 + 320 = 340 in the news popup.
  badge.SetTextAlign(TextAlignEnd);
  badge.SetColor(Black);
  badge.SetScale(1.5);
  badge.SetPaddingX(4);
  badge.SetBackgroundColor(SubTitleBackground(news.SubTitleColor));
}

// The result is transparent except outside the rounded corners. Laid over a picture in the colour
// of its surroundings, it makes the picture look rounded without changing it.
std::shared_ptr<veskel::Image> NewCornerMask(int64_t width, int64_t height, veskel::RGBA64 corners) {
  std::shared_ptr<veskel::Image> corner = shape::RoundedCornerImageForNinePatch(CornerRadius, Transparent, corners);
  std::shared_ptr<veskel::Image> mask = veskel::NewImage(width, height);
  ImageCanvas canvas(*mask);
  DrawNinePatches(canvas, *corner, width, height, nullptr, nullptr);
  // The mask now holds the drawn result, so the small source image can be released.
  corner->Dispose();
  return mask;
}

// The widgets of one item; the popup holds pointers to them.
struct NewsPopup::Content {
  // The box is centred vertically: on a screen 640 high it starts at (640 - 544) / 2 = 48.
  Content(Env env, int64_t screenWidth, int64_t screenHeight)
      : Box(NewPopup(env, screenWidth, (screenHeight - PopupHeight) / 2, PopupWidth, PopupHeight)),
        CheckButton(NewTextButton(env, 80, 448, 200, 40, "")),
        CloseButton(NewTextButton(env, 80, 496, 200, 40, "system/cancel")) {}

  std::unique_ptr<Popup> Box;
  Label Title{180, 12};
  ImageView Banner{20, 48, 1, nullptr};
  // The badge is 18 * 1.5 = 27 high, so it ends with the banner: 251 + 27 = 48 + 230 = 278.
  Label AD{20, 251};
  ImageView CornerMask{20, 48, 1, nullptr};
  std::optional<Label> SubTitle;
  Label Message{180, 288};
  Button CheckButton;
  Button CloseButton;
};

NewsPopup::NewsPopup(Env env, Thumbnails& thumbnails, int64_t screenWidth, int64_t screenHeight)
    : env_(env), thumbnails_(thumbnails), screenWidth_(screenWidth), screenHeight_(screenHeight) {}

NewsPopup::~NewsPopup() = default;

std::unique_ptr<NewsPopup> NewNewsPopup(Env env, Thumbnails& thumbnails, int64_t screenWidth, int64_t screenHeight) {
  return std::unique_ptr<NewsPopup>(new NewsPopup(env, thumbnails, screenWidth, screenHeight));
}

void NewsPopup::SetNews(const data::News& news) {
  news_ = news;
  // A new item has to be reported as read again, even if the one before it was.
  read_ = false;
  // Made once and shared by the boxes of later items.
  if (backgroundImage_ == nullptr) {
    backgroundImage_ = shape::RoundedCornerImageForNinePatch(CornerRadius, OpaqueWhite, Transparent);
  }
  auto c = std::make_shared<Content>(env_, screenWidth_, screenHeight_);
  c->Box->SetBackgroundImage(backgroundImage_);

  c->Title.SetText(news.Title);
  c->Title.SetTextAlign(TextAlignCenter);
  c->Title.SetColor(Black);
  c->Title.SetScale(2);

  std::shared_ptr<veskel::Image> placeholder = veskel::NewImage(BannerWidth, BannerHeight);
  placeholder->Fill(Premultiplied(Grey));
  c->Banner.SetImage(placeholder);

  SetUpADBadge(c->AD);

  c->CornerMask.SetImage(NewCornerMask(BannerWidth, BannerHeight, OpaqueWhite));

  if (!news.SubTitleText.empty()) {
    c->SubTitle.emplace(340, 251);
    SetUpSubTitleBadge(*c->SubTitle, news);
  }

  // The wrap width is given without the scale: 224 becomes 336 when drawn at 1.5, which leaves 12
  // on each side of the 360 wide box.
  c->Message.SetText(font::InsertNewLines(news.Message, MessageWrapWidth, lang::Get()));
  c->Message.SetTextAlign(TextAlignCenter);
  c->Message.SetColor(Black);
  c->Message.SetScale(1.5);
  c->Message.SetLineHeight(23);

  c->CheckButton.SetColor(Blue);
  c->CheckButton.SetScale(1.5);
  c->CheckButton.SetOnPressed([this](Button&) {
    if (onChecked_) onChecked_(news_);
  });
  c->CloseButton.SetColor(Grey);
  c->CloseButton.SetScale(1.5);
  // Only this button sets closing_, so a plain Hide from outside is not recorded as a close.
  c->CloseButton.SetOnPressed([this](Button&) {
    Hide();
    closing_ = true;
  });

  Popup& box = *c->Box;
  box.AddChild(&c->Title);
  box.AddChild(&c->Banner);
  box.AddChild(&c->AD);
  // Added after the banner and the AD badge, since both reach the corners that it covers.
  box.AddChild(&c->CornerMask);
  // The label lives inside the heap-allocated content and is not emplaced again, so its address
  // holds as long as the content does.
  if (c->SubTitle) box.AddChild(&*c->SubTitle);
  box.AddChild(&c->Message);
  box.AddChild(&c->CheckButton);
  box.AddChild(&c->CloseButton);
  content_ = c;

  // A weak reference lets a replaced content go while its banner is still pending; a late answer
  // then does nothing, and a null image leaves the grey placeholder.
  std::weak_ptr<Content> weak = c;
  thumbnails_.Request(news.BannerURL, BannerWidth, BannerHeight, [weak](const std::shared_ptr<veskel::Image>& image) {
    std::shared_ptr<Content> alive = weak.lock();
    if (alive != nullptr && image != nullptr) alive->Banner.SetImage(image);
  });
  // Runs once the content is in place, so the handler can already call Show; it does not wait for
  // the banner.
  if (onLoaded_) onLoaded_(news_);
}

void NewsPopup::Show() {
  if (content_ == nullptr) return;
  // Forgets a close that Update has not recorded yet, so a popup shown again in between does not
  // count as closed.
  closing_ = false;
  content_->Box->Show();
}

void NewsPopup::Hide() {
  if (content_ != nullptr) content_->Box->Hide();
}

bool NewsPopup::Visible() const { return content_ != nullptr && content_->Box->Visible(); }

bool NewsPopup::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (content_ == nullptr) return false;
  // The content may go while its buttons run (a handler that sets news).
  std::shared_ptr<Content> keep = content_;
  return keep->Box->HandleInput(offsetX, offsetY, screenWidth);
}

void NewsPopup::Update() {
  if (content_ == nullptr) return;
  thumbnails_.Update();
  // Keeps the widgets alive through the box's update even if news is set meanwhile.
  std::shared_ptr<Content> keep = content_;
  const languagetag::Language& lang = lang::Get();
  keep->CheckButton.SetText(texts::Text(lang, texts::TextIDCheck));
  keep->CloseButton.SetText(texts::Text(lang, texts::TextIDClose));
  keep->Box->Update();
  if (Visible() && !read_) {
    // Set before the handler runs: if the handler calls SetNews, the false stored there must
    // survive, or the new item would never be reported as read.
    read_ = true;
    if (onRead_) onRead_(news_);
  }
  // Visibility is asked again because the read handler may have hidden or replaced the box.
  if (!Visible() && closing_) closed_ = true;
}

void NewsPopup::Draw(Canvas& screen) {
  if (content_ != nullptr) content_->Box->Draw(screen);
}

}  // namespace ui2
