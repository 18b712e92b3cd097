// Test support shared by every package's tests (library base_testing).
//
//   EXPECT_EQ(base::PanicMessage([&] { image.Dispose(); }), "veskel: the image is already disposed");
#pragma once

#include <functional>
#include <string>

namespace base {

// The message of the base::Panic that f throws, or "(no panic)" when it
// returns.
std::string PanicMessage(const std::function<void()>& f);

}  // namespace base
