#include "internal/steamworks/steamworks.h"

#include <algorithm>
#include <cstring>

#include "internal/steamworks/library.h"

namespace steamworks {

namespace {

// The function `name` of the library as a pointer of type F. Each caller
// keeps the result in a function-local static, so every name is looked up
// once.
template <class F>
F Function(const char* name) {
  return reinterpret_cast<F>(Symbol(Library(), name));
}

using Handle = void*;

Handle Apps() {
  static const auto fn = Function<Handle (*)()>("SteamAPI_SteamApps_v008");
  return fn();
}

Handle User() {
  static const auto fn = Function<Handle (*)()>("SteamAPI_SteamUser_v021");
  return fn();
}

Handle UserStats() {
  static const auto fn = Function<Handle (*)()>("SteamAPI_SteamUserStats_v012");
  return fn();
}

}  // namespace

bool Init() {
  static const auto fn = Function<bool (*)()>("SteamAPI_Init");
  return fn();
}

std::string AppInstallDir(uint32_t app_id) {
  static const auto fn = Function<uint32_t (*)(Handle, uint32_t, char*, uint32_t)>("SteamAPI_ISteamApps_GetAppInstallDir");
  char buf[4096] = {};
  uint32_t n = fn(Apps(), app_id, buf, sizeof buf);
  if (n == 0) return "";
  // The count includes the closing zero; the folder is the text before it.
  return std::string(buf, strnlen(buf, std::min<size_t>(n, sizeof buf)));
}

std::string CurrentGameLanguage() {
  static const auto fn = Function<const char* (*)(Handle)>("SteamAPI_ISteamApps_GetCurrentGameLanguage");
  const char* name = fn(Apps());
  return name ? name : "";
}

uint64_t SteamID() {
  static const auto fn = Function<uint64_t (*)(Handle)>("SteamAPI_ISteamUser_GetSteamID");
  return fn(User());
}

bool RequestCurrentStats() {
  static const auto fn = Function<bool (*)(Handle)>("SteamAPI_ISteamUserStats_RequestCurrentStats");
  return fn(UserStats());
}

bool SetAchievement(const std::string& name) {
  static const auto fn = Function<bool (*)(Handle, const char*)>("SteamAPI_ISteamUserStats_SetAchievement");
  return fn(UserStats(), name.c_str());
}

bool StoreStats() {
  static const auto fn = Function<bool (*)(Handle)>("SteamAPI_ISteamUserStats_StoreStats");
  return fn(UserStats());
}

void RunCallbacks() {
  static const auto fn = Function<void (*)()>("SteamAPI_RunCallbacks");
  fn();
}

}  // namespace steamworks
