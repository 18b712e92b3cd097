// The SHA-1 digest (FIPS 180-4) of a byte string as 40 lower-case
// hexadecimal digits: the names of the cache files. Only names come of it,
// so its weakness as a signature does not matter here.
#pragma once

#include <string>
#include <string_view>

namespace http {

std::string SHA1Hex(std::string_view bytes);

}  // namespace http
