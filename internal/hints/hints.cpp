#include "internal/hints/hints.h"

#include <algorithm>

#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"

namespace hints {

void Hints::Activate(int64_t id) {
  if (!states_) states_.emplace();
  int64_t& state = (*states_)[id];
  if (state == HintStateInactive) state = HintStateActiveUnread;
}

void Hints::SetAndRefresh(int64_t id, HintState state) {
  if (!states_) return;
  (*states_)[id] = state;
  RefreshActiveHints();
}

void Hints::RefreshActiveHints() {
  const bool any_unread = std::any_of(states_->begin(), states_->end(),
                                      [](const auto& entry) { return entry.second == HintStateActiveUnread; });
  if (any_unread) return;
  for (auto& [id, state] : *states_) {
    if (state == HintStateActiveRead) state = HintStateActiveUnread;
  }
}

int64_t Hints::ActiveHintID() const {
  if (!states_) return -1;
  for (const auto& [id, state] : *states_) {
    if (state == HintStateActiveUnread) return id;
  }
  return -1;
}

int64_t Hints::ActiveHintCount() const {
  if (!states_) return 0;
  return std::count_if(states_->begin(), states_->end(), [](const auto& entry) {
    return entry.second == HintStateActiveUnread || entry.second == HintStateActiveRead;
  });
}

int64_t Hints::State(int64_t id) const {
  if (!states_) return HintStateInactive;
  const auto found = states_->find(id);
  return found == states_->end() ? HintStateInactive : found->second;
}

base::Result<> Hints::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("states");
  enc.BeginMap();
  if (states_) {
    for (const auto& [id, state] : *states_) {
      enc.EncodeInt(id);
      enc.EncodeInt(state);
    }
  }
  enc.EndMap();
  enc.EndMap();
  return enc.Flush();
}

base::Result<> Hints::DecodeMsgpack(easymsgpack::Reader& reader) {
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n && !dec.Error(); ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key != "states") {
      dec.Skip();
      continue;
    }
    if (dec.SkipCodeIfNil()) continue;
    std::map<int64_t, int64_t> states;
    const int entries = dec.DecodeMapLen();
    for (int j = 0; j < entries && !dec.Error(); ++j) {
      const int64_t id = dec.DecodeInt64();
      states[id] = dec.DecodeInt64();
    }
    states_ = std::move(states);
  }
  if (dec.Error()) return base::Fail("hints: Hints.DecodeMsgpack failed: %w", *dec.Error());
  if (!states_) states_.emplace();
  return {};
}

}  // namespace hints
