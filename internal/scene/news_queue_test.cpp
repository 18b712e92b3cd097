// The manager's news switched on: the real news service over a loopback
// web server, the queue of news popups, the popups' handlers and links,
// the more-games popup and the download of the list.
#include <gtest/gtest.h>

#include <map>

#include "internal/gamelog/testing/log_capture.h"
#include "internal/http/curl_transport.h"
#include "internal/http/http.h"
#include "internal/http/testing/loopback_server.h"
#include "internal/news/json.h"
#include "internal/news/news.h"
#include "internal/scene/manager_fixture.h"

namespace scene {
namespace {

// The defaults describe an item that links to a store and is listed normally. The title follows
// from the ID, so two items made with equal arguments also encode to equal text, which the request
// checks rely on.
data::News Item(int64_t id, std::string gameKey, std::string linkType = "app", bool popupOnly = false) {
  data::News n;
  n.ID = id;
  n.Title = "Title " + std::to_string(id);
  n.GameKey = std::move(gameKey);
  n.LinkType = std::move(linkType);
  n.PopupOnly = popupOnly;
  return n;
}

std::vector<int64_t> IDs(const std::vector<data::News>& list) {
  std::vector<int64_t> ids;
  for (const data::News& n : list) ids.push_back(n.ID);
  return ids;
}

// The shell's storage, in memory.
class MemoryStorage final : public LocalStorage {
 public:
  // Access is locked because the news service may use the storage off the test's thread. The value
  // is returned as a copy, so it stays valid after the lock is released.
  std::optional<std::vector<uint8_t>> Get(const std::string& key) const override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void Set(const std::string& key, std::vector<uint8_t> value) override {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
  }
  void SetText(const std::string& key, const std::string& text) { Set(key, {text.begin(), text.end()}); }
  // A missing key reads as "<absent>", which keeps it apart from a key stored with empty text.
  std::string Text(const std::string& key) const {
    std::optional<std::vector<uint8_t>> value = Get(key);
    return value ? std::string(value->begin(), value->end()) : "<absent>";
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> values_;
};

// The web through the real transport to a server on this machine.
class LoopbackWeb final : public WebClient {
 public:
  http::Client& Client() override { return client_; }

 private:
  // The client keeps using the transport and the clock it is built from, so both are declared
  // ahead of it: members are constructed in this order and destroyed in reverse.
  http::CurlTransport transport_;
  http::SystemClock clock_;
  http::Client client_{transport_, clock_, nullptr};
};

class NewsQueueTest : public ManagerTest {
 protected:
  // The server answers every request with whatever reply_ holds at that moment. The lock is needed
  // because the handler can run while a test is putting the next reply in place.
  NewsQueueTest()
      : server_([this](const http::testing::ReceivedRequest&) {
          std::lock_guard lock(mutex_);
          return reply_;
        }) {
    // Set in the constructor because Make hands the pointer to the manager, and each test calls
    // Make later.
    web = &web_;
  }

  void Serve(const std::vector<data::News>& list) { ServeReply({.Body = news::EncodeNewsList(list)}); }
  void ServeReply(http::testing::Reply reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  // The paths with their queries as the server received them, oldest first, so a test sees both
  // the filled address and the number of downloads.
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const http::testing::ReceivedRequest& r : server_.Requests()) targets.push_back(r.Target);
    return targets;
  }
  std::string URL(const std::string& path) const { return server_.URL(path); }

