/*
 * Turns a position into its decimal text in a fixed buffer, which ID then copies into a string.
 */
#include "internal/commanditerator/position.h"

#include <charconv>

namespace commanditerator {

std::string Position::ID() const { return std::string(PositionText(*this).View()); }

PositionText::PositionText(const Position& position) {
  char* at = chars_.data();
  char* const end = at + chars_.size();
  for (int i = 0; i < position.Size; ++i) {
    if (i > 0) *at++ = ',';
    // 64 entries of five digits and 63 commas take 383 of the 384 chars.
    at = std::to_chars(at, end, position.Indices[static_cast<size_t>(i)]).ptr;
  }
  size_ = static_cast<size_t>(at - chars_.data());
}

}  // namespace commanditerator
