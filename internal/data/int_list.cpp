#include "internal/data/int_list.h"

#include <algorithm>
#include <vector>

#include "internal/easymsgpack/codec.h"

namespace data {

IntList::IntList(std::span<const int64_t> values) {
  std::memset(bytes_, 0, sizeof(bytes_));
  const bool fits = values.size() <= kMaxInline && std::all_of(values.begin(), values.end(), [](int64_t value) {
                      return value >= INT32_MIN && value <= INT32_MAX;
                    });
  if (fits) {
    for (size_t i = 0; i < values.size(); ++i) {
      const auto value = static_cast<int32_t>(values[i]);
      std::memcpy(bytes_ + i * sizeof(value), &value, sizeof(value));
    }
    bytes_[sizeof(bytes_) - 1] = static_cast<unsigned char>(values.size());
    return;
  }
  auto* held = new int64_t[values.size()];
  std::copy(values.begin(), values.end(), held);
  const size_t size = values.size();
  std::memcpy(bytes_, &held, sizeof(held));
  std::memcpy(bytes_ + 8, &size, sizeof(size));
  bytes_[sizeof(bytes_) - 1] = kHeap;
}

IntList::IntList(const IntList& other) {
  std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
  if (!other.IsInline()) {
    std::memset(bytes_, 0, sizeof(bytes_));
    *this = IntList(std::span<const int64_t>(other.HeapValues(), other.HeapSize()));
  }
}

IntList& IntList::operator=(IntList&& other) noexcept {
  if (this != &other) {
    Release();
    std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    std::memset(other.bytes_, 0, sizeof(other.bytes_));
  }
  return *this;
}

int64_t IntList::operator[](size_t i) const {
  if (!IsInline()) return HeapValues()[i];
  int32_t value;
  std::memcpy(&value, bytes_ + i * sizeof(value), sizeof(value));
  return value;
}

bool operator==(const IntList& a, const IntList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

base::Result<> IntList::EncodeMsgpack(easymsgpack::Writer& writer) const {
  writer.WriteArrayHeader(size());
  for (size_t i = 0; i < size(); ++i) {
    if (base::Result<> written = easymsgpack::WriteAny(writer, (*this)[i]); !written) return written;
  }
  return {};
}

// The steps of the generic reader's std::vector<int64_t>, whose nesting
// level the caller holds: the same budget, the same failures.
base::Result<> IntList::DecodeMsgpack(easymsgpack::Reader& reader) {
  base::Result<int64_t> length = reader.ReadArrayLen();
  if (!length) return base::Fail(length.error());
  *this = IntList();
  if (*length <= 0) return {};
  if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*length), sizeof(int64_t)); !charged) {
    return charged;
  }
  std::vector<int64_t> values;
  values.reserve(static_cast<size_t>(*length));
  base::Result<> read = reader.ReadInt64Elements(*length, values);
  *this = IntList(values);
  return read;
}

}  // namespace data
