#include "base/error.h"

#include <utility>

namespace base {

Error Error::New(std::string message) {
  return Error(std::make_shared<const Node>(Node{std::move(message), nullptr}));
}

Error Error::Wrap(std::string message, Error cause) {
  return Error(std::make_shared<const Node>(Node{std::move(message), std::move(cause.node_)}));
}

std::optional<Error> Error::Unwrap() const {
  if (!node_->cause) return std::nullopt;
  return Error(node_->cause);
}

bool Error::Is(const Error& target) const {
  for (const Node* node = node_.get(); node != nullptr; node = node->cause.get()) {
    if (node == target.node_.get()) return true;
  }
  return false;
}

Error ErrorfList(std::string_view format, std::span<const FormatArg> args) {
  const Error* wrapped = nullptr;
  std::string message = format_detail::SprintfWrapping(format, args, &wrapped);
  if (wrapped == nullptr) return Error::New(std::move(message));
  return Error::Wrap(std::move(message), *wrapped);
}

}  // namespace base
