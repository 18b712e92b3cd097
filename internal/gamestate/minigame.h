// Minigame: the small collecting game an event shows with a required score.
// The game holds the one showing (none until the first is shown); the
// minigame popup adds points and marks activity while it is active, and the
// score lives on in the permanent data by minigame id, not in the saved
// game.
#pragma once

#include <cstdint>

#include "internal/world/world.h"

namespace gamestate {

class Minigame {
 public:
  // Not yet active.
  Minigame(int64_t id, int64_t reqScore, int64_t score) : id_(id), reqScore_(reqScore), score_(score) {}

  bool Active() const { return active_; }
  void AddScore(int64_t n) { score_ = static_cast<int64_t>(static_cast<uint64_t>(score_) + static_cast<uint64_t>(n)); }
  int64_t ID() const { return id_; }
  int64_t LastActiveAt() const { return lastActiveAt_; }
  // The clock's Unix time in whole seconds.
  void MarkLastActive(const world::Clock& clock) { lastActiveAt_ = clock.UnixTime(); }
  int64_t ReqScore() const { return reqScore_; }
  int64_t Score() const { return score_; }
  bool Success() const { return score_ >= reqScore_; }

  void Show(int64_t lastActiveAt) { active_ = true, lastActiveAt_ = lastActiveAt; }
  void Hide() { active_ = false; }

 private:
  int64_t id_;
  int64_t reqScore_;
  int64_t score_;
  int64_t lastActiveAt_ = 0;
  bool active_ = false;
};

}  // namespace gamestate
