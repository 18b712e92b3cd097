/*
 * Steps a field of tokens frame by frame and draws it with its actor. An update builds the next
 * token list in a second buffer, new tokens first and then the old ones after each has moved,
 * turns arrived tokens into score on the way, and swaps the buffers at the end. Each token falls,
 * rests or flies by its own state, while timers shared by the whole field drive the spawning, the
 * boost and the actor's pose. Drawing changes nothing except the cached actor size.
 */
#include "internal/ui/collecting_game.h"

#include "internal/input/input.h"
#include "internal/ui/minigame.h"
#include "internal/ui/units.h"
#include "internal/ui2/canvas.h"
#include "veskel/image.h"

namespace ui {
namespace {

constexpr std::string_view TokenImage = "system/minigame/token.png";
constexpr std::string_view ActorImage = "system/minigame/actor.png";
constexpr std::string_view ActorBoostImage = "system/minigame/actorBoost.png";
constexpr std::string_view ActorCollectImage = "system/minigame/actorCollect.png";

// The spawn area: x in [10, 130), y in [62, 100).
constexpr int64_t SpawnMinX = 10, SpawnMaxX = 130;
constexpr int64_t SpawnMinY = 62, SpawnMaxY = 100;

// Translates before scaling, so that the offset in units is scaled to pixels along with the image.
void DrawAtUnits(Canvas& screen, const veskel::Image& image, int64_t x, int64_t y) {
  veskel::DrawImageOptions op;
  op.GeoM.Translate(static_cast<double>(x), static_cast<double>(y));
  op.GeoM.Scale(TileScale, TileScale);
  screen.DrawImage(image, op);
}

}  // namespace

std::pair<int64_t, int64_t> CollectingGame::ActorSize() {
  if (actorW_ == 0 || actorH_ == 0) {
    auto [w, h] = env_.Images.AssetImage(ActorCollectImage)->Size();
    actorW_ = w;
    actorH_ = h;
  }
  return {actorW_, actorH_};
}

Token CollectingGame::SpawnToken(bool animate) {
  if (animate) env_.Sound.PlaySE("system/minigamespawn", 1);
  auto [w, h] = ActorSize();
  Token t;
  t.SpawnX = SpawnMinX + random_.Intn(SpawnMaxX - SpawnMinX);
  t.SpawnY = SpawnMinY + random_.Intn(SpawnMaxY - SpawnMinY);
  t.TargetX = ActorPosX + w / 2;
  t.TargetY = ActorPosY - h / 2;
  t.X = t.SpawnX;
  // An animated token starts at 0 and drops 3 units a frame until it reaches or just passes its
  // rest height: for 62 it stops at 63.
  t.Y = animate ? 0 : t.SpawnY;
  return t;
}

void CollectingGame::StepToken(Token& t, int64_t x, int64_t y) {
  if (t.FlyTimer > 0) {
    const int64_t left = t.FlyTimer;
    t.FlyTimer = left - 1;
    // The fraction runs from 1/10 to 10/10 as left goes from 10 to 1: flying from 20 to 70, the
    // first step gives 25 and the last exactly 70.
    t.X = t.SpawnX + (t.TargetX - t.SpawnX) * (FlyTime + 1 - left) / FlyTime;
    t.Y = t.SpawnY + (t.TargetY - t.SpawnY) * (FlyTime + 1 - left) / FlyTime;
    if (left == 1) t.ShouldDelete = true;
    return;
  }
  if (t.Y < t.SpawnY) {
    t.Y += TokenFallSpeed;
    return;
  }
  const input::State& in = env_.Input;
  if (!in.Pressed()) return;
  auto [px, py] = in.Position();
  const int64_t dx = x + t.X - px / TileScale, dy = y + t.Y - py / TileScale;
  // The limit itself is outside: 9 and 13 units apart give 250 < 256, a hit, while 16 and 0 give
  // 256, a miss.
  if (dx * dx + dy * dy < InputHitRadius * InputHitRadius) {
    t.FlyTimer = FlyTime;
    env_.Sound.PlaySE("system/minigametouch", 1);
  }
}

void CollectingGame::UpdateAsChild(Minigame& minigame, int64_t x, int64_t y) {
  if (!minigame.Active()) return;
  if (minigame.ID() != minigameID_) {
    tokens_.clear();
    minigameID_ = minigame.ID();
  }
  tokenSpawnTimer_++;
  next_.clear();
  // The spawn timer keeps growing while the field is full, so a token follows as soon as the count
  // drops below 15. A boost ignores that limit.
  if (boostTimer_ > 0) {
    boostTimer_--;
    if (tokenSpawnTimer_ >= TokenBoostSpawnTime) {
      next_.push_back(SpawnToken(true));
      tokenSpawnTimer_ = 0;
    }
  } else if (tokenSpawnTimer_ >= TokenSpawnTime && static_cast<int64_t>(tokens_.size()) < MaxOnlineSpawnCount) {
    next_.push_back(SpawnToken(true));
    tokenSpawnTimer_ = 0;
  }

  // Counts whole minutes since the last mark, so 150 seconds give 2 tokens. The old mark must be
  // read before MarkLastActive below replaces it.
  if (const int64_t last = minigame.LastActiveAt(); last > 0) {
    const int64_t away = (clock_.UnixSeconds() - last) / OfflineSpawnInterval;
    for (int64_t n = 0; n < away && static_cast<int64_t>(next_.size()) < MaxOfflineSpawnCount; n++) {
      next_.push_back(SpawnToken(false));
    }
  }
  minigame.MarkLastActive();

  for (Token& t : tokens_) {
    if (t.ShouldDelete) {
      collectTimer_ = ActorCollectTime;
      minigame.AddScore(1);
      continue;
    }
    StepToken(t, x, y);
    next_.push_back(t);
  }
  tokens_.swap(next_);

  if (collectTimer_ > 0) collectTimer_--;
  actorTimer_ = (actorTimer_ + 1) % (ActorFrameCount * ActorFrameTime);
}

void CollectingGame::DrawAsChild(Canvas& screen, int64_t x, int64_t y) {
  auto [w, h] = ActorSize();
  if (collectTimer_ > 0) {
    DrawAtUnits(screen, *env_.Images.AssetImage(ActorCollectImage), x + ActorPosX, y + ActorPosY - h);
  } else {
    // Integer division holds each frame for 15 updates: a timer of 37 shows frame 2.
    const int64_t frame = actorTimer_ / ActorFrameTime;
    const std::shared_ptr<veskel::Image> row = env_.Images.AssetImage(boostTimer_ > 0 ? ActorBoostImage : ActorImage);
    veskel::DrawImageOptions op;
    op.GeoM.Translate(static_cast<double>(x + ActorPosX), static_cast<double>(y + ActorPosY - h));
    op.GeoM.Scale(TileScale, TileScale);
    const veskel::Rectangle b = row->Bounds();
    const veskel::CellDraw cell{{b.MinX + w * frame, b.MinY, b.MinX + w * (frame + 1), b.MinY + h}, op};
    screen.DrawImageCells(*row, {&cell, 1});
  }
  const std::shared_ptr<veskel::Image> token = env_.Images.AssetImage(TokenImage);
  for (const Token& t : tokens_) DrawAtUnits(screen, *token, x + t.X, y + t.Y);
}

}  // namespace ui
