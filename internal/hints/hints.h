// Hints: the state of each of the game's hints (the project's hint records
// carry their texts). Events activate, pause and complete hints; the
// show-hint command asks for an active hint the player has not read yet,
// marks it read and shows it, so repeated requests walk through all active
// hints before any is shown again. The game owns one Hints and saves it
// under "hints".
//
// The state table does not exist in a new game until the first activation;
// until then ReadHint, Pause and Complete do nothing. A loaded game always
// has it (possibly empty).
//
// Saved form: {"states": {id: state}}, integers in the shortest form, ids in
// ascending order; an absent table is written as an empty map. The reader
// skips unknown keys, nil keeps the table, and a read that fails changes
// nothing.
#pragma once

#include <cstdint>
#include <map>

#include "base/error.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace hints {

enum HintState : int64_t {
  HintStateInactive = 0,
  HintStateActiveUnread = 1,
  HintStateActiveRead = 2,
  HintStateCompleted = 3,
};

class Hints {
 public:
  // Creates the table if needed; an inactive hint becomes active unread,
  // any other keeps its state.
  void Activate(int64_t id);
  void ReadHint(int64_t id) { SetAndRefresh(id, HintStateActiveRead); }
  void Pause(int64_t id) { SetAndRefresh(id, HintStateInactive); }
  void Complete(int64_t id) { SetAndRefresh(id, HintStateCompleted); }

  // The lowest id of an active unread hint, or -1.
  int64_t ActiveHintID() const;
  // The number of active hints, read or not.
  int64_t ActiveHintCount() const;
  // The state of a hint (inactive when it has none).
  int64_t State(int64_t id) const;

  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

 private:
  // When the table exists: sets the state, then refreshes.
  void SetAndRefresh(int64_t id, HintState state);
  // When no hint is unread, every read hint becomes unread again.
  void RefreshActiveHints();

  // What is saved (the table is in hints.cpp).
  struct Saved {
    // Held as read: a saved form may carry states outside 0 to 3, which
    // count as neither active nor read.
    std::map<int64_t, int64_t> States;

    static constexpr auto MsgpackFields();
  };

  Saved saved_;
  // Whether the state table exists: from the first activation, and in every
  // game that was read.
  bool exists_ = false;
};

}  // namespace hints
