/*
 * Implements errors as handles to shared, reference-counted nodes whose address is their identity.
 * A node owns one reference to its cause, so wrapping builds a linked list that Is walks and
 * Unwrap steps along. References are given back through ReleaseNode.
 */
#include "base/error.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace base {

struct Error::Node {
  std::string message;
  const Node* cause;  // holds one reference; null for none
  mutable std::atomic<int64_t> refs;
};

namespace {

// Drops one reference; the last one frees the node and drops its cause's,
// in a loop so that a long chain cannot exhaust the stack.
template <class Node>
void ReleaseNode(const Node* node) {
  // Acquire-release ordering makes other threads' use of the node happen before the delete.
  while (node != nullptr && node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    const Node* cause = node->cause;
    delete node;
    node = cause;
  }
}

}  // namespace

Error Error::New(std::string message) { return Error(new Node{std::move(message), nullptr, 1}); }

Error Error::Wrap(std::string message, Error cause) {
  // Takes over the reference that the by-value cause holds; its destructor then sees null and
  // drops nothing.
  return Error(new Node{std::move(message), std::exchange(cause.node_, nullptr), 1});
}

Error::Error(const Error& other) : node_(other.node_) {
  if (node_ != nullptr) node_->refs.fetch_add(1, std::memory_order_relaxed);
}

Error& Error::operator=(const Error& other) {
  // Counting up before the release keeps self-assignment from freeing the node in between.
  if (other.node_ != nullptr) other.node_->refs.fetch_add(1, std::memory_order_relaxed);
  ReleaseNode(node_);
  node_ = other.node_;
  return *this;
}

Error& Error::operator=(Error&& other) noexcept {
  if (this != &other) {
    ReleaseNode(node_);
    node_ = std::exchange(other.node_, nullptr);
  }
  return *this;
}

Error::~Error() { ReleaseNode(node_); }

// Needs a node, which a moved-from error no longer has.
const std::string& Error::Message() const { return node_->message; }

std::optional<Error> Error::Unwrap() const {
  if (node_->cause == nullptr) return std::nullopt;
  // The returned Error drops a reference when it dies, so one is taken for it here.
  node_->cause->refs.fetch_add(1, std::memory_order_relaxed);
  return Error(node_->cause);
}

bool Error::Is(const Error& target) const {
  for (const Node* node = node_; node != nullptr; node = node->cause) {
    if (node == target.node_) return true;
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
