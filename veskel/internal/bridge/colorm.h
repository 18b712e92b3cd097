// Bridges from the engine's public records to the internal ones behind
// them, for the engine's own layers only: the runtime sees the public
// records alone.
//
//   const affine::ColorMPtr m = bridge::AffineColorM(publicColorM);
#pragma once

#include "veskel/colorm.h"
#include "veskel/internal/affine/colorm.h"

namespace veskel::bridge {

struct ColorMAccess {
  static affine::ColorMPtr Of(const ColorM& m) { return m.matrix(); }
  static const affine::Color4* ScaleOf(const ColorM& m) { return m.impl_ ? nullptr : &m.scale_; }
};

// The internal matrix of a public colour matrix: the identity when unset.
// Never null. A matrix that only scales is made anew on each call.
inline affine::ColorMPtr AffineColorM(const ColorM& m) { return ColorMAccess::Of(m); }

// The diagonal of a matrix that only scales, kept without a matrix (all
// ones for the identity); null for any other matrix.
inline const affine::Color4* ScaleOf(const ColorM& m) { return ColorMAccess::ScaleOf(m); }

}  // namespace veskel::bridge
