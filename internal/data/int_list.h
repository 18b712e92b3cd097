// IntList: a list of ints (int64_t) that keeps up to five values of 32 bits
// inside itself, in the 24 bytes of the std::vector it stands for, with no
// block of its own: a page's tint, four small channel values, is such a
// list, and a project holds a hundred thousand pages. A longer list, or one
// with a value beyond 32 bits, keeps its values in a heap block, so every
// list reads back whole.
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
  bool IsInline() const { return Tag() != kHeap; }

  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const IntList& a, const IntList& b);

 private:
  // The last byte tells the forms apart: the count of inline values, held
  // as int32_t from the first byte on, or kHeap, where the first 8 bytes
  // point at the values and the next 8 hold their count.
  static constexpr uint8_t kHeap = 0xff;

  uint8_t Tag() const { return bytes_[sizeof(bytes_) - 1]; }
  const int64_t* HeapValues() const {
    const int64_t* values;
    std::memcpy(&values, bytes_, sizeof(values));
    return values;
  }
  size_t HeapSize() const {
    size_t size;
    std::memcpy(&size, bytes_ + 8, sizeof(size));
    return size;
  }
  void Release() noexcept {
    if (!IsInline()) delete[] HeapValues();
  }

  alignas(8) unsigned char bytes_[24];
};

static_assert(sizeof(IntList) == 24);

}  // namespace data
