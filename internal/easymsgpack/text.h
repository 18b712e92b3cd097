// Text: an immutable text of a record, 16 bytes where std::string takes 32.
// Records hold a million texts after a large read and nearly all of them are
// short names ("dim", "auto", "characters/npc3"): a text of up to 15 bytes
// lies inside the Text; a longer one is a block of its own, in the arena of
// the read that made it (arena.h) or on the heap. A Text in an arena holds a
// reference to it, so a copy or a moved Text stays valid after the records
// around it are gone.
//
// Reading and writing are those of std::string (codec.h); code reads a Text
// as a std::string_view, and builds one from any text:
//
//   args.Background = "dim";
//   if (args.Background == "dim") ...
//   std::string copy(args.Background);
#pragma once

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
  static constexpr size_t kMaxInline = 15;

  Text() noexcept { std::memset(bytes_, 0, sizeof(bytes_)); }
  Text(std::string_view text);  // NOLINT: implicit, as the texts it stands for
  Text(const char* text) : Text(std::string_view(text)) {}          // NOLINT
  Text(const std::string& text) : Text(std::string_view(text)) {}   // NOLINT
  // A text made in `arena` when it is long (inside the Text otherwise); the
  // caller holds the arena's mutex, as a read does for its records.
  static Text InArena(std::string_view text, BlockArena* arena);

  Text(const Text& other);
  Text(Text&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    std::memset(other.bytes_, 0, sizeof(other.bytes_));
  }
  Text& operator=(const Text& other) {
    if (this != &other) *this = Text(other);
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      Release();
      std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
      std::memset(other.bytes_, 0, sizeof(other.bytes_));
    }
    return *this;
  }
  ~Text() { Release(); }

  std::string_view view() const {
    const uint8_t tag = Tag();
    if (tag <= kMaxInline) return {bytes_, tag};
    return {LongChars(), LongSize()};
  }
  operator std::string_view() const { return view(); }  // NOLINT: implicit, read as a text
  const char* data() const { return view().data(); }
  size_t size() const { return view().size(); }
  bool empty() const { return view().empty(); }
  std::string str() const { return std::string(view()); }
  // True when the text lies inside the Text (no block of its own).
  bool IsInline() const { return Tag() <= kMaxInline; }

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
  // The last byte tells the forms apart: the length of an inline text, or
  // one of these for a long text, whose first 8 bytes point at its
  // characters and next 4 hold its length.
  static constexpr uint8_t kHeap = 0x80;
  // The characters follow a pointer to their arena in the arena's block.
  static constexpr uint8_t kArena = 0x81;

  uint8_t Tag() const { return static_cast<uint8_t>(bytes_[15]); }
  const char* LongChars() const {
    const char* chars;
    std::memcpy(&chars, bytes_, sizeof(chars));
    return chars;
  }
  uint32_t LongSize() const {
    uint32_t size;
    std::memcpy(&size, bytes_ + 8, sizeof(size));
    return size;
  }
  void SetLong(const char* chars, size_t size, uint8_t tag);
  void Release() noexcept {
    if (Tag() > kMaxInline) ReleaseLong();
  }
  void ReleaseLong() noexcept;

  alignas(8) char bytes_[16];
};

static_assert(sizeof(Text) == 16);

}  // namespace easymsgpack
