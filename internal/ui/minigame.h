// Minigame: the minigame popup's view of the game's minigame record, whose
// score the popup raises and whose activity time it marks every frame.
#pragma once

#include <cstdint>

namespace ui {

class Minigame {
 public:
  virtual ~Minigame() = default;
  // The minigame is running.
  virtual bool Active() const = 0;
  virtual void AddScore(int64_t n) = 0;
  virtual int64_t ID() const = 0;
  // Unix seconds of the last active frame; 0 = never.
  virtual int64_t LastActiveAt() const = 0;
  // The last active time becomes now, in Unix seconds.
  virtual void MarkLastActive() = 0;
  // The score that completes the minigame.
  virtual int64_t ReqScore() const = 0;
  virtual int64_t Score() const = 0;
  // The score has reached the required score.
  virtual bool Success() const = 0;
};

}  // namespace ui
