// The news and other-games popups drawn for real over the stand-in scene,
// their banners fetched from a loopback server, compared with reference
// pictures in testdata/.
#include <gtest/gtest.h>

#include "internal/ui2/canvas.h"
#include "internal/ui2/more_games_popup.h"
#include "internal/ui2/news_popup.h"
#include "internal/ui2/testing/banner_server.h"
#include "internal/ui2/testing/golden.h"
#include "internal/ui2/testing/stand_ins.h"
#include "internal/ui2/thumbnails.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

const auto* const popupGoldenGlEnvironment = veskel::glframe::AddEnvironment();

class PopupGoldenTest : public WidgetTest {
 protected:
  // Fetches the banners first, so that the popups get them at once.
  void Warm(const std::vector<std::string>& urls, int64_t w, int64_t h) {
    // Counts answers, not pictures: a fetch that yields no image has to call back too, or the wait
    // below would not be met.
    size_t answered = 0;
    for (const std::string& url : urls) {
      thumbnails.Request(url, w, h, [&](const auto&) { answered++; });
    }
    ASSERT_TRUE(PumpThumbnails(thumbnails, [&] { return answered == urls.size(); }));
  }

  BannerWeb web;
  // Declared after the web whose client it takes: members are built in this order and destroyed in
  // reverse, so the server outlasts its user.
  Thumbnails thumbnails{web.Client};
};

TEST_F(PopupGoldenTest, NewsPopup) {
  const std::string banner = web.URL("sky_640x460.png");
  // Half of 640 by 460, so the banner keeps its proportions.
  Warm({banner}, 320, 230);
  auto popup = NewNewsPopup(env, thumbnails, 960, 540);
  popup->SetNews({.ID = 1, .Title = "Skyward Isles", .Message = "Our new adventure is out now. Explore floating "
                                                                "islands and find the lost lighthouse!",
                  .SubTitleText = "NEW", .SubTitleColor = "#e03030", .BannerURL = banner});
  popup->Show();
  // Five updates finish the fade-in, so the picture compared is the settled popup and not a
  // half-blended one.
  for (int i = 0; i < 5; i++) popup->Update();
  ExpectDrawingMatchesReference("news_popup_en", [&](Canvas& canvas) { popup->Draw(canvas); });
}

TEST_F(PopupGoldenTest, MoreGamesPopup) {
  // One banner of the exact size, one of another size and one address without a picture. The games
  // vary with them: no subtitle, a subtitle without a colour, and a subtitle with its own colour.
  const std::vector<std::string> banners = {web.URL("exact_320x160.png"), web.URL("stripe_400x200.jpg"),
                                            web.URL("missing.png")};
  Warm(banners, 320, 160);
  auto popup = NewMoreGamesPopup(env, thumbnails, 960, 540);
  popup->SetGamesData({{.ID = 1, .Title = "Lantern Road", .BannerURL = banners[0]},
                       {.ID = 2, .Title = "Red Harbour", .SubTitleText = "Free", .BannerURL = banners[1]},
                       {.ID = 3, .Title = "No Picture", .SubTitleText = "Soon", .SubTitleColor = "#3050e0",
                        .BannerURL = banners[2]}});
  popup->Show();
  // As above, the fade-in must be over before the drawing is compared.
  for (int i = 0; i < 5; i++) popup->Update();
  ExpectDrawingMatchesReference("more_games_popup_en", [&](Canvas& canvas) { popup->Draw(canvas); });
}

}  // namespace
}  // namespace ui2
