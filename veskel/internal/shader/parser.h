// The parser of shader sources (Go's syntax): the whole text becomes a File,
// or an error listing every syntax error as "line:col: message", one a line.
#pragma once

#include <string_view>

#include "base/error.h"
#include "veskel/internal/shader/ast.h"

namespace veskel::shader {

// How deep expressions, types and blocks may nest. Deeper sources are
// refused, so that nothing reading the tree can run out of stack.
inline constexpr int kMaxNestingDepth = 200;

base::Result<File> ParseFile(std::string_view src);

}  // namespace veskel::shader