  // A landscape manager of the game "lantern" with the given tags and news
  // address, its first scene faded in, and the news ready when it is on.
  void StartWithNews(const std::vector<data::News>& list, std::vector<std::string> tags = {"news"},
                     const std::string& path = "/news?game={{.GameKey}}&lang={{.Lang}}") {
    // The reply has to be in place before the news goes on, since the new service starts
    // downloading by itself.
    Serve(list);
    Make(960, 540);
    // Make builds a new project, so the key is set after it; it is still in time for the first
    // download, which puts it into the address.
    project.Game->GameKey = "lantern";
    if (!path.empty()) manager->SetNewsURL(URL(path));
    manager->SetLanguage(languagetag::Language::MustParse("en"));
    manager->SetLocalStorage(&storage);
    // The tag comes after the address, the language and the storage. It is what switches the news
    // on, and the manager stops the program if the storage is missing then.
    manager->SetTags(std::move(tags));
    if (manager->NewsService() != nullptr) {
      // The download finishes through tasks on the poster, so the poster has to be run until the
      // service reports its list.
      ASSERT_TRUE(poster.RunUntil([&] { return manager->NewsService()->IsReady(); }));
    }
    scene = Start(NewScene("scene"));
    // Each question is recorded with its argument, and allowsNews is read at the time of the
    // question, so a test can change the answer between ticks.
    scene->AllowsNews = [this](bool forTitle) {
      askedForTitle.push_back(forTitle);
      return allowsNews;
    };
    // Ends the scene's fade-in, so a test starts from a steady state; the requests and log entries
    // of the start are then thrown away.
    for (int t = 0; t < FadingCount; ++t) ASSERT_TRUE(Tick());
    requester.requests.clear();
    TakeLog();
  }
  // The item that is due pops up at once (the clock ran long ago).
  void MakeNewsDue() { storage.SetText(news::NewsLastCheckedAtKey, "0"); }
  // The newest popup, or null when none was made. A test has to ask again after a popup has been
  // closed, because the manager then makes another.
  ScriptedNewsPopup* Popup() const { return widgets.newsPopups.empty() ? nullptr : widgets.newsPopups.back(); }

  MemoryStorage storage;
  ColourScene* scene = nullptr;
  bool allowsNews = true;
  std::vector<bool> askedForTitle;

 private:
  mutable std::mutex mutex_;
  http::testing::Reply reply_;
  http::testing::LoopbackServer server_;
  LoopbackWeb web_;
};

// Both conditions are tried alone and together, along with a tag in the wrong case. With the news
// off, a queued entry and the more-games call must both come to nothing, without an error.
TEST_F(NewsQueueTest, TheNewsIsOnOnlyWithItsTagAndAnAddress) {
  struct Case {
    std::vector<std::string> tags;
    std::string path;
    bool on;
  } cases[] = {
      {{"news"}, "/news", true},
      {{"share", "news"}, "/news", true},
      {{}, "/news", false},
      {{"News"}, "/news", false},
      {{"news"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.tags.size()));
    StartWithNews({Item(1, "other")}, c.tags, c.path);
    EXPECT_EQ(manager->IsNewsEnabled(), c.on);
    EXPECT_EQ(manager->NewsService() != nullptr, c.on);
    manager->QueueNewsPopupIfNeeded("other", false);
    ASSERT_TRUE(Tick());
    manager->ShowMoreGames();
    // One news popup and one more-games popup make the 2.
    EXPECT_EQ(widgets.newsPopups.size() + widgets.moreGamesPopups.size(), c.on ? 2u : 0u);
    // The fixture lives through all the cases while each case makes a new manager, so popups left
    // in these lists would be counted again.
    widgets.newsPopups.clear();
    widgets.moreGamesPopups.clear();
  }
}

TEST_F(NewsQueueTest, TheServiceFetchesTheFilledAddressWithoutThisGamesItems) {
  StartWithNews({Item(1, "lantern"), Item(2, "other"), Item(3, "third"), Item(4, "lantern", "url")});
  // Exactly one download: setting the language, the storage and the tag in turn must not cause
  // several.
  EXPECT_EQ(Targets(), std::vector<std::string>{"/news?game=lantern&lang=en"});
  // Items 1 and 4 carry this game's own key and are gone before the service stores the list.
  EXPECT_EQ(IDs(manager->NewsService()->GetList()), (std::vector<int64_t>{2, 3}));

  manager->RequestChangeLanguage("ja");
  EXPECT_EQ(requester.requests, std::vector<std::string>{"change language 0 ja"});
  // The refresh runs in the background, so the test waits for the second request to reach the
  // server.
  ASSERT_TRUE(poster.RunUntil([&] { return Targets().size() == 2; }));
  EXPECT_EQ(Targets().back(), "/news?game=lantern&lang=ja") << "the service refreshes for the new language";
}

TEST_F(NewsQueueTest, FetchNewsEscapesThePlaceholdersAndKeepsAnAddressWithoutThem) {
  // No tags, so there is no service and every request at the server comes from the direct calls
  // below.
  StartWithNews({}, {});
  // The manager shares the project's game and reads the key at each download, so a change after
  // Init still counts.
  project.Game->GameKey = "lantern & co/1";
  manager->SetNewsURL(URL("/n/{{.GameKey}}?k={{.GameKey}}&l={{.Lang}}"));
  Serve({Item(1, "lantern & co/1"), Item(2, "other")});
  http::Context ctx;
  base::Result<std::vector<data::News>> list = manager->FetchNews(ctx, languagetag::Language::MustParse("zh-Hant"));
  ASSERT_TRUE(list) << list.error().Message();
  EXPECT_EQ(IDs(*list), std::vector<int64_t>{2});
  // Both places of the key are filled, the one in the path included, and both by the query rules:
  // a space becomes "+", "&" becomes "%26" and "/" becomes "%2F".
  EXPECT_EQ(Targets().back(), "/n/lantern+%26+co%2F1?k=lantern+%26+co%2F1&l=zh-Hant");

  // Only the inserted values are escaped. An address that already holds "%7B" must not turn into
  // "%257B".
  manager->SetNewsURL(URL("/plain?x=%7B"));
  ASSERT_TRUE(manager->FetchNews(ctx, languagetag::Language::MustParse("en")));
  EXPECT_EQ(Targets().back(), "/plain?x=%7B");

  Serve({Item(1, "lantern & co/1"), Item(3, "lantern & co/1")});
  list = manager->FetchNews(ctx, languagetag::Language::MustParse("en"));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty()) << "every item was this game's";

