// The mixer behind every output: the players, their buffers, the task that
// keeps the buffers filled, and the mix of one period.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "veskel/audio/output/output.h"

namespace veskel::audio::output {

class MixerPlayer;

class Mixer : public std::enable_shared_from_this<Mixer> {
 public:
  // Starts the fill task. Stop() must be called before the last reference
  // goes (the players hold references).
  static std::shared_ptr<Mixer> New(int64_t sampleRate);
  ~Mixer();

  int64_t sampleRate() const { return sampleRate_; }
  // Half a second of frames, in bytes.
  int64_t bufferBytes() const { return sampleRate_ / 2 * stream::BytesPerSample; }

  std::shared_ptr<Player> NewPlayer(std::shared_ptr<stream::Reader> src);

  // Mixes the next out.size() / 2 frames of the playing players into `out`
  // (interleaved left, right), clamped to 16 bits. Silence while no player
  // plays. Called by the output's own task.
  void Mix(std::span<int16_t> out);

  // Waits until the fill task has made a full pass after this call.
  void WaitFilled();

  // Ends the fill task and drops every player.
  void Stop();

 private:
  friend class MixerPlayer;
  explicit Mixer(int64_t sampleRate);
  void fillLoop();
  void wakeFiller();
  // Drops the player; with `untilLetGo`, also waits until the fill task no
  // longer holds it (never from a path that holds the player's read lock).
  void remove(const MixerPlayer* p, bool untilLetGo = false);

  const int64_t sampleRate_;
  std::mutex m_;  // players_ and refilling_
  std::vector<std::shared_ptr<MixerPlayer>> players_;
  // The player the fill task is topping up, held by the task meanwhile.
  const MixerPlayer* refilling_ = nullptr;
  std::condition_variable refilled_;
  std::vector<float> acc_;  // used by Mix only

  std::mutex fillM_;
  std::condition_variable fillCv_;
  bool stop_ = false;
  uint64_t requested_ = 0;  // passes asked for
  uint64_t done_ = 0;       // passes finished (the request count at their start)
  std::thread filler_;
};

}  // namespace veskel::audio::output
