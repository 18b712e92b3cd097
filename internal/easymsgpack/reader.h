// Reader: the MessagePack wire format read from a byte buffer, checked at
// every step. Input is outside data: no read goes past the end, a container
// length is checked against the bytes that remain, what readers allocate
// for containers is charged against one memory budget for the whole input
// (Charge), nesting is limited (Enter/Leave) and texts are handed out as
// views into the input without copying or assuming UTF-8.
//
// Records with their own codec read themselves from a Reader:
//   base::Result<> UUID::DecodeMsgpack(easymsgpack::Reader& reader);
// usually through a Decoder (decoder.h) built on it.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"

namespace easymsgpack {

class BlockArena;  // arena.h

// A std::string that is about to end: the Reader refuses one.
template <class S>
concept TemporaryString = std::same_as<std::remove_cvref_t<S>, std::string> && !std::is_lvalue_reference_v<S>;

// Bytes viewed together with a share in what holds them: whatever keeps
// the owner keeps the bytes. A value cut out of an input that is held this
// way (a map's event kept undecoded) views the input instead of copying it.
class SharedBytes {
 public:
  SharedBytes() = default;
  SharedBytes(std::shared_ptr<const void> owner, std::string_view bytes)
      : owner_(std::move(owner)), bytes_(bytes) {}
  // Bytes that own themselves (moved into a block of their own).
  static SharedBytes Own(std::string bytes) {
    auto held = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view view = *held;
    return {std::move(held), view};
  }

  std::string_view view() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }
  const std::shared_ptr<const void>& owner() const { return owner_; }
  // Part of these bytes, sharing their owner.
  SharedBytes Slice(std::string_view part) const { return {owner_, part}; }

 private:
  std::shared_ptr<const void> owner_;
  std::string_view bytes_;
};

class Reader {
 public:
  // The deepest nesting of containers and self-reading records that the
  // recursive readers accept.
  static constexpr int kMaxDepth = 512;

  // The memory that the readers of one Reader may set aside for the
  // elements of containers and for records behind pointers, together: this
  // many bytes per byte of input, plus kMemoryFloor. Every element takes at
  // least one byte of input, so the claims of nested containers can add up
  // to far more than the input holds; charging them all against one budget
  // keeps what a damaged or hostile input can make us allocate a small
  // multiple of its size. The floor is small, as every lazily decoded map
  // and event and every command's arguments get a Reader of their own.
  static constexpr uint64_t kMemoryPerInputByte = 32;
  static constexpr uint64_t kMemoryFloor = 4096;

  // The Reader views `input`, which must outlive it.
  explicit Reader(std::string_view input) : input_(input), budget_(MemoryBudget(input.size())) {}
  // A Reader of bytes found inside other data at `depth` levels of nesting
  // (depth() of the outer reader), so that nesting through such bytes counts
  // towards the same limit.
  Reader(std::string_view input, int depth) : Reader(input) { depth_ = depth; }
  // The same for bytes that start at `origin` of the file they were cut
  // from (a map decoded on first use): offsets count from the file's start.
  Reader(std::string_view input, int depth, size_t origin) : Reader(input, depth) { origin_ = origin; }
  // A Reader of shared bytes: raw values cut out of them (ReadShared) view
  // them instead of copying. `input` must outlive the Reader.
  Reader(const SharedBytes& input, int depth, size_t origin) : Reader(input.view(), depth, origin) {
    shared_ = &input;
  }
  // A temporary would end before the Reader that views it: keep the bytes
  // in a variable first.
  template <TemporaryString S>
  explicit Reader(S&& input) = delete;
  template <TemporaryString S>
  Reader(S&& input, int depth) = delete;
  template <TemporaryString S>
  Reader(S&& input, int depth, size_t origin) = delete;
  Reader(SharedBytes&& input, int depth, size_t origin) = delete;

  // Where the next value starts, counted from the start of the file (the
  // origin above plus the bytes read); every failure names this offset.
  size_t offset() const { return origin_ + pos_; }
  size_t origin() const { return origin_; }
  size_t remaining() const { return input_.size() - pos_; }
  // The bytes from the cursor to the end of the input.
  std::string_view rest() const { return {input_.data() + pos_, remaining()}; }

  // The code byte of the next value, without consuming it.
  base::Result<uint8_t> PeekCode() const {
    if (pos_ < input_.size()) return ByteAt(pos_);
    return base::Fail(Truncated());
  }
  // True when the next value is nil (false at the end of the input).
  bool NextIsNil() const { return pos_ < input_.size() && static_cast<uint8_t>(input_[pos_]) == 0xc0; }

