// Bridges from the engine's public records to the internal ones behind
// them, for the engine's own layers only: the runtime sees the public
// records alone.
//
//   const affine::ColorMPtr& m = bridge::AffineColorM(publicColorM);
#pragma once

#include "veskel/colorm.h"
#include "veskel/internal/affine/colorm.h"

namespace veskel::bridge {

struct ColorMAccess {
  static const affine::ColorMPtr& Of(const ColorM& m) { return m.matrix(); }
};

// The internal matrix of a public colour matrix: the identity when unset.
// Never null.
inline const affine::ColorMPtr& AffineColorM(const ColorM& m) { return ColorMAccess::Of(m); }

}  // namespace veskel::bridge
