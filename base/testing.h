// Test support shared by every package's tests (library base_testing).
//
//   EXPECT_EQ(base::PanicMessage([&] { image.Dispose(); }), "veskel: the image is already disposed");
//   const std::string fixture = base::ReadTestFile("testdata/sample.msgpack");
//   base::FreshState<hooks::CreateState, hooks::SetCurrentState, hooks::DestroyState> hooks;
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

// A fresh state of one layer (see base/current.h), made by the layer's
// Create, current for this object's lifetime through its SetCurrent, and
// ended by its Destroy, which makes the process default current again.
template <auto Create, auto SetCurrent, auto Destroy>
class FreshState {
 public:
  FreshState() : state_(Create()) { SetCurrent(state_); }
  ~FreshState() { Destroy(state_); }
  FreshState(const FreshState&) = delete;
  FreshState& operator=(const FreshState&) = delete;

  auto& operator*() const { return *state_; }
  auto* operator->() const { return state_; }

 private:
  decltype(Create()) state_;
};

}  // namespace base
