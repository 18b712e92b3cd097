// Position: where a command iterator stands in its command tree, as a path
// [command, branch, command, branch, ..., command] of at most 64 entries
// (the top list and 31 nested levels). Size 0 means the list has ended.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace commanditerator {

inline constexpr int MaxIndicesSize = 64;
// Entries are 16 bits: a list holds at most this many reachable commands.
inline constexpr int64_t MaxListLength = 65535;

struct Position {
  std::array<uint16_t, MaxIndicesSize> Indices{};
  int Size = 0;

  // The used entries in decimal joined by ",": "3,0,2".
  std::string ID() const;
  uint16_t Last() const { return Indices[static_cast<size_t>(Size - 1)]; }

  friend bool operator==(const Position& a, const Position& b) {
    if (a.Size != b.Size) return false;
    for (int i = 0; i < a.Size; ++i) {
      if (a.Indices[static_cast<size_t>(i)] != b.Indices[static_cast<size_t>(i)]) return false;
    }
    return true;
  }
};

// A position's text as ID gives it, made without allocating: what a loop
// looks its state up by on every pass.
class PositionText {
 public:
  explicit PositionText(const Position& position);
  std::string_view View() const { return {chars_.data(), size_}; }

 private:
  // Five digits and a comma per entry.
  std::array<char, MaxIndicesSize * 6> chars_;
  size_t size_ = 0;
};

}  // namespace commanditerator
