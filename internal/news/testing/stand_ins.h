// Test support: the news service's services as a test drives them: a
// fetcher answering from a script, storage in memory that notices
// overlapping use, a clock set by hand and a poster whose tasks the test
// runs as the frame loop would.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/news/news.h"

namespace news::testing {

class ScriptedFetcher final : public NewsFetcher {
 public:
  base::Result<std::vector<data::News>> FetchNews(const http::Context& ctx, const languagetag::Language& lang) override;
  // The answer of every later fetch.
  void Answer(base::Result<std::vector<data::News>> answer);
  // Later fetches wait until their context ends, then fail.
  void HangUntilCancelled();
  std::vector<std::string> Languages() const;

 private:
  mutable std::mutex mutex_;
  base::Result<std::vector<data::News>> answer_ = std::vector<data::News>{};
  bool hang_ = false;
  std::vector<std::string> languages_;
};

class MemoryStorage final : public LocalStorage {
 public:
  std::optional<std::vector<uint8_t>> Get(const std::string& key) override;
  void Set(const std::string& key, std::vector<uint8_t> value) override;
  std::string Text(const std::string& key);
  void SetText(const std::string& key, const std::string& value);
  // Calls that ran while another was running (on another thread).
  int Overlaps() const { return overlaps_; }

 private:
  void Enter();
  void Leave();
  std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> values_;
  std::atomic<int> inside_{0};
  std::atomic<int> overlaps_{0};
};

class ManualTimer final : public Timer {
 public:
  int64_t Now() override { return Seconds; }
  int64_t Seconds = 1'700'000'000;
};

class FramePoster final : public TaskPoster {
 public:
  void PostTask(std::function<void()> task) override;
  // Runs the tasks posted so far, as an update would.
  void RunPending();
  // Runs the frame loop's part until the service is ready.
  void RunUntilReady(const News& service);

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

data::News Item(int64_t id, std::string gameKey, bool popupOnly = false);

}  // namespace news::testing