  manager->SetNewsURL("");
  // The count is taken before the call, since an empty list alone would not show whether the
  // server was asked.
  const size_t asked = Targets().size();
  list = manager->FetchNews(ctx, languagetag::Language::MustParse("en"));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
  EXPECT_EQ(Targets().size(), asked) << "no address: nothing is fetched";
}

// Both failures come back as an error and not as an empty list, so a caller can tell "no news"
// from "no answer". The prefix names the method and the wrapped text keeps the cause.
TEST_F(NewsQueueTest, FetchNewsFailsOnAFailedAnswerOrAListThatIsNotJSON) {
  StartWithNews({}, {});
  manager->SetNewsURL(URL("/news"));
  http::Context ctx;
  ServeReply({.Status = 404, .Reason = "Not Found"});
  base::Result<std::vector<data::News>> list = manager->FetchNews(ctx, languagetag::Language::MustParse("en"));
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().Message(), "scene: FetchNews: http: HTTP status: 404 Not Found");
  ServeReply({.Body = "[{"});
  list = manager->FetchNews(ctx, languagetag::Language::MustParse("en"));
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().Message(), "scene: FetchNews: news: the list is not JSON");
}

// The popup is open with the old list when a download completes. The new list must wait for the
// poster and arrive without this game's item 6.
TEST_F(NewsQueueTest, AFetchedListReachesTheMoreGamesPopupOnTheFrameLoop) {
  StartWithNews({Item(2, "other")});
  manager->ShowMoreGames();
  ScriptedMoreGamesPopup* more = widgets.moreGamesPopups.back();
  Serve({Item(5, "fifth"), Item(6, "lantern")});
  http::Context ctx;
  ASSERT_TRUE(manager->FetchNews(ctx, languagetag::Language::MustParse("en")));
  EXPECT_EQ(IDs(more->games), std::vector<int64_t>{2}) << "not before the posted task runs";
  poster.RunPending();
  EXPECT_EQ(IDs(more->games), std::vector<int64_t>{5});
}

