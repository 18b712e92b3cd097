/*
 * Keeps a list of news items fresh and decides which unread one is due. A background task
 * downloads the list, then posts a task that installs and stores it on the frame loop, and waits
 * for that task or for cancellation. The first fetch afterwards loads whatever is in storage and
 * marks the service ready. One mutex in the shared state covers the list, the ready flag and the
 * storage, where the read ids and the last clock start are kept as decimal text.
 */
#include "internal/news/news.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>

#include "internal/gamelog/gamelog.h"
#include "internal/news/json.h"

namespace news {
namespace {

std::vector<uint8_t> BytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// A decimal integer and nothing else.
std::optional<int64_t> ParseInt(std::string_view s) {
  int64_t v = 0;
  const std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character that does not fit, so "12x" is caught by the end
  // pointer and an overflowing number by the error code.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Set once by the posted task, or never when the frame loop stopped
// running tasks; the fetch waits for it or for its context's end.
struct Ran {
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Done = false;
  bool Cancelled = false;
};

}  // namespace

std::unique_ptr<News> New(NewsFetcher& fetcher, LocalStorage& localStorage, Timer& timer, TaskPoster& taskPoster,
                          const languagetag::Language& lang) {
  std::unique_ptr<News> service(new News(fetcher, localStorage, timer, taskPoster, lang));
  service->StartFirstFetch();
  return service;
}

News::News(NewsFetcher& fetcher, LocalStorage& localStorage, Timer& timer, TaskPoster& taskPoster,
           const languagetag::Language& lang)
    : fetcher_(fetcher), localStorage_(localStorage), timer_(timer), taskPoster_(taskPoster), lang_(lang) {}

// Cancelling wakes a Fetch that waits for its posted task. Then tasks_, declared last, is
// destroyed first, while the members its tasks use still exist.
News::~News() { ctx_.Cancel(); }

void News::StartFirstFetch() {
  // The task gets its own copy, since Update may change lang_ while the fetch runs.
  const languagetag::Language lang = lang_;
  tasks_.Go([this, lang] {
    if (base::Result<void> fetched = Fetch(lang); !fetched) gamelog::Print(fetched.error().Message());
    // The list stored before stands in for a failed download.
    std::lock_guard lock(shared_->Mutex);
    // This also runs after a successful fetch, when storage already holds the new list. Text that
    // does not decode leaves the list as it was.
    const std::vector<uint8_t> stored = localStorage_.Get(NewsKey).value_or(std::vector<uint8_t>());
    if (!stored.empty()) {
      base::Result<std::vector<data::News>> list = DecodeNewsList(stored);
      if (list) {
        shared_->List = std::move(*list);
      } else {
        gamelog::Print(list.error().Message());
      }
    }
    // Set under the same lock as the list, so a caller that sees the service ready also sees the
    // list loaded above.
    shared_->Ready = true;
  });
}

base::Result<void> News::Fetch(const languagetag::Language& lang) {
  base::Result<std::vector<data::News>> list = fetcher_.FetchNews(ctx_, lang);
  if (!list) return base::Fail(list.error());
  // The text has to be made before the list is moved into the posted task.
  std::string json = EncodeNewsList(*list);
  auto ran = std::make_shared<Ran>();
  // The posted task may outlive the service. It holds the state weakly and touches the storage
  // only if that state is still there, while ran is shared so that it outlasts this call.
  std::weak_ptr<Shared> shared = shared_;
  LocalStorage* storage = &localStorage_;
  taskPoster_.PostTask([shared, storage, ran, list = std::move(*list), json = std::move(json)]() mutable {
    if (std::shared_ptr<Shared> s = shared.lock()) {
      std::lock_guard lock(s->Mutex);
      s->List = std::move(list);
      storage->Set(NewsKey, BytesOf(json));
    }
    // The service's lock is released by now, and Done is set even when the service is gone.
    std::lock_guard lock(ran->Mutex);
    ran->Done = true;
    ran->Changed.notify_all();
  });
  // The context's lock comes before the wait's (the hook runs under it), so
  // the wait never asks the context while it holds its own lock.
  const http::Context::Hook wake(ctx_, [ran] {
    std::lock_guard lock(ran->Mutex);
    ran->Cancelled = true;
    ran->Changed.notify_all();
  });
  std::unique_lock lock(ran->Mutex);
  // The flags are checked before sleeping, so a signal that came earlier is not lost. A cancelled
  // wait also returns success, so it logs nothing.
  ran->Changed.wait(lock, [&] { return ran->Done || ran->Cancelled; });
  return {};
}

bool News::IsReady() const {
  std::lock_guard lock(shared_->Mutex);
  return shared_->Ready;
}

// lang_ has no lock, so calls must come from one thread. The old list stays visible, and the
// service stays ready, until the new one is installed.
void News::Update(const languagetag::Language& lang) {
  if (lang == lang_) return;
  lang_ = lang;
  tasks_.Go([this, lang] {
    if (base::Result<void> fetched = Fetch(lang); !fetched) gamelog::Print(fetched.error().Message());
  });
}

std::vector<data::News> News::GetList() const {
  std::lock_guard lock(shared_->Mutex);
  std::vector<data::News> list;
  std::copy_if(shared_->List.begin(), shared_->List.end(), std::back_inserter(list),
               [](const data::News& n) { return !n.PopupOnly; });
  return list;
}

std::optional<data::News> News::GetByID(int64_t id) const {
  std::lock_guard lock(shared_->Mutex);
  for (const data::News& n : shared_->List) {
    if (n.ID == id) return n;
  }
  return std::nullopt;
}

std::optional<data::News> News::GetByGameKey(std::string_view gameKey) const {
  std::lock_guard lock(shared_->Mutex);
  for (const data::News& n : shared_->List) {
    if (n.GameKey == gameKey) return n;
  }
  return std::nullopt;
}

// Takes no lock: the caller must already hold the shared mutex, which cannot be locked twice by
// one thread. Pieces that are not integers are dropped, so "3,x,5" gives 3 and 5, and empty text
// gives no ids.
std::vector<int64_t> News::ReadIDs() {
  const std::vector<uint8_t> stored = localStorage_.Get(ReadNewsIDsKey).value_or(std::vector<uint8_t>());
  const std::string_view text(reinterpret_cast<const char*>(stored.data()), stored.size());
  std::vector<int64_t> ids;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    if (std::optional<int64_t> id = ParseInt(text.substr(start, comma - start))) ids.push_back(*id);
    start = comma + 1;
  }
  return ids;
}

// Returns the same item on each call until MarkRead records it. The comparison is strict: with a
// stored time of 1000, the answer is still none at 1900 and an item can come at 1901.
std::optional<data::News> News::AvailableNews() {
  std::lock_guard lock(shared_->Mutex);
  const int64_t now = timer_.Now();
  const std::vector<uint8_t> checked = localStorage_.Get(NewsLastCheckedAtKey).value_or(std::vector<uint8_t>());
  if (checked.empty()) {
    localStorage_.Set(NewsLastCheckedAtKey, BytesOf(std::to_string(now)));
    return std::nullopt;
  }
  const int64_t last = ParseInt(std::string_view(reinterpret_cast<const char*>(checked.data()), checked.size()))
                           .value_or(0);
  // Wrapping, as the stored time may be anything.
  if (static_cast<int64_t>(static_cast<uint64_t>(last) + NewsDelay) >= now) return std::nullopt;
  const std::vector<int64_t> read = ReadIDs();
  for (const data::News& n : shared_->List) {
    if (std::find(read.begin(), read.end(), n.ID) == read.end()) return n;
  }
  return std::nullopt;
}

// An id already recorded returns early and leaves the clock alone. Otherwise the text is rebuilt
// from the parsed ids, so marking 4 turns "3,x,5" into "3,5,4".
void News::MarkRead(int64_t id) {
  std::lock_guard lock(shared_->Mutex);
  std::vector<int64_t> read = ReadIDs();
  if (std::find(read.begin(), read.end(), id) != read.end()) return;
  read.push_back(id);
  std::string joined;
  for (size_t i = 0; i < read.size(); i++) {
    if (i > 0) joined += ",";
    joined += std::to_string(read[i]);
  }
  localStorage_.Set(ReadNewsIDsKey, BytesOf(joined));
  localStorage_.Set(NewsLastCheckedAtKey, BytesOf(std::to_string(timer_.Now())));
}

}  // namespace news
