// Test helpers: the engine's suffix from testdata and compiling a game
// source the way the engine does.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "veskel/internal/shader/dump.h"
#include "veskel/internal/shader/shader.h"

namespace veskel::shader::testing {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline const std::string& Suffix() {
  static const std::string suffix = ReadFile("testdata/suffix.go");
  return suffix;
}

// The program's dump, or "error: " and the messages.
inline std::string CompileGame(const std::string& source) {
  auto program = CompileSource(source + Suffix(), "__vertex", "Fragment", 4);
  if (!program) return "error: " + program.error().Message();
  return DumpProgram(*program);
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace veskel::shader::testing
