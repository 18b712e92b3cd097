// The manager's side of the news: the service it makes when the news is
// on, the queue of news popups that the event interpreter asks for, the
// links of the news items, the more-games popup and the download of the
// list.
#include <chrono>

#include "base/fatal.h"
#include "internal/data/news.h"
#include "internal/data/project.h"
#include "internal/gamelog/gamelog.h"
#include "internal/http/http.h"
#include "internal/lang/lang.h"
#include "internal/news/json.h"
#include "internal/news/news.h"
#include "internal/scene/manager.h"

namespace scene {
namespace {

// The text as a URL query component: letters, digits and "-_.~" stay, a
// space becomes "+", every other byte "%XX".
std::string QueryEscape(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : text) {
    // Where char is signed, a byte above 127 would be negative, and the shift below would then
    // index outside Hex.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      escaped += c;
    } else if (c == ' ') {
      escaped += '+';
    } else {
      escaped += '%';
      // The high four bits come first, then the low four: "&" is 0x26 and becomes "%26", "/" is
      // 0x2F and becomes "%2F". A UTF-8 character of several bytes yields one such group for each
      // byte.
      escaped += Hex[byte >> 4];
      escaped += Hex[byte & 15];
    }
  }
  return escaped;
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty: it would match at every position and the loop
// would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// The news service downloads through the manager and keeps its time by
// the system clock; it stores in the shell's storage and posts onto the
// shell's poster.
struct Manager::NewsServices final : news::NewsFetcher, news::Timer {
  explicit NewsServices(Manager& manager) : Owner(manager) {}

