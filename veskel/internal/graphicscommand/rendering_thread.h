// The rendering thread of the package: where every driver call runs.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>

#include "veskel/internal/thread/thread.h"

namespace veskel::graphicscommand {

// The thread set by SetRenderingThread, or null.
std::shared_ptr<thread::Thread> RenderingThread();

// Runs `f` on the rendering thread (on the calling thread when none is set)
// and returns its result once it has run.
template <class F>
std::invoke_result_t<F&> RunOnRenderingThread(F&& f) {
  using R = std::invoke_result_t<F&>;
  const std::shared_ptr<thread::Thread> t = RenderingThread();
  if (!t) return f();
  std::optional<R> result;
  // Two pointers: the call is small enough for std::function to keep
  // without allocating.
  auto* fn = &f;
  auto* out = &result;
  t->Call([fn, out] { out->emplace((*fn)()); });
  return std::move(*result);
}

}  // namespace veskel::graphicscommand
