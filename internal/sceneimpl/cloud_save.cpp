/*
 * Uploads the saved progress and brings the outcome back to whoever polls for it. Start hands URL
 * and bytes to a background task; there Upload builds the JSON body, sends it and reads the key
 * from the reply. The task leaves the result in outcome_, where TakeOutcome picks it up. outcome_
 * and running_ are shared between the task and the callers, and mutex_ guards both.
 */
#include "internal/sceneimpl/cloud_save.h"

#include <nlohmann/json.hpp>

#include "internal/gamelog/gamelog.h"
#include "internal/http/http.h"

namespace sceneimpl {

// Joins three bytes into a 24-bit number and cuts it into four 6-bit indexes into Alphabet. One
// byte left over gives two digits and "==": "f" is 0x660000, so indexes 25 and 32, "Zg==".
std::string Base64(std::span<const uint8_t> bytes) {
  static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(Alphabet[(n >> shift) & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t n = uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= uint32_t{bytes[i + 1]} << 8;
    out.push_back(Alphabet[(n >> 18) & 63]);
    out.push_back(Alphabet[(n >> 12) & 63]);
    out.push_back(rest == 2 ? Alphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string PathEscape(std::string_view segment) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that a byte above 127 gives a Hex index of 8 to 15 and not a negative one. "/" is
  // 0x2F and becomes "%2F", which keeps the key within one path segment.
  for (unsigned char c : segment) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(Hex[c >> 4]);
      out.push_back(Hex[c & 15]);
    }
  }
  return out;
}

std::string CloudSaveURL(std::string_view baseURL, std::string_view gameKey) {
  return std::string(baseURL) + "/games/" + PathEscape(gameKey) + "/playerGameData";
}

std::vector<uint8_t> CloudSaveRequestBody(std::span<const uint8_t> progress) {
  // Raw progress bytes need not be UTF-8, and dump() throws on a string that is not; Base64 text
  // is plain ASCII.
  const std::string json = nlohmann::json{{"data", Base64(progress)}}.dump();
  return {json.begin(), json.end()};
}

base::Result<std::string> CloudSaveSecretKey(std::span<const uint8_t> body) {
  // With exceptions turned off, malformed or empty input gives a discarded value, tested below.
  const nlohmann::json j = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return base::Fail("sceneimpl: the cloud save reply is not a JSON object");
  auto key = j.find("secretKey");
  if (key == j.end() || key->is_null()) return std::string();
  if (!key->is_string()) return base::Fail("sceneimpl: the cloud save reply's secretKey is not a string");
  return key->get<std::string>();
}

// tasks_ is the last member and so destroyed first, while the mutex and the fields its task uses
// still exist.
CloudSave::~CloudSave() { ctx_.Cancel(); }

// A call during a running upload is dropped, its progress with it; otherwise an outcome not yet
// taken is discarded.
void CloudSave::Start(std::string url, std::vector<uint8_t> progress) {
  {
    std::lock_guard lock(mutex_);
    if (running_) return;
    running_ = true;
    outcome_.reset();
  }
  tasks_.Go([this, url = std::move(url), progress = std::move(progress)] {
    // Runs without the lock, so Running and TakeOutcome do not block for the length of the
    // request.
    Outcome outcome = Upload(url, progress);
    std::lock_guard lock(mutex_);
    // Set under the same lock as running_: whoever sees the upload ended also finds its outcome.
    outcome_ = std::move(outcome);
    running_ = false;
  });
}

bool CloudSave::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

// Hands an outcome out once; the next call gets none until another upload ends.
std::optional<CloudSave::Outcome> CloudSave::TakeOutcome() {
  std::lock_guard lock(mutex_);
  return std::exchange(outcome_, std::nullopt);
}

CloudSave::Outcome CloudSave::Upload(const std::string& url, const std::vector<uint8_t>& progress) {
  http::Request request{.Method = "PUT", .URL = url, .Body = CloudSaveRequestBody(progress),
                        .ContentType = "application/json", .Timeout = timeout_};
  base::Result<http::Response> reply = client_.Send(ctx_, request);
  if (!reply) {
    gamelog::Printf("sceneimpl: cloud save: %v", reply.error());
    return {"Cloudsave error", true};
  }
  // A status such as 302 passes here, but its body must still be a JSON object.
  if (reply->StatusCode >= 400) {
    gamelog::Printf("sceneimpl: cloud save: HTTP status: %s", reply->Status);
    return {"Cloudsave error", true};
  }
  base::Result<std::string> key = CloudSaveSecretKey(reply->Body);
  if (!key) {
    gamelog::Printf("%v: %s", key.error(), std::string(reply->Body.begin(), reply->Body.end()));
    return {"Cloudsave error", true};
  }
  return {"Cloudsave succeeded " + *key, false};
}

}  // namespace sceneimpl
