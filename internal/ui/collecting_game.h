// The collecting game inside the minigame popup: tokens drop into a small
// field and rest there; a held pointer within 16 units of a resting token
// sends it flying to the actor, and each token that arrives adds a point to
// the minigame's score. A token comes every 180 frames while fewer than 15
// lie there, every 5 frames during a 300-frame boost, and on the first
// active frame one resting token per minute away (at most 50). The field
// stands still while the minigame is inactive. Positions are units relative
// to the popup; the field is never mirrored.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/ui/env.h"

namespace ui {

class Minigame;

inline constexpr int64_t TokenSpawnTime = 180;
inline constexpr int64_t MaxOnlineSpawnCount = 15;
inline constexpr int64_t TokenBoostSpawnTime = 5;
inline constexpr int64_t BoostTime = 300;
inline constexpr int64_t MaxOfflineSpawnCount = 50;
inline constexpr int64_t OfflineSpawnInterval = 60;  // seconds
inline constexpr int64_t MaxTokenCount = 300;
inline constexpr int64_t InputHitRadius = 16;
inline constexpr int64_t TokenFallSpeed = 3;
inline constexpr int64_t FlyTime = 10;
inline constexpr int64_t ActorPosX = 60;
inline constexpr int64_t ActorPosY = 68;
inline constexpr int64_t ActorFrameCount = 4;
inline constexpr int64_t ActorFrameTime = 15;
inline constexpr int64_t ActorCollectTime = 6;

struct Token {
  int64_t X = 0;  // the token image's top-left corner
  int64_t Y = 0;
  int64_t SpawnX = 0;  // where it rests
  int64_t SpawnY = 0;
  int64_t TargetX = 0;  // where it flies to: the actor's centre
  int64_t TargetY = 0;
  int64_t FlyTimer = 0;  // frames of flight left; 0 = not flying
  bool ShouldDelete = false;  // reached the actor: scores next frame
};

class CollectingGame {
 public:
  // The services must outlive the game.
  CollectingGame(Env env, Random& random, Clock& clock) : env_(env), random_(random), clock_(clock) {}

  // One frame of the field at the popup's offset (x, y) units.
  void UpdateAsChild(Minigame& minigame, int64_t x, int64_t y);
  void DrawAsChild(Canvas& screen, int64_t x, int64_t y);

  // Starts a boost of BoostTime frames.
  void StartBoost() { boostTimer_ = BoostTime; }
  bool Boosting() const { return boostTimer_ > 0; }
  // The field holds fewer than MaxTokenCount tokens.
  bool CanGetReward() const { return static_cast<int64_t>(tokens_.size()) < MaxTokenCount; }
  const std::vector<Token>& Tokens() const { return tokens_; }
  int64_t CollectTimer() const { return collectTimer_; }

 private:
  Token SpawnToken(bool animate);
  void StepToken(Token& token, int64_t x, int64_t y);
  // The collect pose's size, which is the actor's frame size.
  std::pair<int64_t, int64_t> ActorSize();

  Env env_;
  Random& random_;
  Clock& clock_;
  int64_t minigameID_ = 0;
  std::vector<Token> tokens_;
  std::vector<Token> next_;
  int64_t actorTimer_ = 0;
  int64_t collectTimer_ = 0;
  int64_t boostTimer_ = 0;
  // Starts so that the first token comes 60 frames after the first active
  // frame.
  int64_t tokenSpawnTimer_ = 120;
  int64_t actorW_ = 0;
  int64_t actorH_ = 0;
};

}  // namespace ui
