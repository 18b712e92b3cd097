// The atlas's arithmetic: where destination pixels snap to, how large a new
// page is, and how many frames as a source bring an image back onto a page
// (internal to the package).
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::atlas {

// A destination coordinate snapped to a 1/16 grid (0, 5/16, 11/16 or the
// next whole number), so that nearest sampling picks the same texels on
// every driver. NaN stays NaN, -0 stays -0.
//
// Without branches: the step up is the sum of the bands the fraction has
// reached, and x - (0 - step) is x + step, but leaves x as it is (sign of
// zero included) when the step is 0. Rotated sprites at fractional
// positions would otherwise mispredict a branch on most coordinates.
inline float AdjustDestinationPixel(float x) {
  const float ix = std::floor(x);
  const float frac = x - ix;
  // NaN compares false everywhere and steps by 0: NaN - 0 is NaN.
  const float step = 5.0f / 16.0f * static_cast<float>(frac >= 3.0f / 16.0f) +
                     6.0f / 16.0f * static_cast<float>(frac >= 8.0f / 16.0f) +
                     5.0f / 16.0f * static_cast<float>(frac >= 13.0f / 16.0f);
  return ix - (0.0f - step);
}

// AdjustDestinationPixel of each of the four floats, in place, bit for bit;
// four at a time in SSE2 registers where there are some.
inline void AdjustDestinationPixels4(float* v) {
#if defined(__SSE2__)
  // floor as truncation stepped down where it rose, for values whose
  // fraction a float can hold; larger ones, infinities and NaN are their own
  // floor. The sign of x is put back, so -0 floors to -0 as std::floor does
  // (a negative x floors to a negative value anyway).
  const __m128 x = _mm_loadu_ps(v);
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 fractional = _mm_cmplt_ps(_mm_andnot_ps(sign, x), _mm_set1_ps(8388608.0f));
  __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
  t = _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, x), _mm_set1_ps(1.0f)));
  t = _mm_or_ps(t, _mm_and_ps(x, sign));
  const __m128 ix = _mm_or_ps(_mm_and_ps(fractional, t), _mm_andnot_ps(fractional, x));
  const __m128 frac = _mm_sub_ps(x, ix);
  // The bands' steps added in AdjustDestinationPixel's order.
  const __m128 step =
      _mm_add_ps(_mm_add_ps(_mm_and_ps(_mm_cmpge_ps(frac, _mm_set1_ps(3.0f / 16.0f)), _mm_set1_ps(5.0f / 16.0f)),
                            _mm_and_ps(_mm_cmpge_ps(frac, _mm_set1_ps(8.0f / 16.0f)), _mm_set1_ps(6.0f / 16.0f))),
                 _mm_and_ps(_mm_cmpge_ps(frac, _mm_set1_ps(13.0f / 16.0f)), _mm_set1_ps(5.0f / 16.0f)));
  _mm_storeu_ps(v, _mm_sub_ps(ix, _mm_sub_ps(_mm_setzero_ps(), step)));
#else
  for (int k = 0; k < 4; ++k) v[k] = AdjustDestinationPixel(v[k]);
#endif
}

// The 32 floats of graphicsdriver::WriteQuad(q) as a draw into a texture
// takes them: every destination coordinate moved by (dx, dy) and snapped
// (AdjustDestinationPixel), every source coordinate moved by (ox, oy) and
// divided by the source texture's sides. Bit for bit the floats of
// WriteQuad adjusted vertex by vertex, for offsets that are not -0; a
// transform without rotation or skew snaps two xs and two ys instead of
// eight coordinates, and the source's four values serve all vertices.
void WriteAdjustedQuad(const graphicsdriver::Quad& q, float dx, float dy, float ox, float oy,
                       const graphicsdriver::SideDivider& byWidth, const graphicsdriver::SideDivider& byHeight,
                       float* out);

// The side of a new page for a bordered rectangle: minSize doubled while
// too small, never above maxSize (a limit that is not minSize times a power
// of two, or below minSize, is kept to). Fatal when even maxSize is too
// small.
int NewPageSide(int borderedWidth, int borderedHeight, int minSize, int maxSize);

// Frames as a source after which an image with a texture of its own goes
// back onto a page: 10 x 2^min(isolatedCount, 31), in 64 bits.
int64_t PutBackThreshold(int64_t isolatedCount);

}  // namespace veskel::atlas