// One entry meets three ticks: a visible widget stops it before the scene is asked, then the scene
// refuses, then it opens. The entry has to survive the first two unchanged.
TEST_F(NewsQueueTest, AnEntryWaitsWhileAWidgetShowsOrTheSceneRefuses) {
  StartWithNews({Item(2, "other"), Item(3, "third")});
  gamelog::testing::LogCapture logged;
  manager->QueueNewsPopupIfNeeded("third", true);
  EXPECT_EQ(logged.Lines(), std::vector<std::string>{"QueueNewsPopupIfNeeded: gameKey: third, forTitle: true"});

  ASSERT_TRUE(manager->ShowSettings());
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Popup(), nullptr) << "a visible widget holds it";
  // The scene is not even asked while a widget shows, because that check comes earlier in the same
  // condition.
  EXPECT_TRUE(askedForTitle.empty());
  widgets.settings.back()->visible = false;

  allowsNews = false;
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Popup(), nullptr) << "the scene refuses";
  // The entry's own forTitle value reaches the scene.
  EXPECT_EQ(askedForTitle, std::vector<bool>{true});

  allowsNews = true;
  ASSERT_TRUE(Tick());
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(Popup()->itemIDs, std::vector<int64_t>{3});
  EXPECT_TRUE(Popup()->visible);
  EXPECT_EQ(widgets.popupSizes.back(), (Size{960, 540}));
  EXPECT_EQ(requester.requests, (std::vector<std::string>{"preload store " + news::EncodeNews(Item(3, "third")),
                                                          "send analytics open_news 3"}));
  // Three ticks can be read off here. The first has the settings alone, the second adds the
  // scene's update after them, and the third opens the popup ahead of the widgets' input and
  // updates and leaves the scene out.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"settings show", "settings input 960", "settings update",
                                                 "settings input 960", "settings update", "scene update",
                                                 "news set news 3", "news show", "news input 960", "news update",
                                                 "settings input 960", "settings update"}))
      << "opened before the widgets' turn; the scene stands still under it";
}

// An unknown key, an item that is not due and a due item without a game key each use up their
// entry. If one of them went back to the queue, it would be asked about again on every later tick.
TEST_F(NewsQueueTest, AnEntryIsTakenForGoodEvenWhenNothingOpens) {
  StartWithNews({Item(2, "other"), Item(3, "")});
  gamelog::testing::LogCapture logged;
  manager->QueueNewsPopupIfNeeded("nope", false);
  manager->QueueNewsPopupIfNeeded("", false);  // not due yet: the first question starts the clock
  manager->QueueNewsPopupIfNeeded("", false);  // still not due
  // One entry is handled per tick, so three ticks empty the queue and the fourth shows that
  // nothing is left to ask about.
  for (int t = 0; t < 4; ++t) ASSERT_TRUE(Tick());
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(askedForTitle, (std::vector<bool>{false, false, false}));
  EXPECT_NE(storage.Text(news::NewsLastCheckedAtKey), "<absent>");

  MakeNewsDue();
  // With item 2 read, item 3 is the one that is due. Its empty key differs from "lantern", so the
  // download has kept it.
  manager->NewsService()->MarkRead(2);
  MakeNewsDue();
  manager->QueueNewsPopupIfNeeded("", false);  // item 3 is due and has no game key
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Popup(), nullptr);
  std::vector<std::string> lines;
  for (const std::string& line : logged.Lines()) {
    // The lines written on queueing are left out to leave those of the opening. The two entries
    // that were not due log nothing, which is why four entries give just two lines.
    if (line.rfind("QueueNewsPopupIfNeeded", 0) != 0) lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"game key not found: nope",
                                             "gameKey is empty at ShowNewsPopupByGameKeyWithoutWaiting"}));
}

// The due item decides the game, and the game's first item is shown, so an item already marked
// read can open again.
TEST_F(NewsQueueTest, AnEmptyKeyOpensTheFirstItemOfTheDueItemsGame) {
  StartWithNews({Item(2, "other"), Item(3, "third"), Item(4, "third", "url", true)});
  manager->NewsService()->MarkRead(2);
  manager->NewsService()->MarkRead(3);
  MakeNewsDue();
  manager->QueueNewsPopupIfNeeded("", false);
  ASSERT_TRUE(Tick());
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(Popup()->itemIDs, std::vector<int64_t>{3}) << "item 4 is due; its game's first item is 3";
}

// The entry is one that would open at once in the new scene, which allows news and has a matching
// item. That no popup appears therefore shows that the switch emptied the queue.
TEST_F(NewsQueueTest, AcceptedSceneSwitchesEmptyTheQueue) {
  StartWithNews({Item(2, "other")});
  // The refusal keeps the entry in the queue until the switch is asked for.
  allowsNews = false;
  manager->QueueNewsPopupIfNeeded("other", false);
  ASSERT_TRUE(Tick());
  std::unique_ptr<ColourScene> next = NewScene("next");
  next->AllowsNews = [](bool) { return true; };
  manager->GoToWithFading(std::move(next), 0, 0);
  ASSERT_TRUE(Tick());  // "next" becomes current
  ASSERT_TRUE(Tick());
  EXPECT_EQ(TakeLog().back(), "next update");
  EXPECT_EQ(Popup(), nullptr);
}

