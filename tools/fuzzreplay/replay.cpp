// The main program of a fuzz target outside the fuzz configuration: it feeds
// every file below the folders (or the files) named on the command line to
// the target's LLVMFuzzerTestOneInput, in name order, so the saved inputs of
// a package (crashes found once and the seeds) replay in the normal tests.
// A faulty input stops the program the way it stops the fuzzer; the last
// "replaying" line names it. A target without any input fails: every fuzz
// target keeps seed inputs in its package's testdata/fuzz, so that its
// replay always runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The regular files at `path`: the file itself or every file below the folder.
bool CollectInputs(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    inputs.push_back(path);
    return true;
  }
  if (!std::filesystem::exists(path, error) && !error) return true;  // nothing saved yet
  if (!std::filesystem::is_directory(path, error)) {
    std::fprintf(stderr, "fuzz replay: %s is neither a file nor a folder\n", path.string().c_str());
    return false;
  }
  std::filesystem::recursive_directory_iterator it(path, error), end;
  for (; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) inputs.push_back(it->path());
  }
  if (error) {
    std::fprintf(stderr, "fuzz replay: %s: %s\n", path.string().c_str(), error.message().c_str());
    return false;
  }
  return true;
}

bool ReadInput(const std::filesystem::path& path, std::string& content) {
  std::ifstream file(path, std::ios::binary);
  if (file) content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (!file || file.bad()) {
    std::fprintf(stderr, "fuzz replay: cannot read %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!CollectInputs(argv[i], inputs)) return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "fuzz replay: no saved inputs; put seed inputs in the package's testdata/fuzz\n");
    return 1;
  }
  std::string content;
  for (const auto& input : inputs) {
    if (!ReadInput(input, content)) return 1;
    std::printf("replaying %s (%zu bytes)\n", input.string().c_str(), content.size());
    std::fflush(stdout);
    // An empty std::string's data() is valid; libFuzzer passes a non-null
    // pointer for empty inputs too.
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  }
  std::printf("fuzz replay: %zu inputs passed\n", inputs.size());
  return 0;
}
