/*
 * Queues achievement names and works through them in rounds, one round every interval_ calls of
 * Update. Unlock just fills pending_; a round requests the statistics if needed, runs the
 * callbacks, lets SetPending try the queue and then stores what was set.
 */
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
  // 60 ticks a second give 6. Below 10 the division gives 0, which is raised to 1 because Update
  // takes counter_ modulo this value.
  return std::max<int64_t>(1, ticksPerSecond / 10);
}

}  // namespace

SteamStats::SteamStats(SteamUserStats& steam, int64_t ticksPerSecond)
    : steam_(steam), interval_(RoundInterval(ticksPerSecond)) {}

void SteamStats::Unlock(const std::string& name) {
  if (!statsRequested_) gamelog::Print("RequestCurrentStats has not succeeded yet. Maybe the user is not logging in?");
  const bool waiting =
      std::any_of(pending_.begin(), pending_.end(), [&](const Waiting& w) { return w.Name == name; });
  if (!waiting) pending_.push_back({name});
}

// While no set succeeds, a request sent in round 1 goes again in rounds 11, 21, 31 and 41, then no
// more.
bool SteamStats::RequestAgain() const {
  // A request can be lost, and the user may log in later.
  return !statsArrived_ && !pending_.empty() && statsRequests_ < MaxStatsRequests &&
         round_ - lastRequestRound_ >= RequestAgainRounds;
}

void SteamStats::Update() {
  if (++counter_ % interval_ != 0) return;
  ++round_;
  if (!statsRequested_ || RequestAgain()) {
    // A failed send leaves lastRequestRound_ and the count alone, so the next round asks again,
    // and waiting achievements use up no try.
    if (!steam_.RequestCurrentStats()) {
      gamelog::Print("RequestCurrentStats failed");
      return;
    }
    statsRequested_ = true;
    ++statsRequests_;
    lastRequestRound_ = round_;
  }
  steam_.RunCallbacks();
  SetPending();
  if (needToStoreStats_ && steam_.StoreStats()) {
    gamelog::Print("StoreStats succeeded");
    needToStoreStats_ = false;
  }
}

void SteamStats::SetPending() {
  // The queue is rebuilt: names set or given up drop out, the rest keep their order and their
  // count of tries.
  std::vector<Waiting> waiting;
  for (Waiting& w : pending_) {
    if (steam_.SetAchievement(w.Name)) {
      statsArrived_ = true;
      needToStoreStats_ = true;
      continue;
    }
    if (++w.Rounds >= MaxSetRounds) {
      gamelog::Printf("SetAchievement failed: %s", w.Name);
      continue;
    }
    waiting.push_back(std::move(w));
  }
  pending_ = std::move(waiting);
}

}  // namespace game
