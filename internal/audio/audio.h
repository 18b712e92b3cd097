// The game's music and sound effects. One background-music track (BGM)
// plays and loops, fading in and out over ticks; any number of sound
// effects (SE) play on top. Sounds are found among the assets as
// "audio/bgm/NAME" and "audio/se/NAME" with ".mp3", ".ogg" or ".wav", tried
// in that order. Ogg and WAV effects are kept decoded after their first
// complete play. The first failure is kept: from then on nothing more plays
// and every Update returns it, which ends the game, unless the game takes
// it first (TakeError) as the error of its own tick, where a resumed game
// on trial refuses its save instead of ending the run.
//
//   audio::Audio a(context, files);
//   a.PlayBGM("field", 1, 60);   // fades in over 60 ticks
//   a.PlaySE("system/click", 1);
//   if (auto r = a.Update(); !r) return r;   // once per tick
//
// Everything is called on the game task.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "internal/interpolation/interpolation.h"

namespace veskel::audio {
class Context;
class Player;
namespace stream {
class Reader;
}
}  // namespace veskel::audio

namespace audio {

// The bytes of an asset file, or none when there is no such file.
using Files = std::function<std::shared_ptr<const std::string>(const std::string& path)>;

// Where a looping track loops, in bytes of the decoded stream.
struct LoopRegion {
  int64_t intro = 0;
  int64_t length = 0;
};

// The loop of a track of `streamLength` bytes with the loop tags (frames)
// of its file; {0, streamLength} loops the whole track. A loop start at or
// past the track's end loops the whole track, with a log line naming `path`.
// A start without a length loops from the start to the track's end.
LoopRegion LoopFor(const std::string& path, int64_t tagStart, int64_t tagLength, int64_t streamLength);

// The endless loop over a decoded stream: `intro` bytes once, then
// `length` bytes from there for ever (intro 0: the whole of a stream of
// that length). Looping seeks: a stream that cannot, such as the copying
// reader of a first play with the cache, stops the program.
std::shared_ptr<veskel::audio::stream::Reader> LoopingStream(const std::shared_ptr<veskel::audio::stream::Reader>& src,
                                                             int64_t intro, int64_t length);

class Audio {
 public:
  Audio(std::shared_ptr<veskel::audio::Context> context, Files files);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Plays the effect once at a linear volume, fixed when it starts.
  void PlaySE(const std::string& name, double volume);
  // Makes the track current from its beginning, fading to `volume`.
  void PlayBGM(const std::string& name, double volume, int64_t fadeTimeInFrames);
  // As PlayBGM, but a paused track continues where it stopped.
  void ResumeBGM(const std::string& name, double volume, int64_t fadeTimeInFrames);
  // Fades the current track out over at least 10 ticks, then pauses it.
  void PauseBGM(int64_t fadeTimeInFrames);
  // Pauses the music (10-tick fade) and silences every effect whose name
  // does not begin with "system/".
  void Stop();
  // The per-tick step; the kept error, if any.
  base::Result<> Update();
  // The kept error, taken: the manager plays again.
  std::optional<base::Error> TakeError() { return std::exchange(err_, std::nullopt); }

  // Settings from 0 to 100.
  void SetBGMVolume(int64_t v) { bgmVolumeBias_ = static_cast<double>(v) / 100; }
  void SetSEVolume(int64_t v) { seVolumeBias_ = static_cast<double>(v) / 100; }
  void MuteBGMMasterVolume() { masterBGMVolumeBias_ = 0; }
  void SetDefaultBGMMasterVolume() { masterBGMVolumeBias_ = DefaultMasterVolume; }

  const std::string& PlayingBGMName() const { return playingBGMName_; }
  // The fade's target, not its momentary value.
  double PlayingBGMVolume() const { return bgmVolume_.Dst(); }
  bool IsBGMPlaying();

 private:
  static constexpr double DefaultMasterVolume = 0.8;
  struct Cached;
  base::Result<std::unique_ptr<veskel::audio::Player>> getPlayer(const std::string& path, bool loop, bool useCache);
  void playBGM(const std::string& name, double volume, int64_t fadeTimeInFrames, bool resume);
  double bgmVolume() const { return bgmVolume_.Current() * masterBGMVolumeBias_ * bgmVolumeBias_; }

  std::shared_ptr<veskel::audio::Context> context_;
  Files files_;
  std::map<std::string, std::unique_ptr<veskel::audio::Player>> players_;
  std::map<std::string, std::unique_ptr<veskel::audio::Player>> sePlayers_;
  veskel::audio::Player* playing_ = nullptr;
  std::string playingBGMName_;
  interpolation::I bgmVolume_ = interpolation::New(0);
  bool toPauseBGM_ = false;
  std::optional<base::Error> err_;

  double masterBGMVolumeBias_ = DefaultMasterVolume;
  double masterSEVolumeBias_ = DefaultMasterVolume;
  double bgmVolumeBias_ = 1;
  double seVolumeBias_ = 1;

  // The decoded effects, filed from the output's tasks when a first play
  // has read a whole effect. Shared with those readers, which may outlive
  // this object.
  std::shared_ptr<Cached> cache_;
};

}  // namespace audio

namespace audio {

// The package's process-wide state: the game's one instance, over the
// process's audio context at 48000 Hz. Start makes it, once, when the
// program starts; the functions below work on the current state's. The
// package reaches it through CurrentState() only; a test makes a fresh one
// (CreateState, SetCurrentState, DestroyState; see base/current.h).
struct State {
  std::unique_ptr<Audio> Manager;
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

void Start(Files files);
void PlaySE(const std::string& name, double volume);
void PlayBGM(const std::string& name, double volume, int64_t fadeTimeInFrames);
void ResumeBGM(const std::string& name, double volume, int64_t fadeTimeInFrames);
void PauseBGM(int64_t fadeTimeInFrames);
void Stop();
base::Result<> Update();
std::optional<base::Error> TakeError();
void SetBGMVolume(int64_t v);
void SetSEVolume(int64_t v);
void MuteBGMMasterVolume();
void SetDefaultBGMMasterVolume();
std::string PlayingBGMName();
double PlayingBGMVolume();
bool IsBGMPlaying();

}  // namespace audio
