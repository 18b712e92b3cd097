/*
 * Wraps the landscape widgets of ui2 so that the scene manager can drive them through its own
 * scene interfaces. LandscapeWidgets makes a new adapter on each request; the adapter owns its ui2
 * widget and passes calls down to it, while answers and settings changes travel back up through
 * the callbacks the manager gave. What the adapters share, such as the environment and the
 * banners, stays in LandscapeWidgets.
 */
#include "internal/scenewidgets/scenewidgets.h"

#include "base/fatal.h"
#include "internal/data/news.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/more_games_popup.h"
#include "internal/ui2/news_popup.h"
#include "internal/ui2/overlay.h"
#include "internal/ui2/settings.h"
#include "internal/ui2/thumbnails.h"

namespace scenewidgets {
namespace {

// A widget of the set as the manager drives it, drawn on its screen.
template <class Interface, class Widget>
class Adapted : public Interface {
 public:
  void Show() override { widget_->Show(); }
  void HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) override {
    widget_->HandleInput(offsetX, offsetY, screenWidth);
  }
  void Update() override { widget_->Update(); }
  void Draw(veskel::Image& screen) override {
    ui2::ImageCanvas canvas(screen);
    widget_->Draw(canvas);
  }
  bool Visible() const override { return widget_->Visible(); }

 protected:
  // Filled by the constructor of each derived class; the forwarding methods dereference it with no
  // null check, so it must be set before the first call.
  std::unique_ptr<Widget> widget_;
};

class OverlayWidget final : public Adapted<scene::Overlay, ui2::Overlay> {
 public:
  OverlayWidget(ui2::Env env, texts::TextID question, std::function<void(bool)> closed) {
    widget_ = ui2::NewOverlay(env, question, [closed = std::move(closed)](ui2::Overlay&, bool respond) {
      // An empty callback is allowed: calling an empty std::function would throw. The overlay
      // argument is dropped, as the manager's callback takes just the answer.
      if (closed) closed(respond);
    });
  }
  void SetYesButtonSoundName(std::string_view name) override { widget_->SetYesButtonSoundName(name); }
};

// The settings overlay tells the manager's receiver; the set's overlay has
// no vibration choice.
class SettingsWidget final : public Adapted<scene::ManagerWidget, ui2::Settings>, ui2::SettingsCallback {
 public:
  SettingsWidget(ui2::Env env, const ui2::WindowState& window, const scene::SettingsStart& start,
                 scene::SettingsCallback& callback)
      : callback_(callback) {
    // The two SettingsStart structs are separate types, so a field added to both has to be copied
    // here too to reach the overlay.
    ui2::SettingsStart shown;
    shown.Languages = start.Languages;
    shown.BGMVolume = start.BGMVolume;
    shown.SEVolume = start.SEVolume;
    shown.GamepadStyle = start.GamepadStyle;
    shown.FullscreenAvailable = start.FullscreenAvailable;
    shown.Version = start.Version;
    // Passing *this makes this object the receiver of the overlay's changes. widget_ lives in the
    // first base, which C++ destroys after callback_ and the SettingsCallback base, hence the
    // explicit reset in the destructor.
    widget_ = ui2::NewSettings(env, window, shown, *this);
  }
  // The overlay goes before the receiver it holds.
  ~SettingsWidget() override { widget_.reset(); }

 private:
  void Save(const languagetag::Language& lang) override { callback_.Save(lang); }
  void SetBGMVolume(int64_t volume) override { callback_.SetBGMVolume(volume); }
  void SetFullscreen(bool fullscreen) override { callback_.SetFullscreen(fullscreen); }
  void SetGamepadStyle(input::GamepadStyle style) override { callback_.SetGamepadStyle(style); }
  void SetSEVolume(int64_t volume) override { callback_.SetSEVolume(volume); }

  // Held by reference, so the receiver must outlive this widget.
  scene::SettingsCallback& callback_;
};

class NewsPopupWidget final : public Adapted<scene::NewsPopup, ui2::NewsPopup> {
 public:
  // Takes a finished popup, since making one needs the banners that LandscapeWidgets keeps
  // private.
  explicit NewsPopupWidget(std::unique_ptr<ui2::NewsPopup> popup) { widget_ = std::move(popup); }
  void SetOnChecked(Handler f) override { widget_->SetOnChecked(std::move(f)); }
  void SetOnLoaded(Handler f) override { widget_->SetOnLoaded(std::move(f)); }
  void SetOnRead(Handler f) override { widget_->SetOnRead(std::move(f)); }
  void SetNews(const data::News& news) override { widget_->SetNews(news); }
  bool Closed() const override { return widget_->Closed(); }
};

class MoreGamesWidget final : public Adapted<scene::MoreGamesPopup, ui2::MoreGamesPopup> {
 public:
  explicit MoreGamesWidget(std::unique_ptr<ui2::MoreGamesPopup> popup) { widget_ = std::move(popup); }
  void SetOnGameSelected(std::function<void(const data::News&)> f) override {
    widget_->SetOnGameSelected(std::move(f));
  }
  void SetGamesData(const std::vector<data::News>& games) override { widget_->SetGamesData(games); }
};

}  // namespace

LandscapeWidgets::LandscapeWidgets(ui2::Env env, const ui2::WindowState& window, scene::WebClient* web)
    : env_(env), window_(window), web_(web), loading_(env.Images) {}

// Defined here, where Thumbnails is a complete type: the header just declares it, and unique_ptr
// needs the full type to delete it.
LandscapeWidgets::~LandscapeWidgets() = default;

std::unique_ptr<scene::Overlay> LandscapeWidgets::NewOverlay(texts::TextID question, std::function<void(bool)> closed) {
  return std::make_unique<OverlayWidget>(env_, question, std::move(closed));
}

std::unique_ptr<scene::ManagerWidget> LandscapeWidgets::NewSettings(const scene::SettingsStart& start,
                                                                    scene::SettingsCallback& callback) {
  return std::make_unique<SettingsWidget>(env_, window_, start, callback);
}

std::unique_ptr<scene::NewsPopup> LandscapeWidgets::NewNewsPopup(int64_t screenWidth, int64_t screenHeight) {
  return std::make_unique<NewsPopupWidget>(ui2::NewNewsPopup(env_, Banners(), screenWidth, screenHeight));
}

std::unique_ptr<scene::MoreGamesPopup> LandscapeWidgets::NewMoreGamesPopup(int64_t screenWidth,
                                                                          int64_t screenHeight) {
  return std::make_unique<MoreGamesWidget>(ui2::NewMoreGamesPopup(env_, Banners(), screenWidth, screenHeight));
}

void LandscapeWidgets::Draw(veskel::Image& screen, int64_t count) {
  loading_.SetCount(count);
  ui2::ImageCanvas canvas(screen);
  loading_.Draw(canvas);
}

// Makes the banners on first use and returns the same ones from then on. The client is checked at
// that point and not in the constructor, so a null web is fine as long as no popup is asked for.
ui2::Thumbnails& LandscapeWidgets::Banners() {
  if (banners_ == nullptr) {
    if (web_ == nullptr) base::Fatal("scenewidgets: the news popups need a web client for their banners");
    banners_ = std::make_unique<ui2::Thumbnails>(web_->Client());
  }
  return *banners_;
}

}  // namespace scenewidgets
