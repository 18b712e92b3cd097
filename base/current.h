// The current state of one layer (Dear ImGui's current context is the model).
//
// A layer keeps all of its process-wide state in one record and reaches it
// through one accessor, CurrentState(), backed by a base::Current. The
// process default is made on first need; a test makes a fresh one with the
// layer's CreateState, makes it current with SetCurrentState and ends it
// with DestroyState, so it does not share what the process holds
// (base::FreshState in base/testing.h does all three).
//
//   namespace { base::Current<State> current; }
//   PLAYER_CURRENT_STATE_FUNCTIONS(State, current)
//
// The pointer is constant-initialised, so a layer's state may be reached
// from other files' static initialisers.
#pragma once

#include <atomic>

namespace base {

// What becomes of the process default at exit: destroyed with the other
// statics, or kept for threads and exit handlers that may still use it.
enum class AtExit { Destroy, Keep };

template <typename State, AtExit End = AtExit::Destroy>
class Current {
 public:
  constexpr Current() = default;
  Current(const Current&) = delete;
  Current& operator=(const Current&) = delete;

  // The state set last, or the process default when none is set.
  State& Get() {
    if (State* state = current_.load(std::memory_order_acquire)) return *state;
    return ProcessDefault();
  }

  // Makes state current; null makes the process default current again.
  void Set(State* state) { current_.store(state, std::memory_order_release); }

  // Destroys a state made by the layer's CreateState; when it is current,
  // the process default becomes current again.
  void Destroy(State* state) {
    State* expected = state;
    current_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    delete state;
  }

 private:
  static State& ProcessDefault() {
    if constexpr (End == AtExit::Keep) {
      static State* const state = new State;
      return *state;
    } else {
      static State state;
      return state;
    }
  }

  std::atomic<State*> current_{nullptr};
};

}  // namespace base

// Defines a layer's four state functions over its base::Current `current`:
// CurrentState, CreateState, DestroyState and SetCurrentState of `State`.
#define PLAYER_CURRENT_STATE_FUNCTIONS(State, current)            \
  State& CurrentState() { return current.Get(); }                 \
  State* CreateState() { return new State; }                      \
  void DestroyState(State* state) { current.Destroy(state); }     \
  void SetCurrentState(State* state) { current.Set(state); }
