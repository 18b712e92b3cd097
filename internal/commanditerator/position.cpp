#include "internal/commanditerator/position.h"

namespace commanditerator {

std::string Position::ID() const {
  std::string id;
  for (int i = 0; i < Size; ++i) {
    if (i > 0) id += ',';
    id += std::to_string(Indices[static_cast<size_t>(i)]);
  }
  return id;
}

}  // namespace commanditerator
