/*
 * Drives the news service with a scripted fetcher, in-memory storage, a hand-set clock and a
 * poster whose tasks run only when the test runs them. Most tests start a ready service through
 * the fixture, then move the clock or rewrite the stored text and look at which item is due. The
 * last ones deal with threads: refetching, overlapping storage use, and destruction while a fetch
 * is blocked.
 */
#include "internal/news/news.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "internal/news/json.h"
#include "internal/news/testing/stand_ins.h"

namespace news {
namespace {

using testing::Item;

std::vector<int64_t> IDs(const std::vector<data::News>& list) {
  std::vector<int64_t> ids;
  for (const data::News& n : list) ids.push_back(n.ID);
  return ids;
}

std::optional<int64_t> IDOf(const std::optional<data::News>& n) {
  return n ? std::optional<int64_t>(n->ID) : std::nullopt;
}

// A test's service is a local of its body, so it is destroyed before these members, to which it
// holds references.
class NewsTest : public ::testing::Test {
 protected:
  std::unique_ptr<News> Start(std::vector<data::News> answer) {
    fetcher_.Answer(std::move(answer));
    std::unique_ptr<News> service = New(fetcher_, storage_, timer_, poster_, languagetag::Language::MustParse("en"));
    // The fetch waits for a task it posts, so without this pumping a successful first fetch would
    // never finish.
    poster_.RunUntilReady(*service);
    EXPECT_TRUE(service->IsReady());
    return service;
  }

