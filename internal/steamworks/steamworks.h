// The Steam client, through the Steamworks API's flat C functions. The
// library ("steam_api64.dll" in the program's folder on Windows,
// "libsteam_api.so" beside the executable on Linux) is loaded on first use
// and each function is looked up by name once and kept; a missing library
// or function stops the program with its text. Init comes before every
// other call.
#pragma once

#include <cstdint>
#include <string>

namespace steamworks {

// True when the API is ready.
bool Init();
// The installation folder of an application; "" when Steam gives none.
std::string AppInstallDir(uint32_t app_id);
// The Steam client's current game language name ("english", "japanese").
std::string CurrentGameLanguage();
// The user's 64-bit Steam identifier.
uint64_t SteamID();
bool RequestCurrentStats();
bool SetAchievement(const std::string& name);
bool StoreStats();
void RunCallbacks();

}  // namespace steamworks