  base::Result<> ReadNil();
  // A boolean; nil reads as false.
  base::Result<bool> ReadBool();
  // Any integer form as a 64-bit signed value (a uint 64 above the int64
  // range wraps); nil reads as 0.
  base::Result<int64_t> ReadInt64() {
    if (NextIsFixint()) return ByteAt(pos_++);
    base::Result<Integer> value = ReadIntegerParts();
    if (!value) return base::Fail(value.error());
    return static_cast<int64_t>(value->bits);
  }
  // Any integer form that fits T; nil reads as 0; a value outside T fails.
  template <std::integral T>
  base::Result<T> ReadInteger();
  // A float 32 or 64, or any integer converted; nil reads as 0.
  base::Result<double> ReadFloat64();
  // The bytes of a string or binary value, as a view into the input; nil
  // reads as the empty text.
  base::Result<std::string_view> ReadString() {
    // Fast path: a fixstr that the input holds whole.
    if (pos_ < input_.size() && (ByteAt(pos_) & 0xe0) == 0xa0) {
      const size_t length = ByteAt(pos_) & 0x1f;
      if (length < remaining()) {
        const std::string_view text(input_.data() + pos_ + 1, length);
        pos_ += 1 + length;
        return text;
      }
    }
    return ReadStringSlow();
  }
  // A map header: the number of key/value pairs, -1 for nil.
  base::Result<int64_t> ReadMapLen() {
    if (pos_ < input_.size() && (ByteAt(pos_) & 0xf0) == 0x80 && 2 * (ByteAt(pos_) & 0x0f) < remaining()) {
      return ByteAt(pos_++) & 0x0f;
    }
    return ReadContainerLen(0x80, 0xde, true);
  }
  // An array header: the number of elements, -1 for nil.
  base::Result<int64_t> ReadArrayLen() {
    if (pos_ < input_.size() && (ByteAt(pos_) & 0xf0) == 0x90 && (ByteAt(pos_) & 0x0f) < remaining()) {
      return ByteAt(pos_++) & 0x0f;
    }
    return ReadContainerLen(0x90, 0xdc, false);
  }
  // The forms that nearly every value of our writer takes, read without a
  // Result for the readers' fast paths: each consumes the next value and
  // returns true when it is of that form and whole in the input, else
  // consumes nothing and returns false (the reads above then take it, with
  // their failures). Always inline: a call each would cost about as much
  // as the read.
  // A positive fixint.
  [[gnu::always_inline]] bool TakeFixint(uint8_t& value) {
    if (!NextIsFixint()) return false;
    value = ByteAt(pos_++);
    return true;
  }
  // A fixmap's header whose pairs may all be in the input: its count.
  [[gnu::always_inline]] bool TakeFixmap(int64_t& length) {
    if (pos_ >= input_.size() || (ByteAt(pos_) & 0xf0) != 0x80 || 2 * (ByteAt(pos_) & 0x0f) >= remaining()) {
      return false;
    }
    length = ByteAt(pos_++) & 0x0f;
    return true;
  }
  // An empty fixarray.
  [[gnu::always_inline]] bool TakeEmptyFixarray() {
    if (pos_ >= input_.size() || ByteAt(pos_) != 0x90) return false;
    ++pos_;
    return true;
  }
  // A positive fixint or a uint 8.
  [[gnu::always_inline]] bool TakeUint8(uint8_t& value) {
    if (pos_ >= input_.size()) return false;
    if (ByteAt(pos_) <= 0x7f) {
      value = ByteAt(pos_++);
      return true;
    }
    if (ByteAt(pos_) != 0xcc || remaining() < 2) return false;
    value = ByteAt(pos_ + 1);
    pos_ += 2;
    return true;
  }
  // A bin 8 of `n` bytes, as a view into the input.
  [[gnu::always_inline]] bool TakeBin8(size_t n, std::string_view& bytes) {
    if (n > 0xff || remaining() < 2 + n || ByteAt(pos_) != 0xc4 || ByteAt(pos_ + 1) != n) return false;
    bytes = std::string_view(input_.data() + pos_ + 2, n);
    pos_ += 2 + n;
    return true;
  }
  // A boolean (not nil).
  [[gnu::always_inline]] bool TakeBool(bool& value) {
    if (pos_ >= input_.size() || (ByteAt(pos_) & 0xfe) != 0xc2) return false;
    value = ByteAt(pos_++) == 0xc3;
    return true;
  }
  // A fixstr, as a view into the input; PeekFixstr only looks at it.
  [[gnu::always_inline]] bool PeekFixstr(std::string_view& text) const {
    if (pos_ >= input_.size() || (ByteAt(pos_) & 0xe0) != 0xa0) return false;
    const size_t length = ByteAt(pos_) & 0x1f;
    if (length >= remaining()) return false;
    // Not substr, whose check of the start (done above) is a call.
    text = std::string_view(input_.data() + pos_ + 1, length);
    return true;
  }
  [[gnu::always_inline]] bool TakeFixstr(std::string_view& text) {
    if (!PeekFixstr(text)) return false;
    pos_ += 1 + text.size();
    return true;
  }
  // A fixstr of at most 7 bytes, when the input holds 8 bytes from its code
  // byte on: its length, and its bytes in the low bytes of `chars` (the
  // bytes above the text zero), from one 8-byte load.
  [[gnu::always_inline]] bool TakeShortFixstr(size_t& size, uint64_t& chars) {
    if (remaining() < 8 || (ByteAt(pos_) & 0xe0) != 0xa0 || (ByteAt(pos_) & 0x1f) > 7) return false;
    size = ByteAt(pos_) & 0x1f;
    uint64_t word;
    std::memcpy(&word, input_.data() + pos_, sizeof(word));
    // Little-endian (text.h): the code byte is the low byte.
    chars = word >> 8 & ((uint64_t{1} << (8 * size)) - 1);
    pos_ += 1 + size;
    return true;
  }

