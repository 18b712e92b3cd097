// TitleView: the title screen's interface in a portrait window, drawn over
// the title map: a start button reading "New Game" or "Resume Game" (also
// pressed by the "action" key) that can shake to draw attention, a
// settings button, an other-games button with its caption (only with news
// enabled), a quit question opened and closed by the platform back button,
// a translucent footer band, the game's title picture and, for projects
// tagged "china", a health-warning band at the top. Its widgets are built
// at the first Update for the scene's size, and again after Resize.
//
//   auto view = ui::NewTitleView(env, random, pictures, 480, 720);
//   view->SetOnStartGame([&] { ... });
//   view->Update(queries);   // every frame
//   view->Draw(screen);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/ui/button.h"
#include "internal/ui/label.h"
#include "internal/ui/popup.h"

namespace ui {

// What the view reads of the scene manager every frame.
class TitleSceneQueries {
 public:
  virtual ~TitleSceneQueries() = default;
  // Exact match against the build's tags.
  virtual bool HasTag(std::string_view tag) const = 0;
  // The tag "news" is present and a news address is set.
  virtual bool IsNewsEnabled() const = 0;
  // The logical height is 960 or more.
  virtual bool HasExtraBottomGrid() const = 0;
  // The width in pixels of the image the scenes draw on.
  virtual int64_t OffscreenWidth() const = 0;
  // The project's title text colour ("black", or anything else for light).
  virtual std::string TitleTextColor() const = 0;
  // Saved progress is held.
  virtual bool HasProgress() const = 0;
};

// The footer band's height and the length of one phase of the shake.
inline constexpr int64_t FooterHeight = 192;  // pixels
inline constexpr int64_t ShakeFrame = 15;

class TitleView {
 public:
  // The services must outlive the view.
  TitleView(Env env, Random& random, LocalizedImages& pictures, int64_t sceneWidth, int64_t sceneHeight);
  TitleView(const TitleView&) = delete;
  TitleView& operator=(const TitleView&) = delete;

  void SetOnQuit(std::function<void()> f) { onQuit_ = std::move(f); }
  void SetOnStartGame(std::function<void()> f) { onStartGame_ = std::move(f); }
  void SetOnSettings(std::function<void()> f) { onSettings_ = std::move(f); }
  void SetOnMoreGames(std::function<void()> f) { onMoreGames_ = std::move(f); }

  // One frame: builds the widgets when needed, reads the captions and
  // colours, runs the back button, the "action" key, the shake and the
  // pointer input.
  void Update(const TitleSceneQueries& queries);
  // Nothing until the widgets are built.
  void Draw(Canvas& screen);
  // The widgets are built anew for the size at the next Update (the quit
  // question hidden, presses forgotten).
  void Resize(int64_t sceneWidth, int64_t sceneHeight);
  // Shakes the start button over the next 45 frames.
  void ShakeStartGameButton() { shakeStartGameButtonCount_ = 45; }

  // The widgets as built; none before the first Update.
  const Button* StartGameButton() const { return widgets_ ? &widgets_->StartGame : nullptr; }
  const Button* SettingsButton() const { return widgets_ ? &widgets_->Settings : nullptr; }
  const Button* MoreGamesButton() const { return widgets_ ? &widgets_->MoreGames : nullptr; }
  const Label* MoreGamesLabel() const { return widgets_ ? &widgets_->MoreGamesLabel : nullptr; }
  const Popup* QuitPopup() const { return widgets_ ? &widgets_->QuitPopup : nullptr; }
  const Label* HealthWarningLabel() const {
    return widgets_ && widgets_->HealthWarning ? &*widgets_->HealthWarning : nullptr;
  }

 private:
  struct Widgets {
    Button StartGame;
    Button Settings;
    Button MoreGames;
    Label MoreGamesLabel;
    Popup QuitPopup;
    Label QuitLabel;
    Button QuitYes;
    Button QuitNo;
    int64_t FooterOffset = 0;
    std::optional<Label> HealthWarning;
  };

  void Build(const TitleSceneQueries& queries);
  void ToggleQuitPopup();
  int64_t StartGameButtonX() const;

  Env env_;
  Random& random_;
  LocalizedImages& pictures_;
  int64_t sceneWidth_;
  int64_t sceneHeight_;
  // Built at the first Update after creation or Resize.
  std::unique_ptr<Widgets> widgets_;
  int64_t shakeStartGameButtonCount_ = 0;
  std::function<void()> onQuit_;
  std::function<void()> onStartGame_;
  std::function<void()> onSettings_;
  std::function<void()> onMoreGames_;
};

// An empty view of the scene's size in pixels.
std::unique_ptr<TitleView> NewTitleView(Env env, Random& random, LocalizedImages& pictures, int64_t sceneWidth,
                                        int64_t sceneHeight);

}  // namespace ui
