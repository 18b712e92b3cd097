// Test support: a clock whose time moves only when a test or a retry wait
// moves it, and a temporary folder removed with its object.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "internal/http/http.h"

namespace http::testing {

inline std::vector<uint8_t> BytesOf(std::string_view text) { return {text.begin(), text.end()}; }
inline std::string TextOf(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Sleep does not wait: it records the duration, advances the time by it
// and answers whether the context still runs.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t nowNanoseconds = int64_t{1'700'000'000} * 1'000'000'000) : now_(nowNanoseconds) {}
  int64_t NowNanoseconds() override;
  bool Sleep(const Context& ctx, std::chrono::nanoseconds duration) override;
  void Advance(std::chrono::nanoseconds duration);
  std::vector<std::chrono::nanoseconds> Waits() const;

 private:
  mutable std::mutex mutex_;
  int64_t now_;
  std::vector<std::chrono::nanoseconds> waits_;
};

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace http::testing
