// The engine's audio: one Context per process with a fixed sample rate, and
// Players that each play one PCM stream (16-bit little-endian stereo frames
// at the context's rate) through the audio output. The output is opened
// only when a player first needs it. Once per tick, a hook of the run loop
// drops the players that stopped and ends the run with a device or player
// failure; the run loop's suspend and resume hooks pause the output while
// the game is paused in the background.
//
//   auto ctx = audio::NewContext(48000);
//   auto player = ctx->NewPlayer(std::move(stream));
//   player->SetVolume(0.8);
//   player->Play();
//
// Decoding, looping and resampling belong to the streams (wav, mp3, vorbis).
// Players are operated, and the hook runs, on the game task only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/chan.h"
#include "base/error.h"
#include "veskel/audio/output/output.h"
#include "veskel/audio/stream/stream.h"

namespace veskel::audio {

using stream::EndOfStream;
using stream::IsEndOfStream;
using stream::Reader;
using stream::ReadResult;
using stream::ReadSeeker;
using stream::Whence;

class Context;
class PlayerFactory;
class PlayerImpl;

// A player of one stream. Releasing a Player that is not playing closes it
// at once; one that plays goes on until it stops, and the context then
// closes it.
class Player {
 public:
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void Play();
  void Pause();
  bool IsPlaying();
  void SetVolume(double volume);
  // Continues from `offset` into the stream, with nothing of what was
  // buffered before; a playing player keeps playing. The stream must be
  // seekable.
  base::Result<> Seek(std::chrono::nanoseconds offset);
  base::Result<> Rewind();
  base::Result<> Close();
  std::optional<base::Error> Err();

 private:
  friend class Context;
  explicit Player(std::shared_ptr<PlayerImpl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<PlayerImpl> impl_;
};

class Context : public std::enable_shared_from_this<Context> {
 public:
  // Where a context registers its hooks: before each tick (dropping the
  // stopped players, ending the run with a failure) and at the suspend and
  // resume of the game's audio. NewContext uses the run loop's.
  struct Hooks {
    using Hook = std::function<base::Result<>()>;
    std::function<void(Hook)> AppendHookOnBeforeUpdate, OnSuspendAudio, OnResumeAudio;
  };
  // A context of one's own, with its own hooks and output (tests). The
  // process's context comes from NewContext.
  static std::shared_ptr<Context> New(int64_t sampleRate, const Hooks& hooks, output::Opener open);
  // The same with hooks of its own, for the tests of the layers above the
  // engine: `RunBeforeUpdate` runs what the run loop runs before each tick.
  struct WithHooks {
    std::shared_ptr<Context> context;
    std::function<base::Result<>()> RunBeforeUpdate;
  };
  static WithHooks NewWithOwnHooks(int64_t sampleRate, output::Opener open);
  ~Context();

  int64_t SampleRate() const { return sampleRate_; }
  // Reads nothing from `src` until the player starts. Every player needs a
  // stream object of its own.
  std::unique_ptr<Player> NewPlayer(std::shared_ptr<Reader> src);

 private:
  friend class PlayerImpl;
  friend std::shared_ptr<Context> NewContext(int64_t sampleRate);
  Context(int64_t sampleRate, output::Opener open);

  void setError(base::Error err);
  void addPlayingPlayer(const std::shared_ptr<PlayerImpl>& p);
  void removePlayingPlayer(const PlayerImpl* p);
  base::Result<> beforeUpdate();
  base::Result<> suspendDevice();
  base::Result<> resumeDevice();

  const int64_t sampleRate_;
  const std::unique_ptr<PlayerFactory> playerFactory_;
  // A playing player and the count of additions when it was last added: the
  // update hook drops a player it saw stopped only if it was not started
  // again in the meantime.
  struct Registered {
    std::shared_ptr<PlayerImpl> player;
    uint64_t addedAt;
  };
  std::mutex m_;  // err_, players_ and adds_
  std::optional<base::Error> err_;
  std::vector<Registered> players_;  // each player at most once
  uint64_t adds_ = 0;
  base::Chan<int> semaphore_{1};
};

// Makes the process's context and registers its hooks with the run loop. A
// second call stops the program with "audio: context is already created".
std::shared_ptr<Context> NewContext(int64_t sampleRate);

}  // namespace veskel::audio
