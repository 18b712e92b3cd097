/*
 * Turns a panic or a file's contents into a string that a test can compare directly.
 */
#include "base/testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/fatal.h"

namespace base {

std::string PanicMessage(const std::function<void()>& f) {
  try {
    // Exceptions other than Panic pass through to the caller.
    f();
  } catch (const Panic& panic) {
    return panic.message();
  }
  return "(no panic)";
}

std::string ReadTestFile(const std::filesystem::path& path) {
  // Binary mode keeps Windows from translating line ends.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "cannot open " << path.string();
    return "";
  }
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace base
