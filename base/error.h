// The one error type of the project: a message plus an optional wrapped
// cause. Errors are values: functions that can fail return Result<T>
// (std::expected<T, Error>) and callers pass failures up.
//
//   base::Result<int> Parse(std::string_view s) {
//     if (s.empty()) return base::Fail("data: empty text");
//     ...
//   }
//   return base::Fail("data: Map.DecodeMsgpack failed: %w", err);
//
// Errorf/Fail format with the verbs of format.h; a %w argument becomes the
// wrapped cause, so callers can walk the chain with Unwrap() or ask Is().
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/format.h"

namespace base {

class Error {
 public:
  // A new error with its own identity (like a sentinel value).
  static Error New(std::string message);
  // An error whose text is `message` and whose cause is `cause`.
  static Error Wrap(std::string message, Error cause);

  // Copies share the message and the cause (and so the identity).
  Error(const Error& other);
  Error(Error&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  Error& operator=(const Error& other);
  Error& operator=(Error&& other) noexcept;
  ~Error();

  const std::string& Message() const;
  // The wrapped cause, if any.
  std::optional<Error> Unwrap() const;
  // True when this error or any error it wraps is `target` itself
  // (identity, not text: two errors made apart with one text differ).
  bool Is(const Error& target) const;

  std::string String() const { return Message(); }

 private:
  // The message, the cause and the count of the errors that share it
  // (error.cpp): this header stays free of <memory>, which every file
  // that can fail would parse.
  struct Node;
  explicit Error(const Node* node) : node_(node) {}
  const Node* node_;
};

template <class T = void>
using Result = std::expected<T, Error>;

Error ErrorfList(std::string_view format, std::span<const FormatArg> args);

// Formats an error; the first %w argument becomes its wrapped cause.
template <class... Args>
Error Errorf(std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  return ErrorfList(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// The failure value of a Result: `return base::Fail("x: %d", n);`.
template <class... Args>
std::unexpected<Error> Fail(std::string_view format, const Args&... args) {
  return std::unexpected<Error>(Errorf(format, args...));
}
inline std::unexpected<Error> Fail(Error error) {
  return std::unexpected<Error>(std::move(error));
}

}  // namespace base
