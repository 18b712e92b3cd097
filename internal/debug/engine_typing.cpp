/*
 * Copies the characters veskel reports as input into one string, order kept.
 */
#include "internal/debug/debug.h"
#include "veskel/input.h"

namespace debug {

std::u32string EngineTyping::TypedChars() {
  const std::vector<char32_t> chars = veskel::InputChars();
  return std::u32string(chars.begin(), chars.end());
}

}  // namespace debug
