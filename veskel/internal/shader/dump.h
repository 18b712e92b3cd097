// A readable text form of a compiled program, for the command-line tool and
// for golden files: uniforms, entry points, functions and their blocks, one
// statement a line, expressions in prefix form.
#pragma once

#include <string>

#include "veskel/internal/shaderir/program.h"

namespace veskel::shader {

std::string DumpProgram(const shaderir::Program& program);

}  // namespace veskel::shader
