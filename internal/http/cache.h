// Cache: the disk cache of web answers that declared a positive max-age,
// one file per address in a folder of this program's own inside the user's
// cache folder ("<cache>/zembrook-player/http"). A file is named by the
// SHA-1 digest of the address (40 lower-case hexadecimal digits) and holds
// the expiry as decimal Unix time in nanoseconds, a line feed, then the body
// unchanged; it is fresh while its expiry is at or after the current time.
// A file is written whole under another name and renamed into place, so a
// name never holds part of a body. One lock serialises the file work of
// every fetch.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace http {

inline constexpr const char* CacheFolderName = "zembrook-player";

class Cache {
 public:
  // Creates "<userCacheDir>/zembrook-player/http" with its parents.
  static base::Result<std::unique_ptr<Cache>> Open(const std::string& userCacheDir);

  const std::string& Dir() const { return dir_; }
  std::string PathOf(const std::string& url) const;

  // The body while the entry is fresh at `nowNanoseconds`; none for a miss.
  // A stale entry is deleted. An entry that cannot be read is an error
  // (the caller logs it and goes to the network).
  base::Result<std::optional<std::vector<uint8_t>>> Lookup(const std::string& url, int64_t nowNanoseconds);
  // Replaces the entry with this expiry and body.
  base::Result<void> Store(const std::string& url, int64_t expiryNanoseconds, std::span<const uint8_t> body);
  // Removes the entry; a missing one is no error.
  base::Result<void> Delete(const std::string& url);

 private:
  explicit Cache(std::string dir) : dir_(std::move(dir)) {}

  const std::string dir_;
  std::mutex mutex_;
  // Counts the temporary names of this process's writes.
  uint64_t writes_ = 0;
};

}  // namespace http
