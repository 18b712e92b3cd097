#include "veskel/internal/atlas/geometry.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/fatal.h"

namespace veskel::atlas {

void AdjustDestinationPixels4(float* v) {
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

void WriteAdjustedQuad(const graphicsdriver::Quad& q, float dx, float dy, float ox, float oy,
                       const graphicsdriver::SideDivider& byWidth, const graphicsdriver::SideDivider& byHeight,
                       float* out) {
  const float w = q.sx1 - q.sx0;
  const float h = q.sy1 - q.sy0;
  const float ax = q.a * w;
  const float by = q.b * h;
  const float cx = q.c * w;
  const float dyh = q.d * h;
  float x[4], y[4];
  if (q.b == 0 && q.c == 0) {
    // by and cx are zeros: adding them changes at most the sign of a zero,
    // which adding the offset (never -0) then makes +0 in both.
    float edges[4] = {q.tx + dx, ax + q.tx + dx, q.ty + dy, dyh + q.ty + dy};
    AdjustDestinationPixels4(edges);
    x[0] = x[2] = edges[0];
    x[1] = x[3] = edges[1];
    y[0] = y[1] = edges[2];
    y[2] = y[3] = edges[3];
  } else {
    x[0] = q.tx + dx;
    y[0] = q.ty + dy;
    x[1] = ax + q.tx + dx;
    y[1] = cx + q.ty + dy;
    x[2] = by + q.tx + dx;
    y[2] = dyh + q.ty + dy;
    x[3] = ax + by + q.tx + dx;
    y[3] = cx + dyh + q.ty + dy;
    AdjustDestinationPixels4(x);
    AdjustDestinationPixels4(y);
  }
  const float u[2] = {byWidth(q.sx0 + ox), byWidth(q.sx1 + ox)};
  const float v[2] = {byHeight(q.sy0 + oy), byHeight(q.sy1 + oy)};
  for (int k = 0; k < 4; ++k) {
    float* p = out + 8 * k;
    p[0] = x[k];
    p[1] = y[k];
    p[2] = u[k & 1];
    p[3] = v[k >> 1];
    p[4] = q.cr;
    p[5] = q.cg;
    p[6] = q.cb;
    p[7] = q.ca;
  }
}

int NewPageSide(int borderedWidth, int borderedHeight, int minSize, int maxSize) {
  int side = std::min(minSize, maxSize);
  while (side < borderedWidth || side < borderedHeight) {
    if (side >= maxSize) {
      base::Fatalf("atlas: the image being put on an atlas is too big: width: %d, height: %d", borderedWidth - 2,
                   borderedHeight - 2);
    }
    side = static_cast<int>(std::min<int64_t>(int64_t{side} * 2, maxSize));
  }
  return side;
}

int64_t PutBackThreshold(int64_t isolatedCount) {
  constexpr int64_t kBaseCountToPutOnAtlas = 10;
  return kBaseCountToPutOnAtlas << std::clamp<int64_t>(isolatedCount, 0, 31);
}

}  // namespace veskel::atlas
