#include "veskel/audio/output/internal/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace veskel::audio::output {

// The fill task tops a buffer up once this much of it is free, so that a
// stream is read in pieces of useful size rather than a period at a time.
constexpr int64_t kRefillDivisor = 8;
// The most read from a stream at once.
constexpr int64_t kReadChunk = 16384;

class MixerPlayer final : public Player, public std::enable_shared_from_this<MixerPlayer> {
 public:
  MixerPlayer(std::shared_ptr<Mixer> mixer, std::shared_ptr<stream::Reader> src)
      : mixer_(std::move(mixer)), src_(std::move(src)), capacity_(mixer_->bufferBytes()) {}

  void Play() override;
  void Pause() override;
  bool IsPlaying() override;
  void Reset() override;
  void SetVolume(double volume) override;
  base::Result<> Close() override;
  std::optional<base::Error> Err() override;

  // The fill task's top-up: only playing players with enough room.
  void Refill();
  void MixInto(std::span<float> acc);

 private:
  enum class Fill { kFull, kEnded, kClosed };
  // Reads until the buffer is full, the stream ends or a read fails (the
  // player is then closed). Needs readM_.
  Fill fillLocked();
  // Needs m_; the caller removes the player from the mixer afterwards.
  void closeLocked();
  void push(std::span<const uint8_t> bytes);

  const std::shared_ptr<Mixer> mixer_;
  const std::shared_ptr<stream::Reader> src_;
  const int64_t capacity_;

  std::mutex readM_;  // stream reads against Play, Reset and Close
  std::vector<uint8_t> chunk_;

  std::mutex m_;  // everything below
  std::vector<uint8_t> ring_;
  int64_t head_ = 0;  // always at a frame boundary
  int64_t count_ = 0;
  bool playing_ = false;
  bool ended_ = false;
  bool closed_ = false;
  float volume_ = 1;
  std::optional<base::Error> err_;
};

void MixerPlayer::push(std::span<const uint8_t> bytes) {
  if (ring_.empty()) ring_.resize(static_cast<size_t>(capacity_));
  int64_t tail = (head_ + count_) % capacity_;
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t run = std::min(bytes.size() - done, static_cast<size_t>(capacity_ - tail));
    std::memcpy(ring_.data() + tail, bytes.data() + done, run);
    done += run;
    tail = (tail + static_cast<int64_t>(run)) % capacity_;
  }
  count_ += static_cast<int64_t>(bytes.size());
}

MixerPlayer::Fill MixerPlayer::fillLocked() {
  for (;;) {
    int64_t room;
    {
      std::lock_guard lock(m_);
      if (closed_) return Fill::kClosed;
      if (ended_) return Fill::kEnded;
      room = capacity_ - count_;
    }
    if (room == 0) return Fill::kFull;
    chunk_.resize(static_cast<size_t>(std::min(room, kReadChunk)));
    stream::ReadResult r = src_->Read(chunk_);
    const int64_t n = std::clamp<int64_t>(r.N, 0, static_cast<int64_t>(chunk_.size()));
    bool failed = false;
    {
      std::lock_guard lock(m_);
      push(std::span(chunk_).first(static_cast<size_t>(n)));
      if (r.Failed()) {
        err_ = std::move(r.Err);
        closeLocked();
        failed = true;
      } else if (r.Ended()) {
        ended_ = true;
      }
    }
    if (failed) {
      mixer_->remove(this);
      return Fill::kClosed;
    }
    // A stream that gives nothing without ending is asked again later.
    if (n == 0 && !r.Err) return Fill::kFull;
  }
}

void MixerPlayer::Play() {
  std::lock_guard read(readM_);
  {
    std::lock_guard lock(m_);
    if (err_ || closed_ || playing_) return;
  }
  if (fillLocked() == Fill::kClosed) return;
  {
    std::lock_guard lock(m_);
    if (ended_ && count_ < stream::BytesPerSample) return;
    playing_ = true;
  }
  mixer_->wakeFiller();
}

void MixerPlayer::Pause() {
  std::lock_guard lock(m_);
  playing_ = false;
}

bool MixerPlayer::IsPlaying() {
  std::lock_guard lock(m_);
  return playing_;
}

void MixerPlayer::Reset() {
  std::lock_guard read(readM_);
  std::lock_guard lock(m_);
  if (closed_) return;
  playing_ = false;
  head_ = 0;
  count_ = 0;
  ended_ = false;
}

void MixerPlayer::SetVolume(double volume) {
  std::lock_guard lock(m_);
  volume_ = static_cast<float>(volume);
}

void MixerPlayer::closeLocked() {
  playing_ = false;
  closed_ = true;
  count_ = 0;
  std::vector<uint8_t>().swap(ring_);
}

base::Result<> MixerPlayer::Close() {
  std::optional<base::Error> err;
  {
    std::lock_guard read(readM_);
    std::lock_guard lock(m_);
    closeLocked();
    std::vector<uint8_t>().swap(chunk_);
    err = err_;
  }
  // A player closed while the fill task tops it up is let go by the task
  // before Close returns, so that releasing it releases its stream at once.
  mixer_->remove(this, true);
  if (err) return base::Fail(*err);
  return {};
}

std::optional<base::Error> MixerPlayer::Err() {
  std::lock_guard lock(m_);
  return err_;
}

