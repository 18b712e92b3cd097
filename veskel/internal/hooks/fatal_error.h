// The stored fatal error. Code that cannot return an error to the frame
// loop, such as reading pixels back from the GPU, stores one here; the
// frame loop checks it at the start of every frame and after every update
// and ends the run with it. The first error wins and stays for the rest of
// the run; later ones are dropped. Any thread may store one.
//
// The process's one record is held by the run loop's global state.
#pragma once

#include <mutex>
#include <optional>

#include "base/error.h"

namespace veskel::hooks {

class FatalError {
 public:
  // Stores `err` unless an error is stored already.
  void SetError(base::Error err);
  // The stored error, or none.
  std::optional<base::Error> Error() const;

 private:
  mutable std::mutex errM_;
  std::optional<base::Error> err_;
};

}  // namespace veskel::hooks
