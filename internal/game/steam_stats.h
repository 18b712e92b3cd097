// Achievements on Steam. An achievement reaches Steam only once the user's
// statistics have arrived and the change has been stored, so the desktop
// requester keeps the achievements asked for and the shell runs this
// housekeeping every tick: every sixth tick (the tick rate / 10) it asks for
// the statistics until they have arrived, runs the Steam callbacks, sets
// the waiting achievements and stores what was set. An achievement is kept
// until it has been set, however early it was asked for; a failed set or
// store is tried again at the next round. Frame-loop thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace game {

// The statistics calls of the Steamworks API.
class SteamUserStats {
 public:
  virtual ~SteamUserStats() = default;
  // True when the request was sent.
  virtual bool RequestCurrentStats() = 0;
  // False until the statistics have arrived, and for an unknown name.
  virtual bool SetAchievement(const std::string& name) = 0;
  virtual bool StoreStats() = 0;
  virtual void RunCallbacks() = 0;
};

// The Steamworks API's own (internal/steamworks).
class SteamworksUserStats final : public SteamUserStats {
 public:
  bool RequestCurrentStats() override;
  bool SetAchievement(const std::string& name) override;
  bool StoreStats() override;
  void RunCallbacks() override;
};

class SteamStats {
 public:
  // `ticksPerSecond`: the engine's tick rate.
  SteamStats(SteamUserStats& steam, int64_t ticksPerSecond);

  // Keeps the achievement until it has been set.
  void Unlock(const std::string& name);
  // Once per tick.
  void Update();

 private:
  void SetPending();

  SteamUserStats& steam_;
  int64_t interval_;
  int64_t counter_ = 0;
  bool statsRequested_ = false;
  // A set succeeded: the statistics are there.
  bool statsArrived_ = false;
  bool needToStoreStats_ = false;
  std::vector<std::string> pending_;
  // Names whose set failed once (logged once, tried again every round).
  std::set<std::string> failed_;
};

}  // namespace game
