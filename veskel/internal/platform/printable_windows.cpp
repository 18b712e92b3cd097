// The Windows build carries no ICU: typed characters are classified with the
// table generated from ICU's general categories (printable_table.cpp).
#include "veskel/internal/platform/input.h"
#include "veskel/internal/platform/printable_table.h"

namespace veskel::platform {

bool IsPrintable(char32_t c) { return InPrintableTable(c); }

}  // namespace veskel::platform
