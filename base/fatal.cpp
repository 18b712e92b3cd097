/*
 * Throws panics that carry their caller's stack, and turns a stored exception back into text by
 * rethrowing it and matching its type.
 */
#include "base/fatal.h"

#include <utility>

namespace base {

Panic::Panic(std::string message, std::string stack) : message_(std::move(message)), stack_(std::move(stack)) {}

void Fatal(std::string message) {
  // The stack starts at the caller of Fatal.
  throw Panic(std::move(message), CurrentStack(1));
}

FaultReport DescribeFault(std::exception_ptr fault) {
  if (!fault) return {"unknown fault", ""};
  try {
    std::rethrow_exception(fault);
  } catch (const Panic& panic) {
    // Panic derives from std::exception, so its handler comes first; otherwise the stack would be
    // lost.
    return {panic.message(), panic.stack()};
  } catch (const std::exception& exception) {
    return {exception.what(), ""};
  } catch (...) {
    return {"unknown fault", ""};
  }
}

}  // namespace base