  base::Result<std::vector<data::News>> FetchNews(const http::Context& ctx,
                                                  const languagetag::Language& lang) override {
    return Owner.FetchNews(ctx, lang);
  }
  // Whole seconds of the wall clock, which stay comparable with a time stored by an earlier run; a
  // steady clock's would not.
  int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  Manager& Owner;
};

// Defined below the struct because delete needs the complete type, while the header can do with a
// declaration.
void Manager::EndNewsServices::operator()(NewsServices* services) const { delete services; }

bool Manager::IsNewsEnabled() const { return HasTag("news") && !newsURL_.empty(); }

void Manager::MakeNewsService() {
  // The service holds on to the fetcher and timer passed to it, so it goes before them.
  news_.reset();
  newsServices_.reset();
  if (!IsNewsEnabled()) return;
  // Reached only with the news switched on, so the storage has to be set before both the tag and
  // the address are in place.
  if (localStorage_ == nullptr) base::Fatal("scene: the news needs the local storage, which was not set");
  newsServices_.reset(new NewsServices(*this));
  news_ = news::New(*newsServices_, *localStorage_, *newsServices_, taskPoster_, lang::Get());
}

void Manager::QueueNewsPopupIfNeeded(const std::string& gameKey, bool forTitle) {
  gamelog::Printf("QueueNewsPopupIfNeeded: gameKey: %s, forTitle: %t", gameKey, forTitle);
  newsQueue_.push_back({gameKey, forTitle});
}

void Manager::OpenQueuedNewsPopup() {
  // The order matters: front() needs a non-empty queue, and the scene is asked last, once
  // everything else allows a popup. A refused entry stays at the front and holds up those behind
  // it.
  if (newsQueue_.empty() || news_ == nullptr || !news_->IsReady() || IsUIActive() ||
      !current_->CanShowNewsPopup(newsQueue_.front().ForTitle)) {
    return;
  }
  // Taken for good, whether a popup opens or not.
  const NewsKey key = std::move(newsQueue_.front());
  newsQueue_.pop_front();
  std::string gameKey = key.GameKey;
  if (gameKey.empty()) {
    // An empty key stands for whichever item is due. That item contributes its game key and
    // nothing more.
    const std::optional<data::News> due = news_->AvailableNews();
    if (!due) return;
    if (due->GameKey.empty()) {
      gamelog::Print("gameKey is empty at ShowNewsPopupByGameKeyWithoutWaiting");
      return;
    }
    gameKey = due->GameKey;
  }
  // The game's first item is shown, which need not be the due one.
  const std::optional<data::News> first = news_->GetByGameKey(gameKey);
  if (!first) {
    gamelog::Printf("game key not found: %s", gameKey);
    return;
  }
  const std::optional<data::News> item = news_->GetByID(first->ID);
  if (!item) {
    gamelog::Printf("news not found: %d", first->ID);
    return;
  }
  ShowNewsPopup(*item);
}

void Manager::ShowNewsPopup(const data::News& item) {
  // The popup is made on first use and reused while the manager holds it. The handlers are
  // therefore set once and work on the item passed to them, not on the one that was current at
  // creation.
  if (newsPopup_ == nullptr) {
    const Size size = OffscreenSize();
    newsPopup_ = TheWidgets().NewNewsPopup(size.Width, size.Height);
    newsPopup_->SetOnChecked([this](const data::News& n) {
      OpenNews(n);
      RequestSendAnalytics("check_news", std::to_string(n.ID));
    });
    newsPopup_->SetOnLoaded([this](const data::News& n) {
      if (n.LinkType == "app") RequestPreloadStore(n);
    });
    newsPopup_->SetOnRead([this](const data::News& n) {
      // MakeNewsService can drop the service while the popup is still there.
      if (news_ != nullptr) news_->MarkRead(n.ID);
    });
  }
  // Comes after the handlers are set, since the loaded handler can fire from here and ask for the
  // preload.
  newsPopup_->SetNews(item);
  newsPopup_->Show();
  RequestSendAnalytics("open_news", std::to_string(item.ID));
}

void Manager::OpenNews(const data::News& item) {
  if (item.LinkType == "app") {
    // Stored before the request goes out, so that an answer carrying this ID is recognised. The
    // manager stands still until it comes. A link type other than the two handled here sends
    // nothing and starts no wait.
    waitingRequestID_ = GenerateRequestID();
    RequestOpenStore(waitingRequestID_, item);
  } else if (item.LinkType == "url") {
    // A news item carries the addresses of the mobile stores only: the
    // platform gets none for this one.
    waitingRequestID_ = GenerateRequestID();
    RequestOpenURL(waitingRequestID_, "");
  }
}

void Manager::ShowMoreGames() {
  if (news_ == nullptr) return;
  if (moreGamesPopup_ == nullptr) {
    const Size size = OffscreenSize();
    moreGamesPopup_ = TheWidgets().NewMoreGamesPopup(size.Width, size.Height);
    moreGamesPopup_->SetOnGameSelected([this](const data::News& game) {
      OpenNews(game);
      RequestSendAnalytics("click_gamelink", game.GameKey);
    });
  }
  // Filled on every opening, because a reused popup would otherwise keep the list of last time.
  moreGamesPopup_->SetGamesData(news_->GetList());
  moreGamesPopup_->Show();
  RequestSendAnalytics("open_gamelink", "");
}

base::Result<std::vector<data::News>> Manager::FetchNews(const http::Context& ctx, const languagetag::Language& lang) {
  // No address counts as an empty list, not as a failure, and needs no web client.
  if (newsURL_.empty()) return std::vector<data::News>();
  if (web_ == nullptr) return base::Fail("scene: FetchNews: the manager has no web client");
  const std::string gameKey = game_ != nullptr ? game_->GameKey : "";
  std::string url = newsURL_;
  // Escaping turns "{" into "%7B", so the pass for the language cannot match inside the game key
  // just inserted.
  ReplaceAll(url, "{{.GameKey}}", QueryEscape(gameKey));
  ReplaceAll(url, "{{.Lang}}", QueryEscape(lang.String()));
  base::Result<std::vector<uint8_t>> body = web_->Client().Fetch(ctx, url);
  if (!body) return base::Fail("scene: FetchNews: %w", body.error());
  base::Result<std::vector<data::News>> list = news::DecodeNewsList(*body);
  if (!list) return base::Fail("scene: FetchNews: %w", list.error());
  std::vector<data::News> others;
  for (data::News& item : *list) {
    if (item.GameKey != gameKey) others.push_back(std::move(item));
  }
  // The popup is touched on the frame loop, not by the caller of this method. The manager may be
  // gone by the time the task runs, so the weak pointer is checked before any member. The list is
  // copied because the original is returned.
  taskPoster_.PostTask([alive = std::weak_ptr<bool>(alive_), this, games = others] {
    if (alive.expired()) return;
    if (moreGamesPopup_ != nullptr) moreGamesPopup_->SetGamesData(games);
  });
  return others;
}

}  // namespace scene
