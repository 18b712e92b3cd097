// GameStateValuesSnapshot: the values a text picture's escapes show,
// captured when the text is first rendered and kept (and saved) with the
// picture, so that it shows them again after a change of the interface
// language or a load. A value not captured yet is asked of the live
// values once and kept; a value they refuse is not kept, and their error is
// passed on. Item names and text arguments (which no escape shows) are
// always asked of them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/error.h"
#include "internal/data/uuid.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/world/world.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace messagesyntax {
struct GameStateValues;
}  // namespace messagesyntax

namespace picture {

class GameStateValuesSnapshot final : public world::Values, public world::InterpreterVariables {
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
  // interpreter whose arguments and locals they are; the roles of
  // `original` are kept only until the next call, and read only while that
  // rendering runs. None leaves nothing to ask.
  void SetOriginal(const messagesyntax::GameStateValues* original, int64_t interpreterID);

  const Saved& Captured() const { return s_; }

  base::Result<int64_t> VariableValue(int64_t index) override;
  base::Result<data::UUID> ItemValueString(int64_t itemID) override;
  // An interpreter id other than the snapshot's fails with "picture:
  // unexpected interpreter ID at <operation>".
  base::Result<int64_t> ArgNumberVariableValue(int64_t interpreterID, int64_t index) override;
  base::Result<std::string> ArgStringVariableValue(int64_t interpreterID, int64_t index) override;
  base::Result<data::UUID> ArgLocalizedStringVariableValue(int64_t interpreterID, int64_t index) override;
  base::Result<int64_t> LocalNumberVariableValue(int64_t interpreterID, int64_t index) override;

  // {"globalNumbers", "argNumbers", "argLocalizedStrings", "localNumbers"},
  // each a map (empty when nothing was captured): numbers in the nine-byte
  // int 64 form, text ids in their saved form.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order; nil leaves a map none; another key fails with
  // "picture: gameStateValuesSnapshot.DecodeMsgpack failed: invalid key:
  // <key>".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

 private:
  // The live roles; reading them outside of a rendering stops the program.
  world::Values& OriginalValues() const;
  world::InterpreterVariables& OriginalInterpreters() const;

  Saved s_;
  world::Values* values_ = nullptr;
  world::InterpreterVariables* interpreters_ = nullptr;
  int64_t interpreterID_ = 0;
};

}  // namespace picture

// Compiled once, in snapshot.cpp.
EASYMSGPACK_EXTERN_RECORD(picture::GameStateValuesSnapshot::Saved);
