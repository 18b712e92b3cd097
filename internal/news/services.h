// The services the news service runs on, which the scene manager hands to
// it from the shell: the key-value storage of the platform and the poster
// of tasks onto the frame-loop thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace news {

// Bytes by key; nothing for a key never set. The news service guards every
// use with its own lock.
class LocalStorage {
 public:
  virtual ~LocalStorage() = default;
  virtual std::optional<std::vector<uint8_t>> Get(const std::string& key) = 0;
  virtual void Set(const std::string& key, std::vector<uint8_t> value) = 0;
};

// Runs a function on the frame-loop thread at the start of a later update.
// Callable from any thread.
class TaskPoster {
 public:
  virtual ~TaskPoster() = default;
  virtual void PostTask(std::function<void()> task) = 0;
};

}  // namespace news