  // The `length` elements of an array whose header was read, each as
  // ReadInt64 reads it, appended to `out`; a failure names the element's
  // index ("index 3: ...") and keeps the elements before it. Tile layers
  // are arrays of thousands of integers: one loop over them, not a call
  // and a result per element.
  base::Result<> ReadInt64Elements(int64_t length, std::vector<int64_t>& out);
  // Passes over the next value whole, however deeply nested (iteratively,
  // so depth costs no stack).
  base::Result<> Skip();
  // The most levels of nesting that SkipIfShortest follows.
  static constexpr int kMaxShortestLevels = 64;
  // Passes over the next value when it is made as our writer makes values:
  // every form the shortest for its value, map keys strings (not binary),
  // no extension or reserved code, every length within the input, and no
  // container more than `levels` (at most kMaxShortestLevels) deep. Such a
  // value, read where its nesting stays within kMaxDepth, reads without a
  // failure as a Value, which is written back as the same bytes. False for
  // any other value, leaving the cursor where it was. One tight loop that
  // builds nothing.
  bool SkipIfShortest(int levels);
  // Whether the whole input is one value that passed
  // SkipIfShortest(kMaxShortestLevels) (a map's event, checked as the
  // project was read): every value inside it then passes on its own with as
  // many levels. Readers of values whose reading would check that first
  // (a command's arguments) skip the check.
  bool shortest_forms() const { return shortest_forms_; }
  void set_shortest_forms(bool shortest) { shortest_forms_ = shortest; }

  // The complete bytes of the next value, as a view into the input. Where
  // `shortest` is given, it tells whether the value was a known value
  // (below) noted as passing SkipIfShortest(kMaxShortestLevels).
  base::Result<std::string_view> ReadRaw(bool* shortest = nullptr);
  // The same bytes held past the input: sharing the input when the Reader
  // reads shared bytes, else a copy of their own.
  base::Result<SharedBytes> ReadShared(bool* shortest = nullptr);
  // The next n bytes held as ReadShared holds a value's.
  base::Result<SharedBytes> TakeShared(size_t n);

  // A value of the input whose length an earlier pass over the same bytes
  // found: where it starts, counted from the start of the input, and its
  // length.
  struct KnownValue {
    size_t start = 0;
    size_t length = 0;
    // The value passed SkipIfShortest(kMaxShortestLevels).
    bool shortest = false;
  };
  // Values, in the order of their starts, that ReadRaw and ReadShared take
  // without passing over them again when one starts at the cursor (a map's
  // events, found while the project was read). They must outlive the reads.
  void set_known_values(std::span<const KnownValue> values) { known_ = values; }

  // One level deeper into nested data; fails beyond kMaxDepth. Every
  // successful Enter is paired with a Leave.
  base::Result<> Enter() {
    if (depth_ < kMaxDepth) {
      ++depth_;
      return {};
    }
    return base::Fail(TooDeep());
  }
  void Leave() { --depth_; }
  int depth() const { return depth_; }

  // The arena in which the readers make the records behind shared
  // pointers (null: each its own heap block); it must outlive the reads.
  // Unmarshal gives each read one.
  BlockArena* arena() const { return arena_; }
  void set_arena(BlockArena* arena) { arena_ = arena; }

  // The budget of a Reader of `input_size` bytes, and what is left of this
  // one's.
  static uint64_t MemoryBudget(size_t input_size) { return kMemoryPerInputByte * input_size + kMemoryFloor; }
  uint64_t budget() const { return budget_; }

