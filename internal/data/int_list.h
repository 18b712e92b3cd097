// IntList: a list of ints (int64_t) that keeps its values in 32 bits when
// they all fit there, and up to five of them inside itself, in the 24 bytes
// of the std::vector it stands for, with no block of its own. A page's tint
// is four small channel values and a room's tile layer a few hundred tile
// words of 32 bits, and a project holds a hundred thousand pages. A longer
// list keeps its values in a heap block, of 32-bit values where they fit
// and of 64-bit ones otherwise, so every list reads back whole.
//
// Read and written as std::vector<int64_t> is: an array of ints in the
// shortest form, any integer width read, nil read as the empty list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>

#include "base/error.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace data {

class IntList {
 public:
  static constexpr size_t kMaxInline = 5;

  IntList() noexcept { std::memset(bytes_, 0, sizeof(bytes_)); }
  explicit IntList(std::span<const int64_t> values);
  IntList(std::initializer_list<int64_t> values) : IntList(std::span<const int64_t>(values.begin(), values.size())) {}
  IntList(const IntList& other);
  IntList(IntList&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    std::memset(other.bytes_, 0, sizeof(other.bytes_));
  }
  IntList& operator=(const IntList& other) {
    if (this != &other) *this = IntList(other);
    return *this;
  }
  IntList& operator=(IntList&& other) noexcept;
  ~IntList() { Release(); }

  size_t size() const { return IsInline() ? Tag() : HeapSize(); }
  bool empty() const { return size() == 0; }
  int64_t operator[](size_t i) const;
  // True when the values lie inside the list (no block of its own).
  bool IsInline() const { return Tag() < kHeap32; }

  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const IntList& a, const IntList& b);

 private:
  // The last byte tells the forms apart: the count of inline values, held
  // as int32_t from the first byte on, or one of these, where the first 8
  // bytes point at the values and the next 8 hold their count.
  static constexpr uint8_t kHeap32 = 0xfe;
  static constexpr uint8_t kHeap64 = 0xff;

  uint8_t Tag() const { return bytes_[sizeof(bytes_) - 1]; }
  const void* HeapValues() const {
    const void* values;
    std::memcpy(&values, bytes_, sizeof(values));
    return values;
  }
  void SetHeap(const void* values, size_t size, uint8_t tag) {
    std::memcpy(bytes_, &values, sizeof(values));
    std::memcpy(bytes_ + 8, &size, sizeof(size));
    bytes_[sizeof(bytes_) - 1] = tag;
  }
  size_t HeapSize() const {
    size_t size;
    std::memcpy(&size, bytes_ + 8, sizeof(size));
    return size;
  }
  void Release() noexcept {
    if (!IsInline()) ::operator delete(const_cast<void*>(HeapValues()));
  }

  alignas(8) unsigned char bytes_[24];
};

static_assert(sizeof(IntList) == 24);

}  // namespace data
