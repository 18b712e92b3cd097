/*
 * Breaks the clock's time into local fields; Windows localtime_s takes the destination first.
 */
#include <ctime>

#include "veskel/internal/screenshot/screenshot.h"

namespace veskel::screenshot {

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}

}  // namespace veskel::screenshot
