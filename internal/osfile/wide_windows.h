// UTF-8 texts as the wide (UTF-16) texts that the Windows calls take, and
// back, for the Windows files of the packages that use osfile.
#pragma once

#include <string>

namespace osfile {

std::wstring Widen(const std::string& text);
std::string Narrow(const wchar_t* text);

}  // namespace osfile
