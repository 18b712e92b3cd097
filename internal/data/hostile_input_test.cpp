// Project files built to break the reader (testdata/hostile.py writes the
// small ones into testdata/fuzz/, the large ones are built here the same
// way): each must fail with an error value, without taking memory out of
// proportion to its size and without overflowing the smallest stack that a
// decoding thread has (1 MB; the Windows build's threads have 2 MiB).
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/testing.h"
#include "internal/data/project.h"
#include "internal/data/project_fuzz_checks.h"
#include "internal/easymsgpack/writer.h"

namespace data {
namespace {

// AddressSanitizer's red zones make every frame several times larger, so
// its build gives the same depth a proportionally larger stack.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kFrameGrowth = 4;
#else
constexpr size_t kFrameGrowth = 1;
#endif
constexpr size_t kSmallestStack = (size_t{1} << 20) * kFrameGrowth;

// Runs `body` on a thread with a stack of `stack_size` bytes. An exception
// is caught there and reported as a test failure.
void RunOnStack(size_t stack_size, const std::function<void()>& body) {
  struct Call {
    const std::function<void()>* body;
    std::string exception;
  } call{&body, ""};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stack_size), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    Call* c = static_cast<Call*>(arg);
    try {
      (*c->body)();
    } catch (const std::exception& e) {
      c->exception = e.what();
    } catch (...) {
      c->exception = "unknown exception";
    }
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &call), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(call.exception, "") << "an exception escaped";
}

// The packed forms hostile.py builds with, for the large files.
std::string Str(std::string_view text) {
  easymsgpack::Writer writer;
  writer.WriteString(text);
  return writer.Take();
}
std::string FixMap(int n) { return std::string(1, static_cast<char>(0x80 | n)); }
std::string Array32(uint32_t n) {
  std::string out = "\xdd";
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xff);
  return out;
}
std::string ProjectWith(std::string_view key, const std::string& value) {
  return FixMap(2) + Str("version") + "\x01" + Str("data") + FixMap(1) + Str(key) + value;
}

std::string NestedClaims(size_t total, int levels) {
  std::string out = ProjectWith("tables", "\x91" + FixMap(3) + Str("name") + Str("t") + Str("schema") + FixMap(0) +
                                              Str("records") + "\x91" + FixMap(1) + Str("id"));
  for (int i = 0; i < levels; ++i) out += Array32(static_cast<uint32_t>(total - out.size() - 5));
  out.resize(total, '\xc0');
  return out;
}

std::string NilSections(uint32_t count) {
  return ProjectWith("credits", FixMap(1) + Str("sections") + Array32(count) + std::string(count, '\xc0'));
}

std::string Encoded(std::string_view name, const std::string& args, const std::string& branches) {
  return FixMap(3) + Str("name") + Str(name) + Str("args") + args + Str("branches") + branches;
}
std::string CommonEvent(const std::string& command) {
  return ProjectWith("commonEvents",
                     "\x91" + FixMap(2) + Str("id") + "\x01" + Str("commands") + "\x91" + command);
}
// An if command nested `levels` deep through its branches.
std::string DeepBranches(int levels) {
  std::string inner = Encoded("save", "\xc0", "\x90");
  const std::string if_args = FixMap(2) + Str("conditions") + "\x90" + Str("matchType") + Str("and");
  for (int i = 0; i < levels; ++i) inner = Encoded("if", if_args, "\x91\x91" + inner);
  return CommonEvent(inner);
}
// set_route nested `levels` deep through the commands of its record.
std::string DeepRoutes(int levels) {
  std::string inner = Encoded("save", "\xc0", "\x90");
  for (int i = 0; i < levels; ++i) inner = Encoded("set_route", FixMap(1) + Str("commands") + "\x91" + inner, "\x90");
  return CommonEvent(inner);
}

// The failure text of reading `bytes`, or "read" when it reads.
std::string ReadOutcome(const std::string& bytes) {
  std::string outcome;
  RunOnStack(kSmallestStack, [&] {
    Project project;
    base::Result<> read = ReadProject(bytes, project);
    outcome = read ? "read" : read.error().Message();
  });
  return outcome;
}

TEST(HostileInputTest, SavedFilesFailOrReadCleanlyOnTheSmallestStack) {
  ASSERT_TRUE(std::filesystem::exists("testdata/fuzz/sample-project.msgpack"));
  for (const auto& entry : std::filesystem::directory_iterator("testdata/fuzz")) {
    const std::string bytes = base::ReadTestFile(entry.path());
    RunOnStack(kSmallestStack, [&] { EXPECT_EQ(fuzzing::CheckProjectDecoding(bytes), "") << entry.path(); });
  }
}

TEST(HostileInputTest, ClaimsOfNestedContainersShareOneMemoryBudget) {
  // 64 KB took 1.27 GB, and 1 MB ran out of memory, when each claim was
  // checked against the bytes left on its own.
  for (size_t size : {size_t{64} << 10, size_t{1} << 20}) {
    const std::string outcome = ReadOutcome(NestedClaims(size, 505));
    EXPECT_NE(outcome.find("need more memory than a " + std::to_string(size) + "-byte input may take"),
              std::string::npos)
        << outcome;
  }
}

TEST(HostileInputTest, ListsOfRecordsFromNilsAreChargedPerRecord) {
  // 16 Mi nils once made 16 Mi credit sections (1.46 GB).
  const std::string outcome = ReadOutcome(NilSections(uint32_t{16} << 20));
  EXPECT_NE(outcome.find("Credits.sections: msgpack: 16777216 elements of"), std::string::npos) << outcome;
  // A list of the same records that its input can fill reads.
  const std::string section = FixMap(3) + Str("header") + Str("Title") + Str("headerColor") + Str("#ffffff") +
                              Str("body") + "\x91" + Str("line");
  std::string sections = Array32(4096);
  for (int i = 0; i < 4096; ++i) sections += section;
  EXPECT_EQ(ReadOutcome(ProjectWith("credits", FixMap(1) + Str("sections") + sections)), "read");
}

TEST(HostileInputTest, CommandNestingFitsTheSmallestStack) {
  struct Case {
    const char* name;
    std::string bytes;
    bool reads;
  };
  const Case cases[] = {
      // Each level of branches takes three levels of nesting (the command,
      // its list of branches, the branch).
      {"branches within the limit", DeepBranches(160), true},
      {"branches past the limit", DeepBranches(600), false},
      {"branches far past the limit", DeepBranches(5000), false},
      // A set_route's commands count towards the same limit.
      {"routes past the limit", DeepRoutes(600), false},
  };
  for (const Case& c : cases) {
    const std::string outcome = ReadOutcome(c.bytes);
    if (c.reads) {
      EXPECT_EQ(outcome, "read") << c.name;
      continue;
    }
    EXPECT_NE(outcome.find("msgpack: data nested deeper than 512 levels"), std::string::npos) << c.name << outcome;
    // Through branches the failure is told once, with the place of the
    // failing command, not once per level.
    if (std::string_view(c.name).starts_with("branches")) {
      EXPECT_LT(outcome.size(), 8000u) << c.name;
      EXPECT_NE(outcome.find("command at branches [0][0][0][0]"), std::string::npos) << c.name;
    }
  }
}

}  // namespace
}  // namespace data
