/*
 * Builds a file name from a time and tries numbered variants until one is free.
 */
#include <filesystem>
#include <system_error>

#include "base/format.h"
#include "veskel/internal/screenshot/screenshot.h"

namespace veskel::screenshot {

base::Result<std::string> AvailableFilename(const std::string& folder, std::string_view prefix,
                                            std::string_view suffix, const std::tm& now) {
  char digits[32] = {};
  std::strftime(digits, sizeof digits, "%Y%m%d%I%M%S", &now);
  const std::filesystem::path dir(std::u8string(folder.begin(), folder.end()));
  std::string name = base::Sprintf("%s%s%s", prefix, digits, suffix);
  for (int64_t counter = 1;; counter++) {
    std::error_code err;
    // A failed check ends the search with an error, since it cannot tell whether the name is free.
    const bool exists = std::filesystem::exists(dir / std::u8string(name.begin(), name.end()), err);
    if (err) return base::Fail("screenshot: checking for %s: %s", name, err.message());
    if (!exists) return name;
    // The counter starts at 1, so the second name tried ends in _1 before the suffix.
    name = base::Sprintf("%s%s_%d%s", prefix, digits, counter, suffix);
  }
}

}  // namespace veskel::screenshot
