// Achievements on Steam. An achievement reaches Steam only once the user's
// statistics have arrived and the change has been stored, so the desktop
// requester keeps the achievements asked for and the shell runs this
// housekeeping every tick: every sixth tick (the tick rate / 10) it asks for
// the statistics, runs the Steam callbacks, sets the waiting achievements
// and stores what was set. An achievement asked for before the statistics
// have arrived is kept and set once they have; a set that Steam refuses is
// tried again at the following rounds, for a bounded number of rounds, and
// then given up. While achievements wait and no set has succeeded, the
// statistics are asked for again now and then, a bounded number of times.
// A failed store is tried again at the next round. Frame-loop thread only.
#pragma once

#include <cstdint>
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
  // The rounds at which a refused achievement is set, its first included:
  // ten seconds at sixty ticks a second.
  static constexpr int MaxSetRounds = 100;
  // While achievements wait for statistics that have not arrived, the
  // request goes again every this many rounds ...
  static constexpr int64_t RequestAgainRounds = 10;
  // ... until it has been sent this many times in all.
  static constexpr int MaxStatsRequests = 5;

  // `ticksPerSecond`: the engine's tick rate.
  SteamStats(SteamUserStats& steam, int64_t ticksPerSecond);

  // Keeps the achievement until it has been set or given up.
  void Unlock(const std::string& name);
  // Once per tick.
  void Update();

 private:
  struct Waiting {
    std::string Name;
    int Rounds = 0;  // the rounds that have tried it
  };
  bool RequestAgain() const;
  void SetPending();

  SteamUserStats& steam_;
  int64_t interval_;
  int64_t counter_ = 0;
  int64_t round_ = 0;
  bool statsRequested_ = false;
  int statsRequests_ = 0;  // sent, each answered true
  int64_t lastRequestRound_ = 0;
  // A set succeeded: the statistics are there.
  bool statsArrived_ = false;
  bool needToStoreStats_ = false;
  std::vector<Waiting> pending_;
};

}  // namespace game
