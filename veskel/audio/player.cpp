/*
 * Implements players as a mutex-guarded PlayerImpl behind the thin Player handle. Play, SetVolume
 * and Seek create the time stream and the device player on first need, through ensurePlayer. Play
 * and Pause also tell the context which players are playing.
 */
#include "veskel/audio/internal/player_impl.h"

namespace veskel::audio {

PlayerImpl::~PlayerImpl() {
  std::lock_guard lock(m_);
  (void)closeLocked();
}

// Call with m_ held. Each part is made only if absent, so a call after a failure resumes at the
// missing part. After Close only player_ is gone, and a new one is made over the same stream_.
base::Result<> PlayerImpl::ensurePlayer(Context& context) {
  if (auto r = context.playerFactory_->InitContextIfNeeded(); !r) return r;
  if (!stream_) {
    auto s = TimeStream::New(src_, context.sampleRate_);
    if (!s) return std::unexpected(s.error());
    stream_ = std::move(*s);
  }
  if (!player_) player_ = context.playerFactory_->Device()->NewPlayer(stream_);
  return {};
}

void PlayerImpl::Play() {
  std::lock_guard lock(m_);
  auto context = context_.lock();
  // The context may be destroyed before its players; then there is nothing to play on.
  if (!context) return;
  if (auto r = ensurePlayer(*context); !r) {
    context->setError(r.error());
    return;
  }
  if (player_->IsPlaying()) return;
  player_->Play();
  context->addPlayingPlayer(shared_from_this());
}

void PlayerImpl::Pause() {
  std::lock_guard lock(m_);
  if (!player_ || !player_->IsPlaying()) return;
  player_->Pause();
  if (auto context = context_.lock()) context->removePlayingPlayer(this);
}

bool PlayerImpl::IsPlaying() {
  std::lock_guard lock(m_);
  return player_ && player_->IsPlaying();
}

void PlayerImpl::SetVolume(double volume) {
  std::lock_guard lock(m_);
  auto context = context_.lock();
  if (!context) return;
  if (auto r = ensurePlayer(*context); !r) {
    context->setError(r.error());
    return;
  }
  player_->SetVolume(volume);
}

base::Result<> PlayerImpl::Seek(std::chrono::nanoseconds offset) {
  std::lock_guard lock(m_);
  auto context = context_.lock();
  if (!context) return base::Fail("audio: the context is gone");
  if (auto r = ensurePlayer(*context); !r) return r;
  // Read before Reset, which pauses the player. Reset also drops what was buffered from the old
  // position, so it has to come before the stream moves.
  const bool playing = player_->IsPlaying();
  player_->Reset();
  base::Result<> r = stream_->Seek(offset);
  // Playback resumes even when the seek failed; the caller still gets the error.
  if (playing) player_->Play();
  return r;
}

// Call with m_ held. Closing twice is harmless: without a device player it returns success.
base::Result<> PlayerImpl::closeLocked() {
  if (!player_) return {};
  player_->Pause();
  base::Result<> r = player_->Close();
  player_.reset();
  return r;
}

base::Result<> PlayerImpl::Close() {
  std::lock_guard lock(m_);
  return closeLocked();
}

std::optional<base::Error> PlayerImpl::Err() {
  std::lock_guard lock(m_);
  if (!player_) return std::nullopt;
  return player_->Err();
}

Player::~Player() {
  // A handle dropped during playback leaves the sound running; closing here would cut it off.
  if (!impl_->IsPlaying()) (void)impl_->Close();
}

void Player::Play() { impl_->Play(); }
void Player::Pause() { impl_->Pause(); }
bool Player::IsPlaying() { return impl_->IsPlaying(); }
void Player::SetVolume(double volume) { impl_->SetVolume(volume); }
base::Result<> Player::Seek(std::chrono::nanoseconds offset) { return impl_->Seek(offset); }
base::Result<> Player::Rewind() { return impl_->Seek(std::chrono::nanoseconds(0)); }
base::Result<> Player::Close() { return impl_->Close(); }
std::optional<base::Error> Player::Err() { return impl_->Err(); }

}  // namespace veskel::audio