  testing::ScriptedFetcher fetcher_;
  testing::MemoryStorage storage_;
  testing::ManualTimer timer_;
  testing::FramePoster poster_;
};

TEST_F(NewsTest, AnItemPopsUpOnlyOnceTheClockHasRun900Seconds) {
  auto service = Start({Item(1, "a"), Item(2, "b")});
  const int64_t start = timer_.Seconds;
  EXPECT_EQ(IDOf(service->AvailableNews()), std::nullopt) << "the first question starts the clock";
  EXPECT_EQ(storage_.Text(NewsLastCheckedAtKey), std::to_string(start));
  timer_.Seconds = start + 899;
  EXPECT_EQ(IDOf(service->AvailableNews()), std::nullopt);
  timer_.Seconds = start + 900;
  EXPECT_EQ(IDOf(service->AvailableNews()), std::nullopt) << "not while the stored time + 900 reaches now";
  // The first second at which start + 900 is below now.
  timer_.Seconds = start + 901;
  EXPECT_EQ(IDOf(service->AvailableNews()), 1);

  service->MarkRead(1);
  EXPECT_EQ(storage_.Text(ReadNewsIDsKey), "1");
  EXPECT_EQ(storage_.Text(NewsLastCheckedAtKey), std::to_string(start + 901));
  timer_.Seconds = start + 901 + 900;
  EXPECT_EQ(IDOf(service->AvailableNews()), std::nullopt) << "reading starts the clock again";
  // The clock restarted at start + 901, so the next item is due 901 seconds after that.
  timer_.Seconds = start + 901 + 901;
  EXPECT_EQ(IDOf(service->AvailableNews()), 2);

  // Item 1 is already read, so marking it again must not store the new time.
  timer_.Seconds += 5000;
  service->MarkRead(1);
  EXPECT_EQ(storage_.Text(NewsLastCheckedAtKey), std::to_string(start + 901)) << "a read item moves nothing";
  service->MarkRead(2);
  // Well past the delay, so the empty answer can only come from both items being read.
  timer_.Seconds += 5000;
  EXPECT_EQ(IDOf(service->AvailableNews()), std::nullopt) << "all read";
  EXPECT_EQ(storage_.Text(ReadNewsIDsKey), "1,2");
}

TEST_F(NewsTest, ReadIDsSkipWhatIsNotANumberAndABadClockCountsAsZero) {
  auto service = Start({Item(3, "a"), Item(4, "b"), Item(5, "c")});
  // Ids 3 and 5 count as read despite the stray "x", which leaves 4 as the first unread item.
  storage_.SetText(ReadNewsIDsKey, "3,x,5");
  // Text that is no number is taken as time 0, so the delay ended long ago and an item is due at
  // once.
  storage_.SetText(NewsLastCheckedAtKey, "yesterday");
  EXPECT_EQ(IDOf(service->AvailableNews()), 4);
  service->MarkRead(4);
  EXPECT_EQ(storage_.Text(ReadNewsIDsKey), "3,5,4");
}

TEST_F(NewsTest, APopupOnlyItemPopsUpButIsNotListed) {
  auto service = Start({Item(7, "k7", true), Item(8, "k8"), Item(9, "k9")});
  EXPECT_EQ(IDs(service->GetList()), (std::vector<int64_t>{8, 9}));
  // A clock started at 0 makes an item due now, without a first question and a wait.
  storage_.SetText(NewsLastCheckedAtKey, "0");
  EXPECT_EQ(IDOf(service->AvailableNews()), 7);
  EXPECT_EQ(IDOf(service->GetByGameKey("k9")), 9);
  EXPECT_EQ(IDOf(service->GetByID(7)), 7);
  EXPECT_EQ(service->GetByID(70), std::nullopt);
  // No item here has an empty key, so an empty search finds nothing.
  EXPECT_EQ(service->GetByGameKey(""), std::nullopt);
}

TEST_F(NewsTest, TheFetchedListIsStoredAndAFailedFetchFallsBackToIt) {
  {
    // The inner scope ends this service before the next one starts; the storage stays and carries
    // the list over.
    auto service = Start({Item(1, "a"), Item(2, "b")});
    EXPECT_EQ(DecodeNewsList(storage_.Get(NewsKey).value()).value(), (std::vector<data::News>{Item(1, "a"), Item(2, "b")}));
  }
  fetcher_.Answer(base::Fail("web: down"));
  auto offline = New(fetcher_, storage_, timer_, poster_, languagetag::Language::MustParse("en"));
  poster_.RunUntilReady(*offline);
  ASSERT_TRUE(offline->IsReady()) << "ready after a failed download";
  EXPECT_EQ(IDs(offline->GetList()), (std::vector<int64_t>{1, 2}));

  // With neither a download nor a stored list, the service must still become ready, only with
  // nothing to show.
  testing::MemoryStorage empty;
  auto nothing = New(fetcher_, empty, timer_, poster_, languagetag::Language::MustParse("en"));
  poster_.RunUntilReady(*nothing);
  ASSERT_TRUE(nothing->IsReady());
  EXPECT_TRUE(nothing->GetList().empty());
}

TEST_F(NewsTest, ANewLanguageFetchesAgain) {
  auto service = Start({Item(1, "a")});
  // The same language must not fetch, which the recorded languages at the end confirm: "en"
  // appears once, from the first fetch.
  service->Update(languagetag::Language::MustParse("en"));
  fetcher_.Answer(std::vector<data::News>{Item(5, "ja-only")});
  service->Update(languagetag::Language::MustParse("ja"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The new list is installed only by a posted task, so the loop keeps running frames. The
  // deadline turns a missing update into a failed check rather than a hang.
  while (IDs(service->GetList()) != std::vector<int64_t>{5} && std::chrono::steady_clock::now() < deadline) {
    poster_.RunPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(IDs(service->GetList()), std::vector<int64_t>{5}) << "the list changes on the frame loop";
  EXPECT_EQ(fetcher_.Languages(), (std::vector<std::string>{"en", "ja"}));
}

// The first fetch's task reads the stored list while the frame loop asks
// for the due item: the storage must never see both at once.
TEST_F(NewsTest, TheStorageIsNeverUsedByTheTaskAndTheFrameLoopAtOnce) {
  for (int round = 0; round < 20; round++) {
    fetcher_.Answer(std::vector<data::News>{Item(1, "a"), Item(2, "b")});
    auto service = New(fetcher_, storage_, timer_, poster_, languagetag::Language::MustParse("en"));
    while (!service->IsReady()) {
      poster_.RunPending();
      (void)service->AvailableNews();
      // Each round's number is a new id, so the first call in a round writes to the storage and
      // later ones only read it.
      service->MarkRead(round);
    }
  }
  EXPECT_EQ(storage_.Overlaps(), 0);
}

TEST_F(NewsTest, TheServiceGoesAtOnceWhileItsFetchHangsOrItsTaskWaitsForTheFrameLoop) {
  // The first pass blocks inside the fetcher, the second in the wait for a posted task that no
  // frame runs. Cancellation has to end both.
  for (bool hang : {true, false}) {
    testing::ScriptedFetcher fetcher;
    if (hang) fetcher.HangUntilCancelled();
    const auto start = std::chrono::steady_clock::now();
    {
      auto service = New(fetcher, storage_, timer_, poster_, languagetag::Language::MustParse("en"));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // The block's end destroys the service, so the time measured below includes waiting for its
      // background task.
      EXPECT_FALSE(service->IsReady());
    }  // the frame loop never runs the posted task
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "hang " << hang;
  }
  // The second pass left its task in the queue. Running it now must not write the list, as the
  // service's shared state is gone.
  poster_.RunPending();  // a task posted for a service that is gone does nothing
  EXPECT_EQ(storage_.Text(NewsKey), "<absent>");
}

}  // namespace
}  // namespace news
