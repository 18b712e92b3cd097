#include "internal/memory/memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/testing.h"
#include "internal/audio/audio.h"

namespace memory {
namespace {

// The hook reaches the audio manager: without one it stops the program
// with the audio package's text.
TEST(GCTest, AsksTheAudioManager) {
  base::FreshState<audio::CreateState, audio::SetCurrentState, audio::DestroyState> fresh;
  EXPECT_EQ(base::PanicMessage([] { GC(); }), "audio: the audio is not started");
}

// With the manager started the hook changes nothing: the current track and
// the kept error stay as they were.
TEST(GCTest, ChangesNothingOfTheAudio) {
  audio::Start([](const std::string& path) -> std::shared_ptr<const std::string> {
    return path == "audio/bgm/title.wav" ? std::make_shared<const std::string>("not a wave file") : nullptr;
  });
  audio::PlayBGM("title", 1, 0);
  const auto before = audio::Update();
  ASSERT_FALSE(before);
  EXPECT_EQ(base::PanicMessage([] { GC(); }), "(no panic)");
  EXPECT_EQ(audio::PlayingBGMName(), "");
  const auto after = audio::Update();
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().Message(), before.error().Message());
}

}  // namespace
}  // namespace memory
