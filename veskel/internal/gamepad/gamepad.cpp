/*
 * Keeps the connected pads in numbered slots and answers queries about them from other threads.
 * Registry::Update lets the device layer add pads and then polls each one; the registry's lock is
 * taken before a pad's. A pad is handed out as a shared pointer, so it stays readable after its
 * slot is emptied. The free functions work on the registry of the current state, which is made on
 * first use.
 */
#include "veskel/internal/gamepad/gamepad.h"

#include <utility>

#include "base/current.h"
#include "base/fatal.h"

namespace veskel::gamepad {

Gamepad::Gamepad(std::string name, std::string sdlID, std::unique_ptr<Device> device)
    : name_(std::move(name)), sdlID_(std::move(sdlID)), device_(std::move(device)) {}

// Needs no lock: the GUID and the device's own name are const.
std::string Gamepad::Name() const {
  std::string name = gamepaddb::Name(sdlID_);
  return name.empty() ? name_ : name;
}

// Locked, like the other raw queries, because the main thread may be changing the device in update
// at the same time.
int Gamepad::ButtonCount() const {
  std::lock_guard lock(m_);
  return device_->ButtonCount();
}

int Gamepad::HatCount() const {
  std::lock_guard lock(m_);
  return device_->HatCount();
}

double Gamepad::Axis(int axis) const {
  std::lock_guard lock(m_);
  return device_->AxisValue(axis);
}

bool Gamepad::Button(int button) const {
  std::lock_guard lock(m_);
  return device_->IsButtonPressed(button);
}

int Gamepad::Hat(int hat) const {
  std::lock_guard lock(m_);
  return device_->HatState(hat);
}

// The GUID never changes, so this takes no pad lock: the standard queries
// take the database's lock first and then the pad's, and one order keeps a
// waiting writer of the database from deadlocking the two.
bool Gamepad::IsStandardLayoutAvailable() const { return gamepaddb::HasStandardLayoutMapping(sdlID_); }

double Gamepad::StandardAxisValue(gamepaddb::StandardAxis axis) const {
  if (!gamepaddb::HasStandardLayoutMapping(sdlID_)) return 0;
  // The pad's lock must not be held here: the mapping reads through Axis, Button and Hat, which
  // take it themselves, and the mutex is not recursive.
  return gamepaddb::AxisValue(sdlID_, axis, *this);
}

bool Gamepad::IsStandardButtonPressed(gamepaddb::StandardButton button) const {
  if (!gamepaddb::HasStandardLayoutMapping(sdlID_)) return false;
  return gamepaddb::IsButtonPressed(sdlID_, button, *this);
}

void Gamepad::Vibrate(std::chrono::nanoseconds, double, double) { std::lock_guard lock(m_); }

base::Result<bool> Gamepad::update() {
  std::lock_guard lock(m_);
  return device_->Update();
}

Registry::Registry(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {}

base::Result<> Registry::Update() {
  std::lock_guard lock(m_);
  if (!inited_) {
    // On failure inited_ stays false, so the next Update tries again.
    if (auto r = platform_->Init(*this); !r) return r;
    inited_ = true;
  }
  // An error ends the poll before any pad is read, so the pads keep their last state.
  if (auto r = platform_->Update(*this); !r) return r;
  // The raw state holds ButtonNum buttons: a larger device is dropped in the
  // Update that added it.
  Remove([](const Gamepad& g) { return g.ButtonCount() > ButtonNum; });
  for (auto& slot : gamepads_) {
    if (!slot) continue;
    std::shared_ptr<Gamepad> pad = slot;
    auto connected = pad->update();
    // The slot is emptied for a vanished pad and for a failed one, but only a failure is returned.
    // The slots after it are then not read until the next Update.
    if (!connected || !*connected) slot.reset();
    if (!connected) return std::unexpected(connected.error());
  }
  return {};
}

void Registry::SetNativeWindow(uintptr_t window) {
  std::lock_guard lock(m_);
  platform_->SetNativeWindow(window);
}

std::vector<ID> Registry::AppendGamepadIDs(std::vector<ID> ids) const {
  std::lock_guard lock(m_);
  for (size_t i = 0; i < gamepads_.size(); ++i) {
    if (gamepads_[i]) ids.push_back(static_cast<ID>(i));
  }
  return ids;
}

std::shared_ptr<Gamepad> Registry::Get(ID id) const {
  std::lock_guard lock(m_);
  // Compared in 64 bits before narrowing, so a huge ID cannot wrap round to a valid slot.
  if (id < 0 || static_cast<uint64_t>(id) >= gamepads_.size()) return nullptr;
  return gamepads_[static_cast<size_t>(id)];
}

// Takes no lock, since the device layer calls it from within Update, which already holds it;
// locking again would deadlock. With slot 0 free and slot 1 taken, two new pads get 0 and 2.
Gamepad& Registry::Add(std::string name, std::string sdlID, std::unique_ptr<Device> device) {
  auto pad = std::make_shared<Gamepad>(std::move(name), std::move(sdlID), std::move(device));
  for (auto& slot : gamepads_) {
    if (!slot) {
      slot = pad;
      return *pad;
    }
  }
  gamepads_.push_back(pad);
  return *pad;
}

// The pointer is borrowed from the slot and is good only while the slot keeps its pad.
Gamepad* Registry::Find(const std::function<bool(const Gamepad&)>& cond) const {
  for (const auto& slot : gamepads_) {
    if (slot && cond(*slot)) return slot.get();
  }
  return nullptr;
}

void Registry::Remove(const std::function<bool(const Gamepad&)>& cond) {
  for (auto& slot : gamepads_) {
    // Emptied and not erased, so the IDs of the other pads do not shift.
    if (slot && cond(*slot)) slot.reset();
  }
}

namespace {
base::Current<State, base::AtExit::Keep> current;
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

Registry& TheGamepads() {
  State& state = CurrentState();
  // Held while the registry is made, so two threads asking first still get the same one.
  std::lock_guard lock(state.Mutex);
  if (!state.Gamepads) {
    // Loaded before the registry exists, so names and mappings are there for the first pad.
    gamepaddb::LoadEmbedded();
    state.Gamepads =
        std::make_unique<Registry>(state.Replacement ? std::move(state.Replacement) : NewPlatform());
  }
  return *state.Gamepads;
}

void UsePlatform(std::unique_ptr<Platform> platform) {
  State& state = CurrentState();
  std::lock_guard lock(state.Mutex);
  // By then the registry has its device layer, and a replacement would never be picked up.
  if (state.Gamepads) base::Fatal("gamepad: UsePlatform after the registry's first use");
  state.Replacement = std::move(platform);
}

base::Result<> Update() { return TheGamepads().Update(); }
void SetNativeWindow(uintptr_t window) { TheGamepads().SetNativeWindow(window); }
std::vector<ID> AppendGamepadIDs(std::vector<ID> ids) { return TheGamepads().AppendGamepadIDs(std::move(ids)); }
std::shared_ptr<Gamepad> Get(ID id) { return TheGamepads().Get(id); }

}  // namespace veskel::gamepad