  // Sets aside memory for `count` elements of `element_size` bytes each;
  // fails when the budget (above) would be exceeded. Callers charge before
  // they allocate.
  base::Result<> Charge(uint64_t count, uint64_t element_size) {
    if (element_size != 0 && count <= budget_ / element_size) {
      budget_ -= count * element_size;
      return {};
    }
    return base::Fail(OverBudget(count, element_size));
  }

  // A value's integer payload: `bits` is the value itself when it is not
  // negative, its two's complement when `negative`.
  struct Integer {
    uint64_t bits = 0;
    bool negative = false;
  };
  base::Result<Integer> ReadIntegerParts() {
    if (NextIsFixint()) return Integer{ByteAt(pos_++), false};
    return ReadIntegerPartsSlow();
  }

  // Consumes n bytes.
  base::Result<std::string_view> Take(size_t n) {
    if (n > remaining()) return base::Fail(Truncated());
    const std::string_view bytes(input_.data() + pos_, n);
    pos_ += n;
    return bytes;
  }
  // A failure naming what was expected, the code found and the offset of
  // the value that starts at `at`.
  base::Error Mismatch(std::string_view expected, uint8_t code, size_t at) const;

 private:
  base::Error Truncated() const;
  base::Error TooDeep() const;
  base::Error OverBudget(uint64_t count, uint64_t element_size) const;
  base::Error OutOfRange(Integer value, std::string_view type, size_t at) const;
  uint8_t ByteAt(size_t pos) const { return static_cast<uint8_t>(input_[pos]); }
  bool NextIsFixint() const { return pos_ < input_.size() && ByteAt(pos_) <= 0x7f; }
  base::Result<Integer> ReadIntegerPartsSlow();
  base::Result<std::string_view> ReadStringSlow();
  // Consumes n (1, 2, 4 or 8) bytes as a big-endian number.
  base::Result<uint64_t> ReadBigEndian(size_t n);
  base::Result<int64_t> ReadContainerLen(uint8_t fix_base, uint8_t code16, bool map);
  // The payload of a form of fixed size after its code byte, or
  // kNoFixedPayload for a form with a length field.
  static constexpr size_t kNoFixedPayload = static_cast<size_t>(-1);
  static size_t FixedPayload(uint8_t code);
  // Passes over the code byte at the cursor and its payload, adding the
  // elements of a container to `pending`.
  base::Result<> SkipOne(uint64_t& pending);

  std::string_view input_;
  size_t origin_ = 0;
  size_t pos_ = 0;
  int depth_ = 0;
  uint64_t budget_;
  const SharedBytes* shared_ = nullptr;
  BlockArena* arena_ = nullptr;
  bool shortest_forms_ = false;
  // The known values that start at the cursor or after it.
  std::span<const KnownValue> known_;
};

// One level of nesting held for as long as it lives: Enter when made,
// Leave when destroyed (only if the Enter succeeded).
class NestingLevel {
 public:
  explicit NestingLevel(Reader& reader) : reader_(reader), entered_(reader.Enter()) {}
  ~NestingLevel() {
    if (entered_) reader_.Leave();
  }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

  bool ok() const { return entered_.has_value(); }
  const base::Error& error() const { return entered_.error(); }

 private:
  Reader& reader_;
  base::Result<> entered_;
};

// The name of a code byte's form ("fixstr", "uint16", "float64", ...).
std::string_view CodeName(uint8_t code);
// The failure of a read that ran out of memory at the reader's offset.
base::Error OutOfMemory(const Reader& reader);

template <std::integral T>
constexpr std::string_view IntegerTypeName() {
  constexpr bool kSigned = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1: return kSigned ? "int8" : "uint8";
    case 2: return kSigned ? "int16" : "uint16";
    case 4: return kSigned ? "int32" : "uint32";
    default: return kSigned ? "int64" : "uint64";
  }
}

template <std::integral T>
base::Result<T> Reader::ReadInteger() {
  if constexpr (std::same_as<T, int64_t>) {
    return ReadInt64();
  } else {
    const size_t at = offset();
    base::Result<Integer> value = ReadIntegerParts();
    if (!value) return base::Fail(value.error());
    using Limits = std::numeric_limits<T>;
    if (value->negative) {
      const auto signed_value = static_cast<int64_t>(value->bits);
      if constexpr (std::is_signed_v<T>) {
        if (signed_value >= Limits::min()) return static_cast<T>(signed_value);
      }
    } else if (value->bits <= static_cast<uint64_t>(Limits::max())) {
      return static_cast<T>(value->bits);
    }
    return base::Fail(OutOfRange(*value, IntegerTypeName<T>(), at));
  }
}

}  // namespace easymsgpack
