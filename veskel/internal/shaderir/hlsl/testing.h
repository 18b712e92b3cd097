// Test helpers of the code generators: the effect corpus compiled as the
// engine compiles it, and running an outside compiler on a generated text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "veskel/internal/shader/shader.h"
#include "veskel/internal/shader/testing.h"

namespace veskel::shaderir::testing {

// The corpus, relative to a generator package's folder (the tests' working
// directory).
inline const std::vector<std::string>& CorpusNames() {
  static const std::vector<std::string> names = {"tint", "ripple", "blur", "palette", "helpers"};
  return names;
}

inline Program CompileCorpus(const std::string& name) {
  const std::string dir = "../../shader/testdata/";
  auto program = shader::CompileSource(
      shader::testing::ReadFile(dir + name + ".go") + shader::testing::ReadFile(dir + "suffix.go"), "__vertex",
      "Fragment", 4);
  if (!program) {
    ADD_FAILURE() << name << ": " << program.error().Message();
    return Program{};
  }
  return *program;
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs a shell command line built only from fixed words and test paths.
inline RunResult RunTool(const std::string& command) {
  RunResult r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) r.output.append(buf, n);
  r.status = pclose(pipe);
  return r;
}

}  // namespace veskel::shaderir::testing
