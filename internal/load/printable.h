// Text taken from a file that may be damaged, made safe to show in an error
// and the log.
#pragma once

#include <string>
#include <string_view>

namespace load {

// `text` with what %q escapes escaped the same way (control characters,
// bytes that are not UTF-8, other characters that do not print), without
// the surrounding quotes; quotes and backslashes stay as they are, so that
// a path or a JSON excerpt reads as it is in the file.
std::string Printable(std::string_view text);

}  // namespace load
