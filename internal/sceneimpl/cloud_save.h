// The hidden upload of the saved game to the maker's web service: a PUT of
// {"data": "<the progress in standard Base64>"} as JSON to
// "/games/<game key>/playerGameData" (the key escaped as one path segment),
// answered by {"secretKey": "..."}, the key under which the service keeps
// it. The upload runs on a background task with a time limit, and only a
// status below 400 counts as success.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/task_group.h"
#include "internal/http/context.h"

namespace http {
class Client;
}

namespace sceneimpl {

// RFC 4648, section 4, with padding.
std::string Base64(std::span<const uint8_t> bytes);
// RFC 3986 percent-encoding of everything but the unreserved characters.
std::string PathEscape(std::string_view segment);
std::string CloudSaveURL(std::string_view baseURL, std::string_view gameKey);
std::vector<uint8_t> CloudSaveRequestBody(std::span<const uint8_t> progress);
// The "secretKey" of a reply (empty when absent); an error when the body is
// not a JSON object.
base::Result<std::string> CloudSaveSecretKey(std::span<const uint8_t> body);

// One upload at a time, on a task of its own; its answer is taken on the
// frame loop. Going cancels a running upload and waits for its task.
class CloudSave {
 public:
  CloudSave(http::Client& client, std::chrono::milliseconds timeout) : client_(client), timeout_(timeout) {}
  ~CloudSave();
  CloudSave(const CloudSave&) = delete;
  CloudSave& operator=(const CloudSave&) = delete;

  void Start(std::string url, std::vector<uint8_t> progress);
  bool Running() const;
  // The line to show once the upload has ended: "Cloudsave succeeded <key>"
  // or "Cloudsave error"; none while it runs or when none ran. Failures
  // also say so in `failed`.
  struct Outcome {
    std::string Line;
    bool Failed = false;
  };
  std::optional<Outcome> TakeOutcome();

 private:
  Outcome Upload(const std::string& url, const std::vector<uint8_t>& progress);

  http::Client& client_;
  const std::chrono::milliseconds timeout_;
  mutable std::mutex mutex_;
  bool running_ = false;
  std::optional<Outcome> outcome_;
  http::Context ctx_;
  base::TaskGroup tasks_;
};

}  // namespace sceneimpl
