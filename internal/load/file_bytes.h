// FileBytes: a file's bytes as the loader hands them over, inside a buffer
// they share, so that an archive entry is never copied.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace load {

using Bytes = std::vector<uint8_t>;

// A file's bytes inside a buffer that they share: an archive entry views
// the archive as it was read from disk and keeps it alive, so that no entry
// is copied. Made from a vector, the bytes own themselves. begin() and
// end() make it a range of bytes (a std::span<const uint8_t> converts
// from it).
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(Bytes bytes);  // NOLINT: implicit, the bytes then own themselves
  FileBytes(std::initializer_list<uint8_t> bytes) : FileBytes(Bytes(bytes)) {}
  FileBytes(std::shared_ptr<const void> owner, std::span<const uint8_t> bytes)
      : owner_(std::move(owner)), bytes_(bytes) {}

  const uint8_t* begin() const { return bytes_.data(); }
  const uint8_t* end() const { return bytes_.data() + bytes_.size(); }
  size_t Size() const { return bytes_.size(); }
  std::string_view Chars() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
  // What holds the bytes, for one who keeps a share in them.
  const std::shared_ptr<const void>& Owner() const { return owner_; }
  // Part of these bytes, sharing their owner.
  FileBytes Slice(std::span<const uint8_t> part) const { return {owner_, part}; }
  // The same bytes, wherever they are held.
  bool operator==(const FileBytes& other) const;

 private:
  std::shared_ptr<const void> owner_;
  std::span<const uint8_t> bytes_;
};

}  // namespace load
