// Minigame: the small collecting game an event shows with a required score.
// The game holds the one showing (none until the first is shown); the
// minigame popup (ui::Minigame) adds points and marks activity while it is
// active, and the score lives on in the permanent data by minigame id, not
// in the saved game.
#pragma once

#include <cstdint>

#include "internal/ui/minigame.h"
#include "internal/world/world.h"

namespace gamestate {

class Minigame final : public ui::Minigame {
 public:
  // Not yet active; the clock gives MarkLastActive its time and outlives
  // the record.
  Minigame(int64_t id, int64_t reqScore, int64_t score, const world::Clock& clock)
      : clock_(clock), id_(id), reqScore_(reqScore), score_(score) {}

  bool Active() const override { return active_; }
  void AddScore(int64_t n) override {
    score_ = static_cast<int64_t>(static_cast<uint64_t>(score_) + static_cast<uint64_t>(n));
  }
  int64_t ID() const override { return id_; }
  int64_t LastActiveAt() const override { return lastActiveAt_; }
  // The clock's Unix time in whole seconds.
  void MarkLastActive() override { lastActiveAt_ = clock_.UnixTime(); }
  int64_t ReqScore() const override { return reqScore_; }
  int64_t Score() const override { return score_; }
  bool Success() const override { return score_ >= reqScore_; }

  void Show(int64_t lastActiveAt) { active_ = true, lastActiveAt_ = lastActiveAt; }
  void Hide() { active_ = false; }

 private:
  const world::Clock& clock_;
  int64_t id_;
  int64_t reqScore_;
  int64_t score_;
  int64_t lastActiveAt_ = 0;
  bool active_ = false;
};

}  // namespace gamestate
