// Loading the Steamworks library and looking up its functions, per target.
#pragma once

namespace steamworks {

// The library's handle, loaded on the first call; stops the program when
// it cannot be loaded.
void* Library();
// A function of the library by name; stops the program when it is missing.
void* Symbol(void* library, const char* name);

}  // namespace steamworks
