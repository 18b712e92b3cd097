// news: the list of news items from the maker's web service, and when the
// next unread one may pop up. The scene manager makes the service only when
// the build's tags hold "news" and a news address is known; it hands in the
// fetcher (which fills the address and downloads), the key-value storage,
// the clock and the poster of tasks onto the frame-loop thread.
//
// The first fetch starts on a background task when the service is made;
// when it ends, successfully or not, the service is ready, with the fetched
// list or the one stored before. An item pops up no sooner than 900 seconds
// after the clock started (the first question) or after the last item was
// read.
//
//   auto service = news::New(fetcher, storage, timer, poster, lang);
//   if (service->IsReady()) if (auto item = service->AvailableNews()) ...
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/task_group.h"
#include "internal/data/news.h"
#include "internal/http/context.h"
#include "internal/languagetag/languagetag.h"
#include "internal/news/services.h"

namespace news {

inline constexpr int64_t NewsDelay = 900;

// The keys of the local storage.
inline constexpr const char* NewsKey = "news";
inline constexpr const char* ReadNewsIDsKey = "readNewsIds";
inline constexpr const char* NewsLastCheckedAtKey = "newsLastCheckedAt";

class NewsFetcher {
 public:
  virtual ~NewsFetcher() = default;
  // Runs on a background task; the context ends when the service goes.
  virtual base::Result<std::vector<data::News>> FetchNews(const http::Context& ctx,
                                                          const languagetag::Language& lang) = 0;
};

class Timer {
 public:
  virtual ~Timer() = default;
  // Unix seconds.
  virtual int64_t Now() = 0;
};

class News {
 public:
  // Cancels the running fetches and waits for their tasks, which end soon.
  ~News();
  News(const News&) = delete;
  News& operator=(const News&) = delete;

  bool IsReady() const;
  // A language other than the one fetched for: fetch again, on a
  // background task (errors go to the log).
  void Update(const languagetag::Language& lang);

  // The items not marked popup-only, in stored order: the other games.
  std::vector<data::News> GetList() const;
  std::optional<data::News> GetByID(int64_t id) const;
  std::optional<data::News> GetByGameKey(std::string_view gameKey) const;
  // The item to pop up now: none while the clock has run less than 900
  // seconds (the first question only starts it), else the first unread.
  std::optional<data::News> AvailableNews();
  // Records the item as read, which starts the clock again.
  void MarkRead(int64_t id);

 private:
  friend std::unique_ptr<News> New(NewsFetcher& fetcher, LocalStorage& localStorage, Timer& timer,
                                   TaskPoster& taskPoster, const languagetag::Language& lang);
  // What the service's tasks and the tasks they post share; a posted task
  // that runs after the service went finds it gone.
  struct Shared {
    // Guards everything below and every use of the local storage, which
    // the background task and the frame loop both make.
    mutable std::mutex Mutex;
    std::vector<data::News> List;
    bool Ready = false;
  };
  News(NewsFetcher& fetcher, LocalStorage& localStorage, Timer& timer, TaskPoster& taskPoster,
       const languagetag::Language& lang);
  void StartFirstFetch();
  base::Result<void> Fetch(const languagetag::Language& lang);
  std::vector<int64_t> ReadIDs();

  NewsFetcher& fetcher_;
  LocalStorage& localStorage_;
  Timer& timer_;
  TaskPoster& taskPoster_;
  languagetag::Language lang_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  http::Context ctx_;
  // Last: its tasks end before the rest goes.
  base::TaskGroup tasks_;
};

std::unique_ptr<News> New(NewsFetcher& fetcher, LocalStorage& localStorage, Timer& timer, TaskPoster& taskPoster,
                          const languagetag::Language& lang);

}  // namespace news
