/*
 * Keeps one popup with a close button and a warning line, and swaps a scrolling column of banners
 * inside it whenever new data arrives. A banner starts as a plain placeholder button; the answer
 * to its thumbnail request installs a draw function that paints picture, title and badges
 * together. The list is held by shared ownership: pending requests refer to it weakly, while input
 * and update pin it as handlers run. Update has to be called regularly, as it drives the
 * thumbnails and sets the texts in the current language.
 */
#include "internal/ui2/more_games_popup.h"

#include <cmath>

#include "internal/lang/lang.h"
#include "internal/texts/texts.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/image_view.h"
#include "internal/ui2/news_popup.h"
#include "internal/ui2/popup.h"
#include "internal/ui2/scrollable_panel.h"
#include "internal/ui2/thumbnails.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

constexpr int64_t PopupWidth = 456;
constexpr int64_t PopupHeight = 600;
constexpr int64_t EntryWidth = 320;
constexpr int64_t EntryHeight = 160;
// An entry's height of 160 and a gap of 12, so entries start at 12, 184, 356 and so on.
constexpr int64_t EntryStep = 172;
constexpr Color Orange{255, 204, 0, 255};

}  // namespace

// One game: its banner button draws the thumbnail and, over it, the title
// bar and the badges, which belong to no container.
struct MoreGamesPopup::Entry {
  // The title bar is placed relative to the banner, hence 0, 0. The corner mask is a child of the
  // panel and needs the banner's own place there; 56 centres 320 in the panel's 432.
  Entry(Button banner, std::shared_ptr<veskel::Image> titleBar, std::shared_ptr<veskel::Image> corners, int64_t y)
      : Banner(std::move(banner)), TitleBar(0, 0, 1, std::move(titleBar)), CornerMask(56, y, 1, std::move(corners)) {}

  Button Banner;
  ImageView TitleBar;
  Label Title{160, 0};
  // At the default line height of 18 x scale the badge is 27 high at scale 1.5, so it ends at the
  // banner's lower edge: 133 + 27 = 160.
  Label AD{0, 133};
  std::optional<Label> SubTitle;
  ImageView CornerMask;
};

struct MoreGamesPopup::List {
  // The panel leaves 12 on each side of the 456 wide popup and ends at 60 + 500 = 560, where the
  // warning line begins.
  explicit List(Env env) : Panel(env, 12, 60, 432, 500) {}
  ScrollablePanel Panel;
  // Held by pointer, so the widget addresses given to the panel and the callbacks stay valid when
  // the vector grows.
  std::vector<std::unique_ptr<Entry>> Entries;
};

MoreGamesPopup::MoreGamesPopup(Env env, Thumbnails& thumbnails, int64_t screenWidth, int64_t screenHeight)
    : env_(env),
      thumbnails_(thumbnails),
      screenHeight_(screenHeight),
      closeButton_(NewImageButton(env, 0, 0, env.Images.BuiltInImage("close"), env.Images.BuiltInImage("close_on"),
                                  "system/cancel")) {
  const auto [w, h] = env.Images.BuiltInImage("close")->Size();
  // The button's right edge is at 446, 10 inside the popup, and its height is centred in the 60
  // above the panel.
  closeButton_.SetX(446 - w);
  closeButton_.SetY((60 - h) / 2);
  closeButton_.SetTouchExpand(20);
  // popup_ is still null here; it is read only when the button is pressed, after the constructor
  // has filled it.
  closeButton_.SetOnPressed([this](Button&) { popup_->Hide(); });
  warningLabel_.SetScale(1.5);
  warningLabel_.SetTextAlign(TextAlignCenter);
  warningLabel_.SetColor(Orange);
  popup_ = NewPopup(env, screenWidth, (screenHeight_ - PopupHeight) / 2, PopupWidth, PopupHeight);
  popup_->AddChild(&closeButton_);
  popup_->AddChild(&warningLabel_);
}

// Defined here, where Popup and List are complete types, as their smart pointers need for
// deletion.
MoreGamesPopup::~MoreGamesPopup() = default;

std::unique_ptr<MoreGamesPopup> NewMoreGamesPopup(Env env, Thumbnails& thumbnails, int64_t screenWidth,
                                                  int64_t screenHeight) {
  // The constructor is private and open to this friend only, so std::make_unique could not call
  // it.
  return std::unique_ptr<MoreGamesPopup>(new MoreGamesPopup(env, thumbnails, screenWidth, screenHeight));
}

