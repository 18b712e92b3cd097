/*
 * Builds the timestamped names that damaged files are kept under, and renames a file to the first
 * free one.
 */
#include "internal/osfile/osfile.h"

#include <ctime>

#include "base/format.h"

namespace osfile {

std::string AsideName(const std::string& path, const std::tm& utc, int64_t attempt) {
  // tm_year counts from 1900 and tm_mon from 0, so year 124, month 2, day 5 at 07:08:09 gives
  // "20240305070809".
  std::string name = base::Sprintf("%s.damaged-%04d%02d%02d%02d%02d%02d", path, utc.tm_year + 1900, utc.tm_mon + 1,
                                   utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  if (attempt > 1) name += base::Sprintf("-%d", attempt);
  return name;
}

base::Result<std::string> MoveAside(const std::string& path) {
  // Read once, so all attempts share one timestamp and differ only in their number.
  const std::tm utc = UtcTime(std::time(nullptr));
  for (int64_t attempt = 1; attempt <= MaxAsideAttempts; ++attempt) {
    std::string aside = AsideName(path, utc, attempt);
    auto moved = RenameNoReplace(path, aside);
    if (!moved) return std::unexpected(moved.error());
    if (*moved) return aside;
  }
  return base::Fail("osfile: move %s aside: %d names for it in this second are taken", path, MaxAsideAttempts);
}

}  // namespace osfile
