/*
 * Runs command-line audio tools through the shell, passes files to and from them as strings, and
 * turns raw PCM bytes into samples that tests can compare. The pieces chain: bytes from ReadFile
 * or ReadAll go to Samples, then LeftSamples, then MaxDiff. Run and ReadAll record their failures
 * on the current gtest test without ending it. Ask HaveTools before Run, which has no shell to use
 * on Windows and fails the test there.
 */
#include "veskel/audio/audiotest/audiotest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace veskel::audio::audiotest {

bool HaveTools(const std::vector<std::string>& names) {
#ifdef _WIN32
  (void)names;
  return false;
#else
  for (const auto& n : names) {
    // The shell's own lookup answers through its exit status; its output is discarded to keep the
    // test log readable.
    if (std::system(("command -v " + n + " >/dev/null 2>&1").c_str()) != 0) return false;
  }
  return true;
#endif
}

std::optional<std::string> Run(const std::string& command) {
#ifdef _WIN32
  ADD_FAILURE() << "no shell: " << command;
  return std::nullopt;
#else
  // Standard error is joined to the output because sox prints its "stat" figures there.
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << command;
    return std::nullopt;
  }
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  // pclose waits for the command and returns its wait status, so the number in the message is not
  // the plain exit code.
  const int rc = pclose(p);
  if (rc != 0) {
    ADD_FAILURE() << command << " failed (" << rc << "):\n" << out;
    return std::nullopt;
  }
  return out;
#endif
}

std::string TempDir() {
  auto base = std::filesystem::temp_directory_path() / "veskel-audio-test";
  std::filesystem::create_directories(base);
  std::string pattern = (base / "XXXXXX").string();
#ifdef _WIN32
  static int counter = 0;
  auto dir = base / std::to_string(++counter);
  std::filesystem::create_directories(dir);
  return dir.string();
#else
  // mkdtemp fills in the X's in place and creates the folder; on failure the path returned is
  // empty.
  char* d = mkdtemp(pattern.data());
  return d ? std::string(d) : std::string();
#endif
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

std::optional<double> StatValue(const std::string& statOutput, const std::string& key) {
  std::istringstream in(statOutput);
  std::string line;
  while (std::getline(in, line)) {
    // Searching backwards from position 0 can match only there, which makes this a prefix test.
    // The key's inner spaces must match the tool's output exactly.
    if (line.rfind(key, 0) != 0) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    return std::strtod(line.c_str() + colon + 1, nullptr);
  }
  return std::nullopt;
}

std::vector<int16_t> Samples(const std::string& bytes) {
  std::vector<int16_t> s(bytes.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) {
    // Low byte first: 0x34, 0x12 gives 4660. The casts to uint8_t keep a byte above 0x7F from
    // spreading its sign into the high half. An odd last byte is dropped.
    s[i] = static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return s;
}

std::vector<int16_t> LeftSamples(const std::vector<int16_t>& interleaved) {
  std::vector<int16_t> left;
  for (size_t i = 0; i < interleaved.size(); i += 2) left.push_back(interleaved[i]);
  return left;
}

int MaxDiff(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  int d = 0;
  // The subtraction is done in int, so even -32768 against 32767 fits. Missing samples go
  // unnoticed; compare the sizes separately.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

std::string ReadAll(stream::Reader& r, size_t chunk) {
  std::string out;
  std::vector<uint8_t> buf(chunk);
  // Bounded, so that a stream that never ends fails the test instead of
  // hanging it.
  for (int reads = 0; reads < 1000000; ++reads) {
    auto res = r.Read(buf);
    // Appended before the error is looked at, because a read may return its last bytes together
    // with the end.
    out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(res.N));
    if (res.Err) {
      EXPECT_TRUE(res.Ended()) << res.Err->Message();
      return out;
    }
  }
  ADD_FAILURE() << "the stream did not end";
  return out;
}

}  // namespace veskel::audio::audiotest
