// Checks the parser against Go's own (go/parser from the Go toolchain): on
// the corpus and on mutants of it, both must accept or both reject, and
// agree on the line of the first error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "veskel/internal/shader/parser.h"
#include "veskel/internal/shader/testing.h"

namespace veskel::shader {
namespace {

namespace fs = std::filesystem;

// Tries the three paths in order and takes the first that exists. PATH is not searched, so a go
// installed elsewhere counts as missing; the empty result makes the test skip.
std::string FindGo() {
  for (const char* path : {"/usr/bin/go", "/usr/lib/go/bin/go", "/usr/local/go/bin/go"}) {
    if (fs::exists(path)) return path;
  }
  return "";
}

// The command goes through the shell, so && and redirections work. Only standard output is
// captured unless the command adds 2>&1.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  // The prefix makes the result non-empty even when the command printed nothing, which the
  // caller's built.empty() check relies on to notice a failed build.
  if (pclose(pipe) != 0) out = "failed: " + out;
  return out;
}

// Splits a source into tokens and the text between them, so that mutants
// can drop, repeat, swap or insert whole tokens.
std::vector<std::string> Pieces(const std::string& src) {
  std::vector<std::string> pieces;
  size_t i = 0;
  // '.' counts as part of a word, so "1.5" and "a.b" stay whole. The cast matters because isalnum
  // is undefined for negative char values.
  const auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
  while (i < src.size()) {
    size_t j = i + 1;
    if (is_word(src[i])) {
      while (j < src.size() && is_word(src[j])) j++;
    } else if (std::isspace(static_cast<unsigned char>(src[i]))) {
      while (j < src.size() && std::isspace(static_cast<unsigned char>(src[j]))) j++;
    }
    // Each byte lands in exactly one piece, so joining the pieces gives the source back. Other
    // punctuation is cut byte by byte: ":=" becomes ":" and "=".
    pieces.push_back(src.substr(i, j - i));
    i = j;
  }
  return pieces;
}

// Makes one random edit. src must not be empty, since p.size() - 1 is the upper bound of the pick.
std::string Mutate(const std::string& src, std::mt19937& rng) {
  static const char* const kInserts[] = {"(", ")", "{", "}", "[", "]", ",", ";", ":=", "=", "+", "*", "...", "\n",
                                         "x", "1", "1.5", "func", "var", "if", "for", "return", "else", ".", ":",
                                         "\"s\"", "'c'", "0x", "1e", "/*", "`", "&^", "<-", "[]", "break", "range"};
  std::vector<std::string> p = Pieces(src);
  std::uniform_int_distribution<size_t> pick(0, p.size() - 1);
  size_t at = pick(rng);
  switch (rng() % 4) {
    case 0: p.erase(p.begin() + static_cast<long>(at)); break;
    case 1: p.insert(p.begin() + static_cast<long>(at), p[at]); break;
    case 2:
      // The last piece has no successor, so picking it here returns the source unchanged.
      if (at + 1 < p.size()) std::swap(p[at], p[at + 1]);
      break;
    default: p.insert(p.begin() + static_cast<long>(at), kInserts[rng() % std::size(kInserts)]); break;
  }
  std::string out;
  for (const std::string& s : p) out += s;
  return out;
}

TEST(GoParserTest, AgreesOnCorpusAndMutants) {
  const std::string go = FindGo();
  if (go.empty()) GTEST_SKIP() << "go is missing: the differential check against Go's parser is skipped";
  // The process id keeps runs that go on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("shader-goparse-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string tool = (dir / "goparse").string();
  // Cache and GOPATH lie in the temporary directory, so the build writes nothing elsewhere. The
  // relative path needs the test to run from the directory that holds testdata.
  std::string built = RunCommand("cd testdata/goparse && GOCACHE=" + (dir / "cache").string() + " GOPATH=" +
                          (dir / "gopath").string() + " GO111MODULE=off " + go + " build -o " + tool + " main.go 2>&1");
  ASSERT_TRUE(built.empty()) << built;

  std::vector<std::string> sources;
  for (const char* name : {"tint", "ripple", "blur", "palette", "helpers"}) {
    sources.push_back(testing::ReadFile(std::string("testdata/") + name + ".go") + testing::Suffix());
  }
  // A fixed seed, so a failing mutant comes up again on the next run with the same standard
  // library.
  std::mt19937 rng(20);
  const size_t originals = sources.size();
  for (int i = 0; i < 600; i++) {
    // The index stays below originals, so mutants never build on mutants: 600 over five sources
    // gives 120 each.
    std::string mutant = sources[static_cast<size_t>(i) % originals];
    int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; e++) mutant = Mutate(mutant, rng);
    sources.push_back(mutant);
  }
  std::string args;
  for (size_t i = 0; i < sources.size(); i++) {
    const fs::path path = dir / ("s" + std::to_string(i) + ".go");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool reads it.
    std::ofstream(path, std::ios::binary) << sources[i];
    args += " " + path.string();
  }
  std::vector<std::string> verdicts = testing::Lines(RunCommand(tool + args));
  ASSERT_EQ(verdicts.size(), sources.size());
  int rejected = 0;
  for (size_t i = 0; i < sources.size(); i++) {
    auto ours = ParseFile(sources[i]);
    const std::string& theirs = verdicts[i];
    if (theirs == "ok") {
      EXPECT_TRUE(ours.has_value()) << "Go accepts, we reject: " << ours.error().Message() << "\n" << sources[i];
      continue;
    }
    rejected++;
    if (ours.has_value()) {
      ADD_FAILURE() << "Go rejects (" << theirs << "), we accept:\n" << sources[i];
      continue;
    }
    // The line number runs from the seventh character of the verdict to the next space.
    const std::string line = theirs.substr(6, theirs.find(' ', 6) - 6);
    const std::string& msg = ours.error().Message();
    EXPECT_EQ(msg.substr(0, msg.find(':')), line) << "Go: " << theirs << "\nours: " << msg << "\n" << sources[i];
  }
  // The originals are valid Go; most mutants are not.
  EXPECT_EQ(verdicts[0], "ok");
  // Keeps the comparison from passing emptily if the tool accepted everything.
  EXPECT_GT(rejected, 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace veskel::shader
