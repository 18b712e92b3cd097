// The shader front end: turns the source of a custom shader, written in the
// engine's shading language (Go's syntax), into a shaderir::Program, or an
// error listing every problem as "line:col: message", one a line.
//
//   auto program = shader::CompileSource(text + suffix, "__vertex", "Fragment", 4);
//   if (!program) return base::Fail("graphics: %w", program.error());
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "veskel/internal/shader/ast.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::shader {

// Arrays longer than this are refused: the generators write one line per
// element to initialise and copy an array.
inline constexpr int kMaxArrayLength = 4096;

// Compiles a parsed file. The entry points are found by name; neither has to
// exist (the program's VertexFunc or FragmentFunc block is then null).
base::Result<shaderir::Program> Compile(const File& file, std::string_view vertex_entry,
                                        std::string_view fragment_entry, int texture_num);

// Parses, then compiles: syntax errors come first and stop there.
base::Result<shaderir::Program> CompileSource(std::string_view src, std::string_view vertex_entry,
                                              std::string_view fragment_entry, int texture_num);

}  // namespace veskel::shader
