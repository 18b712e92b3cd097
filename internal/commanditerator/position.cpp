#include "internal/commanditerator/position.h"

namespace commanditerator {

std::string Position::Id() const {
  std::string id;
  for (int i = 0; i < size; ++i) {
    if (i > 0) id += ',';
    id += std::to_string(indices[static_cast<size_t>(i)]);
  }
  return id;
}

}  // namespace commanditerator
