#include <algorithm>
#include <unordered_set>

#include "base/fatal.h"
#include "veskel/audio/internal/player_impl.h"
#include "veskel/internal/hooks/hooks.h"

namespace veskel::audio {

base::Result<> PlayerFactory::InitContextIfNeeded() {
  std::lock_guard lock(m_);
  if (context_) return {};
  auto c = open_(sampleRate_, static_cast<int>(stream::ChannelNum), static_cast<int>(stream::BitDepthInBytes));
  if (!c) return std::unexpected(c.error());
  context_ = std::move(*c);
  return {};
}

std::shared_ptr<output::Context> PlayerFactory::Device() {
  std::lock_guard lock(m_);
  return context_;
}

Context::Context(int64_t sampleRate, output::Opener open)
    : sampleRate_(sampleRate), playerFactory_(std::make_unique<PlayerFactory>(sampleRate, std::move(open))) {}

Context::~Context() = default;

std::shared_ptr<Context> Context::New(int64_t sampleRate, const Hooks& hooks, output::Opener open) {
  std::shared_ptr<Context> c(new Context(sampleRate, std::move(open)));
  // The hooks stay registered for the process's life; they hold the context
  // only weakly, so a context of one's own can go before its registry.
  std::weak_ptr<Context> weak = c;
  hooks.OnSuspendAudio([weak]() -> base::Result<> {
    if (auto c = weak.lock()) return c->suspendDevice();
    return {};
  });
  hooks.OnResumeAudio([weak]() -> base::Result<> {
    if (auto c = weak.lock()) return c->resumeDevice();
    return {};
  });
  hooks.AppendHookOnBeforeUpdate([weak]() -> base::Result<> {
    if (auto c = weak.lock()) return c->beforeUpdate();
    return {};
  });
  return c;
}

Context::WithHooks Context::NewWithOwnHooks(int64_t sampleRate, output::Opener open) {
  auto registry = std::make_shared<hooks::Registry>();
  auto context = New(sampleRate,
                     {[&](hooks::Hook f) { registry->AppendHookOnBeforeUpdate(std::move(f)); },
                      [&](hooks::Hook f) { registry->OnSuspendAudio(std::move(f)); },
                      [&](hooks::Hook f) { registry->OnResumeAudio(std::move(f)); }},
                     std::move(open));
  return {std::move(context), [registry] { return registry->RunBeforeUpdateHooks(); }};
}

std::unique_ptr<Player> Context::NewPlayer(std::shared_ptr<Reader> src) {
  return std::unique_ptr<Player>(new Player(std::make_shared<PlayerImpl>(shared_from_this(), std::move(src))));
}

void Context::setError(base::Error err) {
  std::lock_guard lock(m_);
  err_ = std::move(err);
}

void Context::addPlayingPlayer(const std::shared_ptr<PlayerImpl>& p) {
  std::lock_guard lock(m_);
  // A player that ended and starts again before the update hook has dropped
  // it is still registered: it stays one entry, newly stamped.
  auto it = std::find_if(players_.begin(), players_.end(), [&](const auto& r) { return r.player == p; });
  if (it != players_.end()) {
    it->addedAt = ++adds_;
  } else {
    players_.push_back({p, ++adds_});
  }
  std::unordered_set<const Reader*> sources;
  for (const auto& r : players_) {
    if (!sources.insert(r.player->source()).second) {
      err_ = base::Error::New("audio: a same source is used by multiple Player");
      return;
    }
  }
}

void Context::removePlayingPlayer(const PlayerImpl* p) {
  std::shared_ptr<PlayerImpl> dropped;  // released after the lock
  std::lock_guard lock(m_);
  auto it = std::find_if(players_.begin(), players_.end(), [p](const auto& r) { return r.player.get() == p; });
  if (it == players_.end()) return;
  dropped = std::move(it->player);
  players_.erase(it);
}

base::Result<> Context::beforeUpdate() {
  std::optional<base::Error> err;
  {
    // The error is read under the context's own lock, which guards it.
    std::lock_guard lock(m_);
    err = err_;
  }
  if (!err) {
    if (auto device = playerFactory_->Device()) err = device->Err();
  }
  if (err) return base::Fail(*err);

  // The players are asked without the context's lock: a player's Play
  // takes its own lock and then the context's.
  std::vector<Registered> players;
  {
    std::lock_guard lock(m_);
    players = players_;
  }
  std::vector<Registered> stopped;
  for (const auto& r : players) {
    if (auto e = r.player->Err()) return base::Fail(*e);
    if (!r.player->IsPlaying()) stopped.push_back(r);
  }
  // Stopped players are released after the lock: the last reference closes
  // the device player. A player started again since it was asked stays.
  std::vector<std::shared_ptr<PlayerImpl>> dropped;
  std::lock_guard lock(m_);
  for (const Registered& s : stopped) {
    auto it = std::find_if(players_.begin(), players_.end(), [&](const auto& r) { return r.player == s.player; });
    if (it == players_.end() || it->addedAt != s.addedAt) continue;
    dropped.push_back(std::move(it->player));
    players_.erase(it);
  }
  return {};
}

base::Result<> Context::suspendDevice() {
  semaphore_.Send(1);
  if (auto device = playerFactory_->Device()) (void)device->Suspend();
  return {};
}

base::Result<> Context::resumeDevice() {
  (void)semaphore_.Recv();
  if (auto device = playerFactory_->Device()) (void)device->Resume();
  return {};
}

std::shared_ptr<Context> NewContext(int64_t sampleRate) {
  static std::mutex theContextLock;
  static std::shared_ptr<Context>* theContext = nullptr;
  std::lock_guard lock(theContextLock);
  if (theContext) base::Fatal("audio: context is already created");
  // Never destroyed: the device closes with the process.
  theContext = new std::shared_ptr<Context>(Context::New(
      sampleRate, {hooks::AppendHookOnBeforeUpdate, hooks::OnSuspendAudio, hooks::OnResumeAudio}, output::Open));
  return *theContext;
}

}  // namespace veskel::audio
