// Typed characters are classified with ICU's general categories.
#include <unicode/uchar.h>

#include "veskel/internal/platform/input.h"

namespace veskel::platform {

bool IsPrintable(char32_t c) {
  if (c == U' ') return true;
  const int32_t kept = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & kept) != 0;
}

}  // namespace veskel::platform
