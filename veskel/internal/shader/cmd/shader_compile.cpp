// shader-compile: compiles a custom shader as the engine does (the engine's
// suffix appended when given, entry points "__vertex" and "Fragment", four
// textures) and prints the program, or the errors with their positions.
//
//   shader-compile [--suffix FILE] SHADER.go
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "veskel/internal/shader/dump.h"
#include "veskel/internal/shader/shader.h"

namespace {

bool ReadFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string suffix;
  int arg = 1;
  if (argc == 4 && std::string(argv[1]) == "--suffix") {
    if (!ReadFile(argv[2], &suffix)) {
      std::fprintf(stderr, "shader-compile: cannot read %s\n", argv[2]);
      return 2;
    }
    arg = 3;
  } else if (argc != 2) {
    std::fprintf(stderr, "usage: shader-compile [--suffix FILE] SHADER.go\n");
    return 2;
  }
  std::string source;
  if (!ReadFile(argv[arg], &source)) {
    std::fprintf(stderr, "shader-compile: cannot read %s\n", argv[arg]);
    return 2;
  }
  auto program = veskel::shader::CompileSource(source + suffix, "__vertex", "Fragment", 4);
  if (!program) {
    std::fprintf(stderr, "%s\n", program.error().Message().c_str());
    return 1;
  }
  std::fputs(veskel::shader::DumpProgram(*program).c_str(), stdout);
  return 0;
}
