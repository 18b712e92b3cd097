/*
 * Stores the first error and copies it out under one mutex, so no reader sees it half written.
 */
#include "veskel/internal/hooks/fatal_error.h"

#include <utility>

namespace veskel::hooks {

void FatalError::SetError(base::Error err) {
  std::lock_guard lock(errM_);
  if (!err_) err_ = std::move(err);
}

std::optional<base::Error> FatalError::Error() const {
  std::lock_guard lock(errM_);
  return err_;
}

}  // namespace veskel::hooks
