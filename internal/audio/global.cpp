/*
 * Gives the program plain functions for sound effects and background music that forward to the one
 * Audio held in the current State. Start creates that Audio and has to come first: the forwarding
 * functions fetch it through TheAudio, which calls base::Fatal while there is none. Nothing here
 * clears it again.
 */
#include "base/current.h"
#include "base/fatal.h"
#include "internal/audio/audio.h"
#include "veskel/audio/audio.h"

namespace audio {

namespace {

constexpr int64_t SampleRate = 48000;

base::Current<State> current;

Audio& TheAudio() {
  State& state = CurrentState();
  if (!state.Manager) base::Fatal("audio: the audio is not started");
  return *state.Manager;
}

}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

void Start(Files files) {
  State& state = CurrentState();
  // Checked before the context is made, so a second Start does not build a second one.
  if (state.Manager) base::Fatal("audio: the audio is already started");
  state.Manager = std::make_unique<Audio>(veskel::audio::NewContext(SampleRate), std::move(files));
}

void PlaySE(const std::string& name, double volume) { TheAudio().PlaySE(name, volume); }
void PlayBGM(const std::string& name, double volume, int64_t fadeTimeInFrames) {
  TheAudio().PlayBGM(name, volume, fadeTimeInFrames);
}
void ResumeBGM(const std::string& name, double volume, int64_t fadeTimeInFrames) {
  TheAudio().ResumeBGM(name, volume, fadeTimeInFrames);
}
void PauseBGM(int64_t fadeTimeInFrames) { TheAudio().PauseBGM(fadeTimeInFrames); }
// The Audio stays in the state after this, so another Start on that state still ends in
// base::Fatal.
void Stop() { TheAudio().Stop(); }
base::Result<> Update() { return TheAudio().Update(); }
std::optional<base::Error> TakeError() { return TheAudio().TakeError(); }
void SetBGMVolume(int64_t v) { TheAudio().SetBGMVolume(v); }
void SetSEVolume(int64_t v) { TheAudio().SetSEVolume(v); }
void MuteBGMMasterVolume() { TheAudio().MuteBGMMasterVolume(); }
void SetDefaultBGMMasterVolume() { TheAudio().SetDefaultBGMMasterVolume(); }
std::string PlayingBGMName() { return TheAudio().PlayingBGMName(); }
double PlayingBGMVolume() { return TheAudio().PlayingBGMVolume(); }
bool IsBGMPlaying() { return TheAudio().IsBGMPlaying(); }

}  // namespace audio
