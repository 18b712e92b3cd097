/*
 * Maps each address to one file and does every lookup, store and delete as whole-file work through
 * osfile, with the cache's lock held. Lookup splits a file at its first line feed into the expiry
 * and body that Store joined, so the two must agree on that layout. A miss is a success that holds
 * an empty optional, while a failure is wrapped with the path it concerns.
 */
#include "internal/http/cache.h"

#include <charconv>

#include "internal/http/sha1.h"
#include "internal/osfile/osfile.h"

namespace http {

base::Result<std::unique_ptr<Cache>> Cache::Open(const std::string& userCacheDir) {
  const std::string dir = userCacheDir + "/" + CacheFolderName + "/http";
  if (base::Result<void> made = osfile::MakeDirs(dir); !made) {
    return base::Fail("http: creating the cache folder %s: %w", dir, made.error());
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<Cache>(new Cache(dir));
}

std::string Cache::PathOf(const std::string& url) const { return dir_ + "/" + SHA1Hex(url); }

base::Result<std::optional<std::vector<uint8_t>>> Cache::Lookup(const std::string& url, int64_t nowNanoseconds) {
  // Held from the read to the removal, so that a Store on another thread cannot put a new entry in
  // place after the old expiry was read and then lose it to Remove.
  std::lock_guard lock(mutex_);
  const std::string path = PathOf(url);
  base::Result<std::optional<std::vector<uint8_t>>> file = osfile::ReadFile(path);
  if (!file) return base::Fail("http: reading the cache file %s: %w", path, file.error());
  if (!*file) return std::optional<std::vector<uint8_t>>();
  const std::vector<uint8_t>& bytes = **file;
  size_t lineEnd = 0;
  while (lineEnd < bytes.size() && bytes[lineEnd] != '\n') lineEnd++;
  if (lineEnd == bytes.size()) return base::Fail("http: the cache file %s has no expiry line", path);
  const char* first = reinterpret_cast<const char*>(bytes.data());
  int64_t expiry = 0;
  const std::from_chars_result parsed = std::from_chars(first, first + lineEnd, expiry);
  // from_chars stops at the first character that is not a digit without failing, so the end
  // pointer is checked too: "12x" yields 12 but stops at the x and is refused. An empty line fails
  // through ec.
  if (parsed.ec != std::errc() || parsed.ptr != first + lineEnd) {
    return base::Fail("http: the expiry of the cache file %s is not a number: %q", path,
                      std::string(first, lineEnd));
  }
  if (expiry >= nowNanoseconds) {
    // lineEnd is below the size here, so an entry with nothing after its line feed gives an empty
    // body, not a miss.
    return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>(bytes.begin() + lineEnd + 1, bytes.end()));
  }
  if (base::Result<void> removed = osfile::Remove(path); !removed) {
    return base::Fail("http: deleting the stale cache file %s: %w", path, removed.error());
  }
  return std::optional<std::vector<uint8_t>>();
}

base::Result<void> Cache::Store(const std::string& url, int64_t expiryNanoseconds, std::span<const uint8_t> body) {
  std::lock_guard lock(mutex_);
  const std::string path = PathOf(url);
  const std::string line = std::to_string(expiryNanoseconds) + "\n";
  std::vector<uint8_t> bytes(line.begin(), line.end());
  bytes.insert(bytes.end(), body.begin(), body.end());
  // A name of this process and write, so that two instances of the game
  // never write one temporary file.
  const std::string tmp = path + "." + std::to_string(osfile::ProcessID()) + "." + std::to_string(++writes_) + ".tmp";
  // Until the rename nothing has touched the entry itself, so a failed write leaves the previous
  // one as it was.
  if (base::Result<void> written = osfile::WriteFileSynced(tmp, bytes); !written) {
    (void)osfile::Remove(tmp);
    return base::Fail("http: writing the cache file %s: %w", tmp, written.error());
  }
  if (base::Result<void> renamed = osfile::Rename(tmp, path); !renamed) {
    (void)osfile::Remove(tmp);
    return base::Fail("http: renaming the cache file %s: %w", tmp, renamed.error());
  }
  return {};
}

base::Result<void> Cache::Delete(const std::string& url) {
  std::lock_guard lock(mutex_);
  const std::string path = PathOf(url);
  if (base::Result<void> removed = osfile::Remove(path); !removed) {
    return base::Fail("http: deleting the cache file %s: %w", path, removed.error());
  }
  return {};
}

}  // namespace http
