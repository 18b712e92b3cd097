// The fatal path: a broken invariant or impossible data stops the program.
//
// Fatal() throws a Panic that carries the message and the stack where it was
// raised. It unwinds to the top of the thread that owns the work; that top
// (the program entry, a background task, a cross-thread call) catches it.
// Code called from C (window-system callbacks) must not let it escape: it
// keeps std::current_exception() and rethrows it after the C call returned.
// DescribeFault turns any caught exception into the text for the log.
//
//   if (disposed_) base::Fatal("veskel: the image is already disposed");
//   base::Fatalf("packing: width (%d) must be equal or more than 0", w);
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "base/format.h"

namespace base {

class Panic : public std::exception {
 public:
  Panic(std::string message, std::string stack);
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  // The stack where the panic was raised, one frame a line.
  const std::string& stack() const { return stack_; }

 private:
  std::string message_;
  std::string stack_;
};

[[noreturn]] void Fatal(std::string message);

// Always inlined, so that the stack starts at its caller in every build.
template <class... Args>
[[noreturn, gnu::always_inline]] inline void Fatalf(std::string_view format, const Args&... args) {
  Fatal(Sprintf(format, args...));
}

// The current thread's stack, one frame a line, skipping the innermost
// `skip` frames of the caller.
std::string CurrentStack(int skip = 0);

// Message and stack of any exception: a Panic gives both; another
// exception gives its what() and an empty stack.
struct FaultReport {
  std::string Message;
  std::string Stack;
};
FaultReport DescribeFault(std::exception_ptr fault);

}  // namespace base
