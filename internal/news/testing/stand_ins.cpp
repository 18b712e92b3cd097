/*
 * Implements the test doubles that the news tests run the service on. The fetcher and the poster
 * are called from background tasks while the test thread scripts and pumps them, so each guards
 * its state with its own mutex. The storage also counts calls that overlap, which shows whether
 * the service's own lock keeps them apart.
 */
#include "internal/news/testing/stand_ins.h"

#include <chrono>
#include <thread>

namespace news::testing {

base::Result<std::vector<data::News>> ScriptedFetcher::FetchNews(const http::Context& ctx,
                                                                 const languagetag::Language& lang) {
  // The flag is copied under the lock and the wait happens outside it, so Answer and Languages do
  // not block behind a hanging fetch. The language is recorded first, so fetches that fail or hang
  // are listed too.
  bool hang;
  {
    std::lock_guard lock(mutex_);
    languages_.push_back(lang.String());
    hang = hang_;
  }
  if (hang) {
    while (ctx.Sleep(std::chrono::hours(1))) {
    }
    return base::Fail("fetcher: %w", http::ErrCancelled());
  }
  std::lock_guard lock(mutex_);
  return answer_;
}

void ScriptedFetcher::Answer(base::Result<std::vector<data::News>> answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

void ScriptedFetcher::HangUntilCancelled() {
  std::lock_guard lock(mutex_);
  hang_ = true;
}

std::vector<std::string> ScriptedFetcher::Languages() const {
  std::lock_guard lock(mutex_);
  return languages_;
}

void MemoryStorage::Enter() {
  // A count above zero before the increment means another call is still inside. Get and Set come
  // here before taking mutex_, which would otherwise hide the overlap.
  if (inside_.fetch_add(1) > 0) overlaps_++;
  // Long enough for another thread's call to land inside this one when
  // nothing keeps them apart.
  std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void MemoryStorage::Leave() { inside_.fetch_sub(1); }

std::optional<std::vector<uint8_t>> MemoryStorage::Get(const std::string& key) {
  Enter();
  std::optional<std::vector<uint8_t>> value;
  {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end()) value = it->second;
  }
  Leave();
  return value;
}

void MemoryStorage::Set(const std::string& key, std::vector<uint8_t> value) {
  Enter();
  {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
  }
  Leave();
}

// Skips Enter, as SetText does, so a test's own look at the storage is neither delayed nor
// counted.
std::string MemoryStorage::Text(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return it == values_.end() ? "<absent>" : std::string(it->second.begin(), it->second.end());
}

void MemoryStorage::SetText(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::vector<uint8_t>(value.begin(), value.end());
}

void FramePoster::PostTask(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  posted_.notify_all();
}

void FramePoster::RunPending() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    // The queue is emptied first and the tasks run unlocked, so a task may post another, which
    // then waits for the next call.
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task();
}

void FramePoster::RunUntilReady(const News& service) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!service.IsReady() && std::chrono::steady_clock::now() < deadline) {
    {
      std::unique_lock lock(mutex_);
      // The wait is short because becoming ready signals nothing here: after a failed download the
      // service gets ready without posting a task.
      posted_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !tasks_.empty(); });
    }
    RunPending();
  }
}

data::News Item(int64_t id, std::string gameKey, bool popupOnly) {
  data::News n;
  n.ID = id;
  n.Title = "Title " + std::to_string(id);
  n.GameKey = std::move(gameKey);
  n.LinkType = "app";
  n.PopupOnly = popupOnly;
  return n;
}

}  // namespace news::testing