void MixerPlayer::Refill() {
  {
    std::lock_guard lock(m_);
    if (!playing_ || ended_ || closed_ || capacity_ - count_ < capacity_ / kRefillDivisor) return;
  }
  std::lock_guard read(readM_);
  {
    // Paused or reset while waiting for the read lock.
    std::lock_guard lock(m_);
    if (!playing_) return;
  }
  fillLocked();
}

void MixerPlayer::MixInto(std::span<float> acc) {
  std::lock_guard lock(m_);
  if (!playing_) return;
  const int64_t frames = std::min<int64_t>(static_cast<int64_t>(acc.size()) / 2, count_ / stream::BytesPerSample);
  const float scale = volume_ / 32768.0f;
  int64_t pos = head_;
  for (int64_t i = 0; i < frames; ++i) {
    const uint8_t* f = ring_.data() + pos;
    const auto left = static_cast<int16_t>(static_cast<uint16_t>(f[0] | f[1] << 8));
    const auto right = static_cast<int16_t>(static_cast<uint16_t>(f[2] | f[3] << 8));
    acc[static_cast<size_t>(2 * i)] += static_cast<float>(left) * scale;
    acc[static_cast<size_t>(2 * i + 1)] += static_cast<float>(right) * scale;
    pos += stream::BytesPerSample;
    if (pos == capacity_) pos = 0;
  }
  head_ = pos;
  count_ -= frames * stream::BytesPerSample;
  if (ended_ && count_ < stream::BytesPerSample) {
    // All mixed; a trailing part of a frame is dropped.
    playing_ = false;
    count_ = 0;
    head_ = 0;
  }
}

std::shared_ptr<Mixer> Mixer::New(int64_t sampleRate) {
  std::shared_ptr<Mixer> m(new Mixer(sampleRate));
  m->filler_ = std::thread([raw = m.get()] { raw->fillLoop(); });
  return m;
}

Mixer::Mixer(int64_t sampleRate) : sampleRate_(sampleRate) {}

Mixer::~Mixer() { Stop(); }

void Mixer::Stop() {
  {
    std::lock_guard lock(fillM_);
    stop_ = true;
  }
  fillCv_.notify_all();
  if (filler_.joinable() && filler_.get_id() != std::this_thread::get_id()) filler_.join();
  std::vector<std::shared_ptr<MixerPlayer>> players;
  {
    std::lock_guard lock(m_);
    players.swap(players_);
  }
}

std::shared_ptr<Player> Mixer::NewPlayer(std::shared_ptr<stream::Reader> src) {
  auto p = std::make_shared<MixerPlayer>(shared_from_this(), std::move(src));
  std::lock_guard lock(m_);
  players_.push_back(p);
  return p;
}

void Mixer::remove(const MixerPlayer* p, bool untilLetGo) {
  std::shared_ptr<MixerPlayer> dropped;  // released after the lock
  std::unique_lock lock(m_);
  auto it = std::find_if(players_.begin(), players_.end(), [p](const auto& q) { return q.get() == p; });
  if (it != players_.end()) {
    dropped = std::move(*it);
    players_.erase(it);
  }
  if (untilLetGo) refilled_.wait(lock, [&] { return refilling_ != p; });
}

void Mixer::wakeFiller() {
  {
    std::lock_guard lock(fillM_);
    ++requested_;
  }
  fillCv_.notify_all();
}

void Mixer::WaitFilled() {
  std::unique_lock lock(fillM_);
  const uint64_t ticket = ++requested_;
  fillCv_.notify_all();
  fillCv_.wait(lock, [&] { return stop_ || done_ >= ticket; });
}

void Mixer::fillLoop() {
  // The players of a pass, by address: the task holds one only while it
  // tops it up, and only while the mixer still has it.
  std::vector<const MixerPlayer*> players;
  uint64_t seen = 0;
  for (;;) {
    uint64_t pass;
    {
      std::unique_lock lock(fillM_);
      fillCv_.wait(lock, [&] { return stop_ || requested_ != seen; });
      if (stop_) return;
      pass = requested_;
    }
    {
      std::lock_guard lock(m_);
      players.clear();
      for (const auto& p : players_) players.push_back(p.get());
    }
    for (const MixerPlayer* raw : players) {
      std::shared_ptr<MixerPlayer> p;
      {
        std::lock_guard lock(m_);
        auto it = std::find_if(players_.begin(), players_.end(), [raw](const auto& q) { return q.get() == raw; });
        if (it == players_.end()) continue;  // removed since the pass began
        p = *it;
        refilling_ = raw;
      }
      p->Refill();
      p.reset();  // may be the last holder: never under m_
      {
        std::lock_guard lock(m_);
        refilling_ = nullptr;
      }
      refilled_.notify_all();
    }
    {
      std::lock_guard lock(fillM_);
      seen = pass;
      done_ = pass;
    }
    fillCv_.notify_all();
  }
}

void Mixer::Mix(std::span<int16_t> out) {
  acc_.assign(out.size(), 0.0f);
  {
    std::lock_guard lock(m_);
    for (const auto& p : players_) p->MixInto(acc_);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    const float v = acc_[i] * 32768.0f;
    // The sum is clamped here, once: a summed peak above 1 saturates
    // instead of wrapping around. NaN (a NaN volume) is silence.
    if (std::isnan(v)) {
      out[i] = 0;
    } else if (v >= 32767.0f) {
      out[i] = 32767;
    } else if (v <= -32768.0f) {
      out[i] = -32768;
    } else {
      out[i] = static_cast<int16_t>(std::lrint(v));
    }
  }
  wakeFiller();
}

}  // namespace veskel::audio::output
