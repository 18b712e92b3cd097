// The code points a game receives as typed characters (letters, marks,
// numbers, punctuation, symbols and the space) as a table of ranges,
// generated from ICU by printable_table_gen.cpp for the build that has no
// ICU. The Linux tests check it against ICU.
#pragma once

#include <cstdint>
#include <span>

namespace veskel::platform {

struct CodePointRange {
  char32_t First;
  char32_t Last;  // inclusive
};

// The ranges in ascending order, apart from each other.
std::span<const CodePointRange> PrintableRanges();
bool InPrintableTable(char32_t c);

}  // namespace veskel::platform
