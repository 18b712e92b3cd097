#include "internal/game/steam_stats.h"

#include <algorithm>

#include "internal/gamelog/gamelog.h"
#include "internal/steamworks/steamworks.h"

namespace game {

bool SteamworksUserStats::RequestCurrentStats() { return steamworks::RequestCurrentStats(); }
bool SteamworksUserStats::SetAchievement(const std::string& name) { return steamworks::SetAchievement(name); }
bool SteamworksUserStats::StoreStats() { return steamworks::StoreStats(); }
void SteamworksUserStats::RunCallbacks() { steamworks::RunCallbacks(); }

namespace {

// Ten rounds a second; a tick rate that is not fixed (one tick a frame)
// counts as 60.
int64_t RoundInterval(int64_t ticksPerSecond) {
  if (ticksPerSecond <= 0) return 6;
  return std::max<int64_t>(1, ticksPerSecond / 10);
}

}  // namespace

SteamStats::SteamStats(SteamUserStats& steam, int64_t ticksPerSecond)
    : steam_(steam), interval_(RoundInterval(ticksPerSecond)) {}

void SteamStats::Unlock(const std::string& name) {
  if (!statsArrived_) {
    gamelog::Printf("the user's stats have not arrived yet (is the user logged in?): %s is set once they have", name);
  }
  if (std::find(pending_.begin(), pending_.end(), name) == pending_.end()) pending_.push_back(name);
}

void SteamStats::Update() {
  if (++counter_ % interval_ != 0) return;
  // Asked for once, and again while achievements wait for statistics that
  // have not come: a request can be lost, and the user may log in later.
  if (!statsRequested_ || (!statsArrived_ && !pending_.empty())) {
    if (!steam_.RequestCurrentStats()) {
      gamelog::Print("RequestCurrentStats failed");
      return;
    }
    statsRequested_ = true;
  }
  steam_.RunCallbacks();
  SetPending();
  if (needToStoreStats_ && steam_.StoreStats()) {
    gamelog::Print("StoreStats succeeded");
    needToStoreStats_ = false;
  }
}

void SteamStats::SetPending() {
  std::vector<std::string> waiting;
  for (const std::string& name : pending_) {
    if (steam_.SetAchievement(name)) {
      statsArrived_ = true;
      needToStoreStats_ = true;
      continue;
    }
    if (failed_.insert(name).second) gamelog::Printf("SetAchievement failed: %s (tried again)", name);
    waiting.push_back(name);
  }
  pending_ = std::move(waiting);
}

}  // namespace game
