// Value: a MessagePack value of no fixed type, as the generic reader builds
// it where the destination is dynamic (a command's arguments before they
// become a typed record, table cells). A tree of maps with text keys,
// arrays, texts, byte strings, booleans, floats (32- or 64-bit as stored),
// nil, and integers in the width and signedness in which they were stored:
// an int 8 reads as int8_t, a uint 16 as uint16_t; fixints read as int8_t.
// Writing a Value gives each integer and float the form of its width back.
//
// Maps keep their entries in input order, duplicates included; Find gives
// the last entry of a key, as a later key overrides an earlier one.
//
// A tree read in an arena (arena.h), as Unmarshal reads, has its maps and
// arrays in that arena: a command's arguments are not a heap block per
// container, and the blocks go back together with the rest of the read.
// Copies of such a tree are heap blocks of their own.
//
// InterfaceToInt takes a number out of such a tree whatever its width.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"

namespace easymsgpack {


class BlockArena;
class Reader;
class Writer;

namespace detail {
// A block for a value's container: from `arena` (holding a reference to it
// until the block is freed; safe on any thread) or, for null, from the heap.
void* AllocateValueBlock(BlockArena* arena, size_t size, size_t align);
void FreeValueBlock(BlockArena* arena, void* block) noexcept;
}  // namespace detail

// The allocator of Value's maps and arrays: the arena they were read in, or
// the heap (the default). Copies of a container go to the heap; moves and
// swaps take the container's memory along.
template <class T>
class ValueAllocator {
 public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  ValueAllocator() = default;
  explicit ValueAllocator(BlockArena* arena) : arena_(arena) {}
  template <class U>
  ValueAllocator(const ValueAllocator<U>& other) : arena_(other.arena()) {}  // NOLINT: rebinding is implicit

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(detail::AllocateValueBlock(arena_, n * sizeof(T), alignof(T)));
  }
  void deallocate(T* block, size_t) noexcept { detail::FreeValueBlock(arena_, block); }
  ValueAllocator select_on_container_copy_construction() const { return ValueAllocator(); }

  BlockArena* arena() const { return arena_; }
  template <class U>
  friend bool operator==(const ValueAllocator& a, const ValueAllocator<U>& b) {
    return a.arena() == b.arena();
  }

 private:
  BlockArena* arena_ = nullptr;
};

using Bytes = std::vector<uint8_t>;

struct Nil {
  friend bool operator==(Nil, Nil) = default;
};

class Value {
 public:
  using Array = std::vector<Value, ValueAllocator<Value>>;
  using Map = std::vector<std::pair<std::string, Value>, ValueAllocator<std::pair<std::string, Value>>>;
  using Data = std::variant<Nil, bool, int8_t, int16_t, int32_t, int64_t, uint8_t, uint16_t, uint32_t, uint64_t,
                            float, double, std::string, Bytes, Array, Map>;

  Value() = default;
  template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, Value> && std::constructible_from<Data, T &&>)
  Value(T&& value) : data_(std::forward<T>(value)) {}  // NOLINT: implicit like the variant it holds

  const Data& data() const { return data_; }
  Data& data() { return data_; }
  bool IsNil() const { return std::holds_alternative<Nil>(data_); }
  template <class T>
  const T* Get() const {
    return std::get_if<T>(&data_);
  }
  // In a map, the value of the last entry with that key; null when this is
  // not a map or has no such key.
  const Value* Find(std::string_view key) const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  Data data_;
};

// A number of any integer width, or a float truncated toward zero, as an
// int64 with true; anything else (nil included) gives 0 and false. A uint 64
// above the int64 range wraps to a negative value; floats beyond the int64
// range saturate; NaN is not a number.
std::pair<int64_t, bool> InterfaceToInt(const Value& value);

// Reads the next value whole into `out`. Map keys must be texts (string or
// binary); extension types are refused.
base::Result<> ReadValue(Reader& reader, Value& out);
void WriteValue(Writer& writer, const Value& value);

}  // namespace easymsgpack
