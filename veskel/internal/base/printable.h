// Go's notion of a printable character, for quoting texts.
#pragma once

namespace veskel::base {

// Letters, marks, numbers, punctuation, symbols and the ASCII space.
bool IsPrintable(char32_t r);

}  // namespace veskel::base
