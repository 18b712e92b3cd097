/*
 * Writes a quad's four vertices for a draw between textures, picks the side of a new page and
 * computes how many frames bring an image back onto one. The functions keep no state. The quad
 * writer first works out and snaps the corners, then interleaves them with source coordinates and
 * colour, in the same layout with SSE2 or without.
 */
#include "veskel/internal/atlas/geometry.h"

#include <algorithm>

#include "base/fatal.h"

namespace veskel::atlas {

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
  // A skew of -0 equals 0 and takes this shorter path; a NaN one compares unequal and takes the
  // general path, which carries it into the corners.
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
    // The order of the additions matters: float addition is not associative, and regrouping could
    // change the last bit.
    x[3] = ax + by + q.tx + dx;
    y[3] = cx + dyh + q.ty + dy;
    AdjustDestinationPixels4(x);
    AdjustDestinationPixels4(y);
  }
  const float u[2] = {byWidth(q.sx0 + ox), byWidth(q.sx1 + ox)};
  const float v[2] = {byHeight(q.sy0 + oy), byHeight(q.sy1 + oy)};
#if defined(__SSE2__)
  // Eight stores of four floats: (x, y, u, v) of each corner, then the
  // colour scale, which every corner shares.
  const __m128 xs = _mm_loadu_ps(x), ys = _mm_loadu_ps(y);
  const __m128 xy01 = _mm_unpacklo_ps(xs, ys), xy23 = _mm_unpackhi_ps(xs, ys);  // x0 y0 x1 y1, x2 y2 x3 y3
  const __m128 uv0 = _mm_setr_ps(u[0], v[0], u[1], v[0]), uv1 = _mm_setr_ps(u[0], v[1], u[1], v[1]);
  const __m128 colour = _mm_setr_ps(q.cr, q.cg, q.cb, q.ca);
  _mm_storeu_ps(out, _mm_movelh_ps(xy01, uv0));
  _mm_storeu_ps(out + 4, colour);
  // The high halves, with the operands swapped: x1 y1 comes from the second, u1 v0 from the first.
  _mm_storeu_ps(out + 8, _mm_movehl_ps(uv0, xy01));
  _mm_storeu_ps(out + 12, colour);
  _mm_storeu_ps(out + 16, _mm_movelh_ps(xy23, uv1));
  _mm_storeu_ps(out + 20, colour);
  _mm_storeu_ps(out + 24, _mm_movehl_ps(uv1, xy23));
  _mm_storeu_ps(out + 28, colour);
#else
  for (int k = 0; k < 4; ++k) {
    float* p = out + 8 * k;
    p[0] = x[k];
    p[1] = y[k];
    // The low bit of k picks the column and the high bit the row: corner 2 gets u[0] and v[1].
    p[2] = u[k & 1];
    p[3] = v[k >> 1];
    p[4] = q.cr;
    p[5] = q.cg;
    p[6] = q.cb;
    p[7] = q.ca;
  }
#endif
}

int NewPageSide(int borderedWidth, int borderedHeight, int minSize, int maxSize) {
  int side = std::min(minSize, maxSize);
  while (side < borderedWidth || side < borderedHeight) {
    if (side >= maxSize) {
      base::Fatalf("atlas: the image being put on an atlas is too big: width: %d, height: %d", borderedWidth - 2,
                   borderedHeight - 2);
    }
    // Doubled in 64 bits so that a large side cannot overflow, then cut to the limit: 2502 under a
    // limit of 3000 goes 1024, 2048, 3000.
    side = static_cast<int>(std::min<int64_t>(int64_t{side} * 2, maxSize));
  }
  return side;
}

int64_t PutBackThreshold(int64_t isolatedCount) {
  constexpr int64_t kBaseCountToPutOnAtlas = 10;
  // The clamp keeps the shift defined for negative or huge counts; the largest result is 10 x 2^31
  // = 21474836480.
  return kBaseCountToPutOnAtlas << std::clamp<int64_t>(isolatedCount, 0, 31);
}

}  // namespace veskel::atlas