void MoreGamesPopup::SetGamesData(const std::vector<data::News>& games) {
  // The three shared images are made together, so testing one of them is enough.
  if (itemTitleBar_ == nullptr) {
    itemTitleBar_ = veskel::NewImage(EntryWidth, 27);
    // Multiplying by 257 widens an 8-bit level to 16 bits: 255 * 257 = 65535, and 32 becomes 8224.
    itemTitleBar_->Fill(veskel::RGBA64{32 * 257, 32 * 257, 32 * 257, 0xFFFF});
    provisionalImage_ = veskel::NewImage(EntryWidth, EntryHeight);
    provisionalImage_->Fill(veskel::RGBA64{16 * 257, 16 * 257, 16 * 257, 0xFFFF});
    cornersImage_ = NewCornerMask(EntryWidth, EntryHeight, veskel::RGBA64{0, 0, 0, 0xFFFF});
  }
  // The popup holds a plain pointer to the old panel, so it must let go before list_ is replaced
  // and the panel may be destroyed.
  if (list_ != nullptr) popup_->RemoveChild(&list_->Panel);
  auto list = std::make_shared<List>(env_);
  for (size_t i = 0; i < games.size(); i++) {
    const data::News& game = games[i];
    const int64_t y = 12 + EntryStep * static_cast<int64_t>(i);
    auto e = std::make_unique<Entry>(NewImageButton(env_, 56, y, provisionalImage_, nullptr, ""), itemTitleBar_,
                                     cornersImage_, y);
    e->Banner.SetUnmirroredOnRTLLang(true);
    // The game is captured by copy, so the handler does not depend on the caller's vector.
    e->Banner.SetOnPressed([this, game](Button&) {
      if (onGameSelected_) onGameSelected_(game);
    });
    e->Title.SetText(game.Title);
    e->Title.SetTextAlign(TextAlignCenter);
    e->Title.SetScale(1.5);
    SetUpADBadge(e->AD);
    if (!game.SubTitleText.empty()) {
      e->SubTitle.emplace(320, 133);
      SetUpSubTitleBadge(*e->SubTitle, game);
    }
    list->Panel.AddChild(&e->Banner);
    list->Panel.AddChild(&e->CornerMask);
    Entry* entry = e.get();
    std::weak_ptr<List> weak = list;
    // The callback may come long after this call or during it. In the second case the local list
    // and e are still alive, so the entry can be used before it joins Entries.
    thumbnails_.Request(game.BannerURL, EntryWidth, EntryHeight,
                        [weak, entry](const std::shared_ptr<veskel::Image>& thumbnail) {
                          // The list owns the entry, so this test has to come before the raw
                          // pointer is touched.
                          if (weak.expired()) return;
                          entry->Banner.SetImageFunc([entry, thumbnail](Canvas& target, const veskel::GeoM& geoM,
                                                                        const veskel::ColorM& colorM) {
                            // Without a thumbnail no picture is drawn, but the title and badges
                            // still are.
                            if (thumbnail != nullptr) {
                              veskel::DrawImageOptions op;
                              op.GeoM = geoM;
                              op.ColorM = colorM;
                              target.DrawImage(*thumbnail, op);
                            }
                            // The matrix's translation is the banner's current corner; cut to
                            // whole pixels, it becomes the offset for the parts drawn over it.
                            const auto tx = static_cast<int64_t>(std::trunc(geoM.Element(0, 2)));
                            const auto ty = static_cast<int64_t>(std::trunc(geoM.Element(1, 2)));
                            entry->TitleBar.DrawAsChild(target, tx, ty);
                            entry->Title.DrawAsChild(target, tx, ty);
                            entry->AD.DrawAsChild(target, tx, ty);
                            if (entry->SubTitle) entry->SubTitle->DrawAsChild(target, tx, ty);
                          });
                        });
    list->Entries.push_back(std::move(e));
  }
  list_ = list;
  popup_->AddChild(&list_->Panel);
}

void MoreGamesPopup::Show() { popup_->Show(); }
void MoreGamesPopup::Hide() { popup_->Hide(); }
bool MoreGamesPopup::Visible() const { return popup_->Visible(); }
ScrollablePanel* MoreGamesPopup::Panel() const { return list_ != nullptr ? &list_->Panel : nullptr; }

bool MoreGamesPopup::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  // A selection handler may pass a new list meanwhile.
  std::shared_ptr<List> keep = list_;
  return popup_->HandleInput(offsetX, offsetY, screenWidth);
}

void MoreGamesPopup::Update() {
  thumbnails_.Update();
  const languagetag::Language& lang = lang::Get();
  warningLabel_.SetText(texts::Text(lang, texts::TextIDGameLinkWarning));
  popup_->SetTitle(texts::Text(lang, texts::TextIDMoreGamesPopupTitle));
  // Pins the list for the length of the call, as in HandleInput, in case SetGamesData replaces it
  // meanwhile.
  std::shared_ptr<List> keep = list_;
  popup_->Update();
}

void MoreGamesPopup::Draw(Canvas& screen) { popup_->Draw(screen); }

}  // namespace ui2
