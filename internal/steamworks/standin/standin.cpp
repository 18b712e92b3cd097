#include "internal/steamworks/standin/standin.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Interface {
  const char* name;
};
Interface apps{"apps"}, user{"user"}, user_stats{"userstats"};

std::mutex mu;
bool stats_requested = false;
std::vector<std::string> pending;  // set since the last store

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

bool Fails(const char* call) {
  std::string list = "," + Env("PLAYER_STEAM_FAIL", "") + ",";
  return list.find("," + std::string(call) + ",") != std::string::npos;
}

}  // namespace

extern "C" {

bool SteamAPI_Init() { return !Fails("Init"); }

void SteamAPI_RunCallbacks() {}

void* SteamAPI_SteamApps_v008() { return &apps; }
void* SteamAPI_SteamUser_v021() { return &user; }
void* SteamAPI_SteamUserStats_v012() { return &user_stats; }

uint32_t SteamAPI_ISteamApps_GetAppInstallDir(void*, uint32_t, char* folder, uint32_t size) {
  if (Fails("GetAppInstallDir") || size == 0) return 0;
  std::string dir = Env("PLAYER_STEAM_INSTALL_DIR", "");
  if (dir.empty()) dir = standin::ExecutableFolder();
  size_t n = std::min<size_t>(dir.size(), size - 1);
  std::memcpy(folder, dir.data(), n);
  folder[n] = '\0';
  return static_cast<uint32_t>(n + 1);
}

const char* SteamAPI_ISteamApps_GetCurrentGameLanguage(void*) {
  static thread_local std::string language;
  language = Env("PLAYER_STEAM_LANGUAGE", "english");
  return language.c_str();
}

uint64_t SteamAPI_ISteamUser_GetSteamID(void*) {
  return std::strtoull(Env("PLAYER_STEAM_USER_ID", "76561197960265729").c_str(), nullptr, 10);
}

bool SteamAPI_ISteamUserStats_RequestCurrentStats(void*) {
  if (Fails("RequestCurrentStats")) return false;
  std::lock_guard lock(mu);
  stats_requested = true;
  return true;
}

bool SteamAPI_ISteamUserStats_SetAchievement(void*, const char* name) {
  std::lock_guard lock(mu);
  if (!stats_requested || !name || Fails("SetAchievement")) return false;
  pending.emplace_back(name);
  return true;
}

bool SteamAPI_ISteamUserStats_StoreStats(void*) {
  if (Fails("StoreStats")) return false;
  std::lock_guard lock(mu);
  std::string path = Env("PLAYER_STEAM_ACHIEVEMENTS", "");
  if (!path.empty() && !pending.empty()) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return false;
    for (const auto& name : pending) std::fprintf(file, "%s\n", name.c_str());
    if (std::fclose(file) != 0) return false;
  }
  pending.clear();
  return true;
}

}  // extern "C"
