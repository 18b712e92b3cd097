// MoreGamesPopup: the maker's other games as a scrolling column of banners,
// each with the game's title, an "AD" badge and an optional subtitle badge;
// pressing a banner runs the selection handler (the owner follows the
// game's link). A warning line under the list says that the buttons open
// external addresses; a close button hides the popup. The owner makes it
// once, passes it the list whenever it has one and shows it; it is never
// dropped, only hidden.
//
//   auto popup = ui2::NewMoreGamesPopup(env, thumbnails, 960, 540);
//   popup->SetOnGameSelected([&](const data::News& game) { OpenLink(game); });
//   popup->SetGamesData(service.GetList());
//   popup->Show();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "internal/data/news.h"
#include "internal/ui2/button.h"
#include "internal/ui2/env.h"
#include "internal/ui2/label.h"

namespace ui2 {

class Canvas;
class Popup;
class ScrollablePanel;
class Thumbnails;

class MoreGamesPopup {
 public:
  using Handler = std::function<void(const data::News&)>;
  ~MoreGamesPopup();
  MoreGamesPopup(const MoreGamesPopup&) = delete;
  MoreGamesPopup& operator=(const MoreGamesPopup&) = delete;

  void SetOnGameSelected(Handler f) { onGameSelected_ = std::move(f); }
  // Rebuilds the list; each entry shows a dark placeholder until its banner
  // has been asked for.
  void SetGamesData(const std::vector<data::News>& games);
  void Show();
  void Hide();
  bool Visible() const;

  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth);
  void Update();
  void Draw(Canvas& screen);

  // The list's panel (none before the first SetGamesData), for its owner's
  // tests of scrolling.
  ScrollablePanel* Panel() const;

 private:
  friend std::unique_ptr<MoreGamesPopup> NewMoreGamesPopup(Env env, Thumbnails& thumbnails, int64_t screenWidth,
                                                           int64_t screenHeight);
  struct Entry;
  struct List;
  MoreGamesPopup(Env env, Thumbnails& thumbnails, int64_t screenWidth, int64_t screenHeight);

  Env env_;
  Thumbnails& thumbnails_;
  int64_t screenHeight_;
  std::unique_ptr<Popup> popup_;
  Button closeButton_;
  Label warningLabel_{228, 560};
  // Rebuilt by every SetGamesData; banners that arrive for an earlier list
  // find it gone.
  std::shared_ptr<List> list_;
  // Shared by the entries, made by the first SetGamesData.
  std::shared_ptr<veskel::Image> itemTitleBar_, provisionalImage_, cornersImage_;
  Handler onGameSelected_;
};

std::unique_ptr<MoreGamesPopup> NewMoreGamesPopup(Env env, Thumbnails& thumbnails, int64_t screenWidth,
                                                  int64_t screenHeight);

}  // namespace ui2
