/*
 * Turns image sides into texture sides and keeps the one error object that marks a device as not
 * ready.
 */
#include "veskel/internal/graphicsdriver/graphicsdriver.h"

#include "base/fatal.h"

namespace veskel::graphicsdriver {

// One object for the whole process, because Is tells errors with equal text apart.
const base::Error& GraphicsNotReady() {
  static const base::Error error = base::Error::New("graphics not ready");
  return error;
}

int InternalImageSize(int x) {
  if (x <= 0) base::Fatal("graphics: x must be positive");
  // Refused before the doubling below, which would overflow past it.
  if (x > kMaxInternalImageSize) base::Fatalf("graphics: x must be at most %d; got %d", kMaxInternalImageSize, x);
  constexpr int kMin = 16;
  if (x < kMin) return kMin;
  int size = 1;
  while (size < x) size <<= 1;
  return size;
}

}  // namespace veskel::graphicsdriver
