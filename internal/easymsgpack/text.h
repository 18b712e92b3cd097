// Text: an immutable text of a record, 8 bytes where std::string takes 32.
// Records hold a million texts after a large read and nearly all of them are
// short names ("dim", "auto", "middle", "and"): a text of up to 7 bytes lies
// inside the Text; a longer one is a block of its own, in the arena of the
// read that made it (arena.h) or on the heap, with an 8-byte head. A Text in
// an arena holds a reference to it, so a copy or a moved Text stays valid
// after the records around it are gone.
//
// Reading and writing are those of std::string (codec.h); code reads a Text
// as a std::string_view, and builds one from any text:
//
//   args.Background = "dim";
//   if (args.Background == "dim") ...
//   std::string copy(args.Background);
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace easymsgpack {

class BlockArena;  // arena.h

class Text {
 public:
  static constexpr size_t kMaxInline = 7;

  Text() noexcept { SetEmpty(); }
  Text(std::string_view text);  // NOLINT: implicit, as the texts it stands for
  Text(const char* text) : Text(std::string_view(text)) {}          // NOLINT
  Text(const std::string& text) : Text(std::string_view(text)) {}   // NOLINT
  // A text made in `arena` when it is long (inside the Text otherwise); the
  // caller holds the arena's mutex, as a read does for its records.
  static Text InArena(std::string_view text, BlockArena* arena);

  // A text of `size` bytes, at most kMaxInline, given in the low bytes of
  // `chars` (the bytes above it zero), as a reader's 8-byte load gives them
  // (Reader::TakeShortFixstr): inside the Text without a copy of its own.
  static Text Inline(size_t size, uint64_t chars) {
    Text text;
    const uint64_t word = chars << 8 | (size << 1 | 1);
    std::memcpy(text.bytes_, &word, sizeof(word));
    return text;
  }
  Text(const Text& other);
  Text(Text&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    other.SetEmpty();
  }
  Text& operator=(const Text& other) {
    if (this != &other) *this = Text(other);
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      Release();
      std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
      other.SetEmpty();
    }
    return *this;
  }
  ~Text() { Release(); }

  std::string_view view() const {
    if (IsInline()) return {bytes_ + 1, static_cast<size_t>(static_cast<uint8_t>(bytes_[0]) >> 1)};
    const LongHead* head = Head();
    return {reinterpret_cast<const char*>(head + 1), head->size};
  }
  operator std::string_view() const { return view(); }  // NOLINT: implicit, read as a text
  const char* data() const { return view().data(); }
  size_t size() const { return view().size(); }
  bool empty() const { return view().empty(); }
  std::string str() const { return std::string(view()); }
  // True when the text lies inside the Text (no block of its own).
  bool IsInline() const { return (bytes_[0] & 1) != 0; }

  // Comparisons as texts, with a Text on at least one side and on the other
  // anything that reads as a std::string_view (a Text, a std::string, a
  // literal). One template for all of them: with a plain comparison of two
  // string_views, Text == Text could take either conversion, which clang
  // rejects as ambiguous.
  template <class A, class B>
    requires(std::same_as<A, Text> || std::same_as<B, Text>) && std::convertible_to<const A&, std::string_view> &&
            std::convertible_to<const B&, std::string_view>
  friend bool operator==(const A& a, const B& b) {
    return std::string_view(a) == std::string_view(b);
  }
  template <class A, class B>
    requires(std::same_as<A, Text> || std::same_as<B, Text>) && std::convertible_to<const A&, std::string_view> &&
            std::convertible_to<const B&, std::string_view>
  friend std::strong_ordering operator<=>(const A& a, const B& b) {
    return std::string_view(a) <=> std::string_view(b);
  }

 private:
  // The first byte tells the forms apart. An inline text has it odd, its
  // length times two plus one, and its characters after it. A long text's
  // 8 bytes are a pointer to its block (8-aligned, so the byte is even on
  // a little-endian machine): this head, then the characters.
  struct alignas(8) LongHead {
    uint32_t size;
    // The block's distance from the start of its arena chunk
    // (BlockArena::OwnerOf); 0 for a heap block.
    uint32_t chunk_offset;
  };

  void SetEmpty() noexcept {
    std::memset(bytes_, 0, sizeof(bytes_));
    bytes_[0] = 1;
  }
  const LongHead* Head() const {
    const LongHead* head;
    std::memcpy(&head, bytes_, sizeof(head));
    return head;
  }
  void SetHead(const LongHead* head) { std::memcpy(bytes_, &head, sizeof(head)); }
  void Release() noexcept {
    if (!IsInline()) ReleaseLong();
  }
  void ReleaseLong() noexcept;

  alignas(8) char bytes_[8];
};

static_assert(sizeof(Text) == 8);
static_assert(sizeof(void*) == 8 && std::endian::native == std::endian::little,
              "a long Text's pointer shares its first byte with the inline form's tag");

}  // namespace easymsgpack
