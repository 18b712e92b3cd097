/*
 * Turns asset names into players and steers them tick by tick. getPlayer finds the file, decodes
 * it or takes a decoded copy, and wraps it in a loop for music. Music players are kept and reused,
 * while effect players are made per play and dropped once they end. PlayBGM and PauseBGM just set
 * a fade and a flag; Update moves the fade, applies the volume and carries out the pause, so it
 * must run once per tick. A failure is stored in err_, which turns the playing calls into no-ops.
 */
#include "internal/audio/audio.h"

#include "base/fatal.h"
#include "internal/audio/cached_reader.h"
#include "internal/gamelog/gamelog.h"
#include "veskel/audio/audio.h"
#include "veskel/audio/infinite_loop.h"
#include "veskel/audio/mp3/mp3.h"
#include "veskel/audio/vorbis/vorbis.h"
#include "veskel/audio/wav/wav.h"

namespace audio {

namespace va = veskel::audio;

namespace {

constexpr int64_t kFrame = va::stream::BytesPerSample;
// In ticks: even PauseBGM(0) fades this long instead of cutting the sound off.
constexpr int64_t kMinPauseFade = 10;

// A decoded stream and its length in bytes.
struct Decoded {
  std::shared_ptr<va::stream::ReadSeeker> stream;
  int64_t length = 0;
};

// Decodes to the context's rate, so the length counts bytes as they will be played, not bytes of
// the file.
template <class Decode>
base::Result<Decoded> DecodeFile(Decode decode, int64_t rate, const std::string& path,
                                 const std::shared_ptr<const std::string>& bytes) {
  auto s = decode(rate, std::make_shared<va::stream::BytesReader>(bytes));
  if (!s) return base::Fail("audio: decode error: %s, %w", path, s.error());
  return Decoded{*s, (*s)->Length()};
}

}  // namespace

struct Audio::Cached {
  struct Ogg {
    std::shared_ptr<const std::string> bytes;
    // The file's loop tags in frames, kept beside the copy because decoded bytes no longer carry
    // them.
    int64_t start = 0, length = 0;
  };
  // Needed because finished copies are filed from the output's tasks while getPlayer looks them up
  // on the game task.
  std::mutex m;  // guards the maps
  std::map<std::string, Ogg> ogg;
  std::map<std::string, std::shared_ptr<const std::string>> wav;
};

LoopRegion LoopFor(const std::string& path, int64_t tagStart, int64_t tagLength, int64_t streamLength) {
  if (tagStart == 0 && tagLength == 0) return {0, streamLength};
  // Compares in frames: multiplying a huge tagStart into bytes first could overflow. With 4-byte
  // frames, tags 96000 and 480000 in a stream of 3840000 bytes pass, as 96000 < 960000, and give
  // intro 384000 and length 1920000.
  if (tagStart >= streamLength / kFrame) {
    gamelog::Printf("audio: %s: LOOPSTART %d is at or past the end of the track; looping the whole track", path,
                    tagStart);
    return {0, streamLength};
  }
  // A length past the end loops at the track's end; keep it from overflowing.
  return {tagStart * kFrame, std::min(tagLength, streamLength / kFrame) * kFrame};
}

std::shared_ptr<va::stream::Reader> LoopingStream(const std::shared_ptr<va::stream::Reader>& src, int64_t intro,
                                                  int64_t length) {
  auto seekable = std::dynamic_pointer_cast<va::stream::ReadSeeker>(src);
  if (!seekable) base::Fatal("audio: the looping audio is not seekable: perhaps is the cache used?");
  return va::NewInfiniteLoopWithIntro(std::move(seekable), intro, length);
}

Audio::Audio(std::shared_ptr<va::Context> context, Files files)
    : context_(std::move(context)), files_(std::move(files)), cache_(std::make_shared<Cached>()) {}

Audio::~Audio() = default;

// The first extension found decides: if that file fails to decode, the error is returned and later
// extensions are not tried. Do not ask for both loop and useCache: the copying reader of a first
// Ogg or WAV play cannot seek, so LoopingStream would stop the program. MP3 ignores useCache and
// is decoded at each call.
base::Result<std::unique_ptr<va::Player>> Audio::getPlayer(const std::string& path, bool loop, bool useCache) {
  const int64_t rate = context_->SampleRate();
  std::shared_ptr<va::stream::Reader> src;
  if (auto bytes = files_(path + ".mp3")) {
    auto d = DecodeFile(va::mp3::DecodeWithSampleRate, rate, path + ".mp3", bytes);
    if (!d) return std::unexpected(d.error());
    src = loop ? LoopingStream(d->stream, 0, d->length) : d->stream;
  } else if (auto bytes = files_(path + ".ogg")) {
    const std::string file = path + ".ogg";
    std::optional<Cached::Ogg> hit;
    {
      // Held for the lookup alone; the copied entry shares ownership of the bytes, so they stay
      // valid after the unlock.
      std::lock_guard lock(cache_->m);
      if (auto it = cache_->ogg.find(path); it != cache_->ogg.end()) hit = it->second;
    }
    Decoded d;
    int64_t start = 0, length = 0;
    if (hit) {
      // The copy is already decoded, so its size is the stream length that LoopFor needs.
      d = {std::make_shared<va::stream::BytesReader>(hit->bytes), static_cast<int64_t>(hit->bytes->size())};
      start = hit->start;
      length = hit->length;
      src = d.stream;
    } else {
      // Reads the tags through a reader of its own, so the decoder below still starts at the first
      // byte.
      if (auto tags = va::vorbis::ReadLoopTags(std::make_shared<va::stream::BytesReader>(bytes))) {
        start = tags->Start;
        length = tags->Length;
      } else {
        // Not an error: start and length stay 0, which LoopFor takes as the whole track.
        gamelog::Printf("audio: loop tags of %s cannot be read: %s", file, tags.error().Message());
      }
      auto decoded = DecodeFile(va::vorbis::DecodeWithSampleRate, rate, file, bytes);
      if (!decoded) return std::unexpected(decoded.error());
      d = *decoded;
      src = d.stream;
      if (useCache) {
        src =
            std::make_shared<CachedReader>(d.stream, d.length, [cache = cache_, path, start, length](std::string copy) {
              std::lock_guard lock(cache->m);
              // Two overlapping first plays can both finish; try_emplace keeps the copy filed
              // first.
              cache->ogg.try_emplace(path,
                                     Cached::Ogg{std::make_shared<const std::string>(std::move(copy)), start, length});
            });
      }
    }
    if (loop) {
      const LoopRegion region = LoopFor(file, start, length, d.length);
      src = LoopingStream(src, region.intro, region.length);
    }
  } else if (auto bytes = files_(path + ".wav")) {
    std::shared_ptr<const std::string> hit;
    {
      std::lock_guard lock(cache_->m);
      if (auto it = cache_->wav.find(path); it != cache_->wav.end()) hit = it->second;
    }
    Decoded d;
    if (hit) {
      d = {std::make_shared<va::stream::BytesReader>(hit), static_cast<int64_t>(hit->size())};
      src = d.stream;
    } else {
      auto decoded = DecodeFile(va::wav::DecodeWithSampleRate, rate, path + ".wav", bytes);
      if (!decoded) return std::unexpected(decoded.error());
      d = *decoded;
      src = d.stream;
      if (useCache) {
        src = std::make_shared<CachedReader>(d.stream, d.length, [cache = cache_, path](std::string copy) {
          std::lock_guard lock(cache->m);
          cache->wav.try_emplace(path, std::make_shared<const std::string>(std::move(copy)));
        });
      }
    }
    if (loop) src = LoopingStream(src, 0, d.length);
  } else {
    return base::Fail("audio: %s not found", path);
  }
  return context_->NewPlayer(std::move(src));
}

// Makes a new player per call, so an effect can overlap itself. The volume factors are read here
// once; later changes of the settings do not reach this player.
void Audio::PlaySE(const std::string& name, double volume) {
  if (err_) return;
  auto p = getPlayer("audio/se/" + name, false, true);
  if (!p) {
    err_ = p.error();
    return;
  }
  (*p)->SetVolume(volume * masterSEVolumeBias_ * seVolumeBias_);
  (*p)->Play();
  // A player filed before under this name plays on to its end.
  sePlayers_[name] = std::move(*p);
}

void Audio::PlayBGM(const std::string& name, double volume, int64_t fadeTimeInFrames) {
  playBGM(name, volume, fadeTimeInFrames, false);
}

void Audio::ResumeBGM(const std::string& name, double volume, int64_t fadeTimeInFrames) {
  playBGM(name, volume, fadeTimeInFrames, true);
}

void Audio::playBGM(const std::string& name, double volume, int64_t fadeTimeInFrames, bool resume) {
  if (err_) return;
  // Cancels a pending pause; otherwise Update would pause this track as soon as its own fade
  // ended.
  toPauseBGM_ = false;
  // The fade starts from the momentary value, so a track begun halfway through a fade-out does not
  // jump in loudness.
  bgmVolume_.Set(volume, fadeTimeInFrames, "linear");
  auto it = players_.find(name);
  // Entries of players_ are never erased. That keeps the raw pointer playing_ valid, lets a paused
  // track hold its position for ResumeBGM, and spares a second decode.
  if (it == players_.end()) {
    auto p = getPlayer("audio/bgm/" + name, true, false);
    if (!p) {
      err_ = p.error();
      return;
    }
    it = players_.emplace(name, std::move(*p)).first;
  }
  va::Player* p = it->second.get();
  // The current track is neither paused nor rewound, whatever resume says; just its fade changes.
  if (name == playingBGMName_) {
    p->SetVolume(bgmVolume());
    p->Play();
    return;
  }
  if (playing_) playing_->Pause();
  if (!resume) {
    if (auto r = p->Rewind(); !r) {
      err_ = r.error();
      return;
    }
  }
  // The volume first: a player started at the default volume would be
  // heard at full loudness for its first mixed period.
  p->SetVolume(bgmVolume());
  p->Play();
  playing_ = p;
  playingBGMName_ = name;
}

void Audio::PauseBGM(int64_t fadeTimeInFrames) {
  if (err_ || !playing_) return;
  toPauseBGM_ = true;
  // With the target at 0, PlayingBGMVolume reports 0 at once, while the track sounds on until
  // Update sees the fade end.
  bgmVolume_.Set(0, std::max(fadeTimeInFrames, kMinPauseFade), "linear");
}

void Audio::Stop() {
  if (err_) return;
  PauseBGM(0);
  for (auto it = sePlayers_.begin(); it != sePlayers_.end();) {
    // Keeps interface sounds going; the prefix is matched on the name given to PlaySE, without
    // "audio/se/".
    if (it->first.starts_with("system/")) {
      ++it;
      continue;
    }
    (void)it->second->Close();
    it = sePlayers_.erase(it);
  }
}

base::Result<> Audio::Update() {
  if (err_) return std::unexpected(*err_);
  // The order matters: the fade moves and its value reaches the player before the pause is
  // considered, so the track is already at volume 0 when it is paused.
  bgmVolume_.Update();
  if (playing_) playing_->SetVolume(bgmVolume());
  if (toPauseBGM_ && !bgmVolume_.IsChanging()) {
    if (playing_) playing_->Pause();
    playing_ = nullptr;
    // With the name cleared, playing the same track again goes through the rewind or resume path
    // instead of counting as current.
    playingBGMName_.clear();
    toPauseBGM_ = false;
  }
  // Closes and drops the effects that have ended; without this the map would hold a player for
  // each name ever played.
  for (auto it = sePlayers_.begin(); it != sePlayers_.end();) {
    if (it->second->IsPlaying()) {
      ++it;
      continue;
    }
    (void)it->second->Close();
    it = sePlayers_.erase(it);
  }
  return {};
}

bool Audio::IsBGMPlaying() { return playing_ && playing_->IsPlaying(); }

}  // namespace audio
