// GameStateValuesSnapshot: the values a text picture's escapes show,
// captured when the text is first rendered and kept (and saved) with the
// picture, so that it shows them again after a change of the interface
// language or a load. A value not captured yet is asked of the live
// values once and kept; item names are always asked of them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "base/error.h"
#include "internal/data/uuid.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/messagesyntax/messagesyntax.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace picture {

class GameStateValuesSnapshot final : public messagesyntax::GameStateValues {
 public:
  // What is saved: by variable number or argument index; a map stays none
  // until its first capture.
  struct Saved {
    std::optional<std::map<int64_t, int64_t>> GlobalNumbers;
    std::optional<std::map<int64_t, int64_t>> ArgNumbers;
    std::optional<std::map<int64_t, data::UUID>> ArgLocalizedStrings;
    std::optional<std::map<int64_t, int64_t>> LocalNumbers;
    friend bool operator==(const Saved&, const Saved&) = default;
  };

  GameStateValuesSnapshot() = default;
  explicit GameStateValuesSnapshot(Saved saved) : s_(std::move(saved)) {}

  // The live values that the next rendering captures from, and the
  // interpreter whose arguments and locals they are; `original` is only
  // read while that rendering runs.
  void SetOriginal(messagesyntax::GameStateValues* original, int64_t interpreterID) {
    original_ = original;
    interpreterID_ = interpreterID;
  }

  const Saved& Captured() const { return s_; }

  // An interpreter id other than the snapshot's stops the program.
  data::UUID ArgLocalizedStringVariableValue(int64_t interpreterID, int64_t index) override;
  int64_t ArgNumberVariableValue(int64_t interpreterID, int64_t index) override;
  data::UUID ItemValueString(int64_t itemID) override;
  int64_t LocalNumberVariableValue(int64_t interpreterID, int64_t index) override;
  int64_t VariableValue(int64_t index) override;

  // {"globalNumbers", "argNumbers", "argLocalizedStrings", "localNumbers"},
  // each a map (empty when nothing was captured): numbers in the nine-byte
  // int 64 form, text ids in their saved form.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order; nil leaves a map none; another key fails with
  // "picture: gameStateValuesSnapshot.DecodeMsgpack failed: invalid key:
  // <key>".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

 private:
  messagesyntax::GameStateValues& Original() const;

  Saved s_;
  messagesyntax::GameStateValues* original_ = nullptr;
  int64_t interpreterID_ = 0;
};

}  // namespace picture

// Compiled once, in snapshot.cpp.
EASYMSGPACK_EXTERN_RECORD(picture::GameStateValuesSnapshot::Saved);
