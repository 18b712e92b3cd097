// Test support shared by every package's tests (library base_testing).
//
//   EXPECT_EQ(base::PanicMessage([&] { image.Dispose(); }), "veskel: the image is already disposed");
//   const std::string fixture = base::ReadTestFile("testdata/sample.msgpack");
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace base {

// The message of the base::Panic that f throws, or "(no panic)" when it
// returns.
std::string PanicMessage(const std::function<void()>& f);

// The whole contents of a file a test reads (a fixture, a kept fuzz input);
// a file that cannot be opened fails the test and reads as "".
std::string ReadTestFile(const std::filesystem::path& path);

}  // namespace base