// The handlers are called directly, as the popup would call them, for a store link, a web link and
// a type that the manager does not follow.
TEST_F(NewsQueueTest, ThePopupsHandlersFollowTheLinkAndMarkTheItemRead) {
  StartWithNews({Item(2, "other", "app"), Item(3, "third", "url"), Item(4, "fourth", "video")});
  manager->QueueNewsPopupIfNeeded("other", false);
  ASSERT_TRUE(Tick());
  ScriptedNewsPopup* popup = Popup();
  ASSERT_NE(popup, nullptr);
  popup->onRead(popup->item);
  EXPECT_EQ(storage.Text(news::ReadNewsIDsKey), "2");

  requester.requests.clear();
  popup->onChecked(popup->item);
  EXPECT_EQ(requester.requests, (std::vector<std::string>{"open store 1 " + news::EncodeNews(Item(2, "other")),
                                                          "send analytics check_news 2"}));
  TakeLog();
  // While an answer is awaited, neither the scene nor the visible popup gets input or updates.
  for (int t = 0; t < 3; ++t) ASSERT_TRUE(Tick());
  EXPECT_TRUE(TakeLog().empty()) << "the manager waits for the store's answer";
  // The answer has to carry the ID of the request, here 1, the first that the manager gave out.
  manager->RespondOpenStore(1);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"news input 960", "news update"}));

  popup->visible = false;
  // Hiding alone keeps the popup for reuse; it is the closed state that makes the manager drop it
  // in the next tick.
  popup->closed = true;
  ASSERT_TRUE(Tick());
  manager->QueueNewsPopupIfNeeded("third", false);
  requester.requests.clear();
  ASSERT_TRUE(Tick());
  ASSERT_EQ(widgets.newsPopups.size(), 2u) << "a closed popup is dropped and the next made anew";
  // Fetched anew, since the old pointer belongs to the popup that was dropped.
  popup = Popup();
  EXPECT_EQ(requester.requests, std::vector<std::string>{"send analytics open_news 3"}) << "no preload for a url";
  requester.requests.clear();
  popup->onChecked(popup->item);
  // The text ends in a space because the address sent is empty. The ID has moved on to 2.
  EXPECT_EQ(requester.requests, (std::vector<std::string>{"open url 2 ", "send analytics check_news 3"}));
  manager->RespondOpenURL(2);
  ASSERT_TRUE(Tick());

  requester.requests.clear();
  // The item passed is not the one on show: the handler goes by its argument. Its link type starts
  // no request and no wait, so the report alone is sent.
  popup->onChecked(Item(4, "fourth", "video"));
  EXPECT_EQ(requester.requests, std::vector<std::string>{"send analytics check_news 4"}) << "another link: nothing";
}

// Follows the list from opening to the chosen game and back, and shows that this popup outlives
// being hidden.
TEST_F(NewsQueueTest, MoreGamesListsTheOtherGamesAndFollowsTheChosenOne) {
  StartWithNews({Item(2, "other"), Item(3, "third", "url", true), Item(4, "fourth")});
  manager->ShowMoreGames();
  ASSERT_EQ(widgets.moreGamesPopups.size(), 1u);
  ScriptedMoreGamesPopup* more = widgets.moreGamesPopups.back();
  EXPECT_EQ(IDs(more->games), (std::vector<int64_t>{2, 4})) << "popup-only items are not listed";
  EXPECT_TRUE(more->visible);
  // Nothing was chosen yet, so the value is empty and the text ends in a space.
  EXPECT_EQ(requester.requests, std::vector<std::string>{"send analytics open_gamelink "});
  requester.requests.clear();
  more->onGameSelected(more->games.back());
  EXPECT_EQ(requester.requests, (std::vector<std::string>{"open store 1 " + news::EncodeNews(Item(4, "fourth")),
                                                          "send analytics click_gamelink fourth"}));
  // Choosing a game made the manager wait for the store, and this answer ends the wait.
  manager->RespondOpenStore(1);
  ASSERT_TRUE(Tick());
  // Hidden but not closed, so the second call has to show the same popup again, and the pointer
  // taken above stays good.
  more->visible = false;
  manager->ShowMoreGames();
  EXPECT_EQ(widgets.moreGamesPopups.size(), 1u) << "made once";
  EXPECT_TRUE(more->visible);
}

}  // namespace
}  // namespace scene
