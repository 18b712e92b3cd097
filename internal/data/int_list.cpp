/*
 * Builds, copies, compares and codes an integer list that takes 24 bytes itself. The span
 * constructor picks the form: inline or a 32-bit block when all values fit int32_t, otherwise a
 * 64-bit block. Element access and copying read that choice back from the last byte, and
 * DecodeMsgpack builds its result through the same constructor.
 */
#include "internal/data/int_list.h"

#include <algorithm>
#include <vector>

#include "internal/easymsgpack/codec.h"

namespace data {

IntList::IntList(std::span<const int64_t> values) {
  std::memset(bytes_, 0, sizeof(bytes_));
  const bool narrow = std::all_of(values.begin(), values.end(),
                                  [](int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; });
  // One wide value rules out the inline form: {2147483648} takes an 8-byte heap block for its
  // single element.
  if (!narrow) {
    void* held = ::operator new(values.size() * sizeof(int64_t));
    std::copy(values.begin(), values.end(), static_cast<int64_t*>(held));
    SetHeap(held, values.size(), kHeap64);
    return;
  }
  unsigned char* narrowed = bytes_;
  if (values.size() > kMaxInline) {
    narrowed = static_cast<unsigned char*>(::operator new(values.size() * sizeof(int32_t)));
    SetHeap(narrowed, values.size(), kHeap32);
  } else {
    // Five values fill bytes 0 to 19, which leaves byte 23 free for the count; an empty list
    // stores 0 there.
    bytes_[sizeof(bytes_) - 1] = static_cast<unsigned char>(values.size());
  }
  for (size_t i = 0; i < values.size(); ++i) {
    const auto value = static_cast<int32_t>(values[i]);
    std::memcpy(narrowed + i * sizeof(value), &value, sizeof(value));
  }
}

IntList::IntList(const IntList& other) {
  std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
  if (!other.IsInline()) {
    const size_t bytes = other.HeapSize() * (other.Tag() == kHeap64 ? sizeof(int64_t) : sizeof(int32_t));
    void* held = ::operator new(bytes);
    std::memcpy(held, other.HeapValues(), bytes);
    // The memcpy above also copied the other list's pointer; replacing it keeps the two lists from
    // freeing one block.
    SetHeap(held, other.HeapSize(), other.Tag());
  }
}

IntList& IntList::operator=(IntList&& other) noexcept {
  if (this != &other) {
    // The old block goes first, since the memcpy overwrites the only pointer to it. Zeroing other
    // then leaves it empty and inline, so its destructor doesn't free the block taken over here.
    Release();
    std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    std::memset(other.bytes_, 0, sizeof(other.bytes_));
  }
  return *this;
}

// The caller keeps i below size(); it is not checked here.
int64_t IntList::operator[](size_t i) const {
  if (Tag() == kHeap64) return static_cast<const int64_t*>(HeapValues())[i];
  const auto* narrowed = Tag() == kHeap32 ? static_cast<const unsigned char*>(HeapValues()) : bytes_;
  int32_t value;
  std::memcpy(&value, narrowed + i * sizeof(value), sizeof(value));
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
  // Charged before anything is reserved: a header claiming 4294967295 elements would otherwise ask
  // for about 34 GB. The charge is 8 bytes a value even where 4 will do.
  if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*length), sizeof(int64_t)); !charged) {
    return charged;
  }
  if (*length <= static_cast<int64_t>(kMaxInline)) {
    // A tint: no block to gather the values in. Each is read as
    // ReadInt64Elements reads it, and a failure named as it names one.
    int64_t values[kMaxInline];
    for (int64_t i = 0; i < *length; ++i) {
      base::Result<int64_t> value = reader.ReadInt64();
      // Values read before the failure are kept: for the bytes 93 01 02 the list ends as {1, 2}
      // and the error names index 2.
      if (!value) {
        *this = IntList(std::span<const int64_t>(values, static_cast<size_t>(i)));
        return base::Fail("index %d: %w", i, value.error());
      }
      values[i] = *value;
    }
    *this = IntList(std::span<const int64_t>(values, static_cast<size_t>(*length)));
    return {};
  }
  std::vector<int64_t> values;
  values.reserve(static_cast<size_t>(*length));
  base::Result<> read = reader.ReadInt64Elements(*length, values);
  *this = IntList(values);
  return read;
}

}  // namespace data
