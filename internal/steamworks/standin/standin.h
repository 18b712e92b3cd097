// A stand-in for the Steam client's library, for running and testing the
// program without Steam. It exports the flat functions the program calls and
// is configured by environment variables, read at every call:
//
//   PLAYER_STEAM_INSTALL_DIR   the installation folder (default: the
//                              executable's folder)
//   PLAYER_STEAM_USER_ID       the user's Steam id in decimal
//                              (default 76561197960265729)
//   PLAYER_STEAM_LANGUAGE      the current game language (default "english")
//   PLAYER_STEAM_FAIL          comma-separated calls that fail: Init,
//                              GetAppInstallDir, RequestCurrentStats,
//                              SetAchievement, StoreStats
//   PLAYER_STEAM_ACHIEVEMENTS  a file to which StoreStats appends the names
//                              of the achievements set since the last
//                              store, one a line
//
// SetAchievement fails until RequestCurrentStats has succeeded once.
#pragma once

#include <string>

namespace standin {

// The folder of the running executable, per target.
std::string ExecutableFolder();

}  // namespace standin
