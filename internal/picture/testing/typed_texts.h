// Test support: a stand-in for the messages' typing effect behind the
// pictures' TypedTexts. It reads the text of the project in the current
// language and expands its escapes with the real parser (so that a text
// picture's snapshot captures what the text shows), measures and draws it
// with the real text service, and is "typed" by a script: the whole text
// shows after `delay` updates (at once for 0), and it terminates by itself
// once shown unless it is controlled by input, then when the test says
// the player went on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/uuid.h"
#include "internal/picture/picture.h"

namespace picture::testing {

class ScriptedTypedText final : public TypedText {
 public:
  ScriptedTypedText(int64_t delay, bool controlledByInput, const data::UUID& textID, int64_t interpreterID)
      : delay_(delay), controlledByInput_(controlledByInput), textID_(textID), interpreterID_(interpreterID) {}

  void SetContent(const data::Game& game, const messagesyntax::GameStateValues& values) override;
  void Update() override { ++updates_; }
  void Draw(veskel::Image& dst, int64_t x, int64_t y, double scale, std::string_view align,
            veskel::RGBA64 color) const override;
  std::pair<int64_t, int64_t> Size() const override;
  bool AllContentsShown() const override { return updates_ >= delay_; }
  bool IsTerminated() const override { return AllContentsShown() && (!controlledByInput_ || wentOn_); }

  // The player goes on: with everything shown, this closes the text.
  void GoOn() { wentOn_ = AllContentsShown(); }
  const std::string& Text() const { return text_; }
  int64_t SetContents() const { return setContents_; }

 private:
  int64_t delay_;
  bool controlledByInput_;
  data::UUID textID_;
  int64_t interpreterID_;
  std::string text_;
  int64_t updates_ = 0;
  int64_t setContents_ = 0;
  bool wentOn_ = false;
};

// Keeps every effect it made, with what it was asked for.
class ScriptedTypedTexts final : public TypedTexts {
 public:
  struct Made {
    data::UUID TextID;
    int64_t Delay = 0;
    std::string SoundEffect;
    int64_t InterpreterID = 0;
    bool ControlledByInput = false;
    ScriptedTypedText* Effect = nullptr;  // owned by its picture
  };

  std::unique_ptr<TypedText> New(const data::UUID& textID, int64_t delay, std::string_view soundEffect,
                                 int64_t interpreterID, bool controlledByInput) override;

  std::vector<Made> made;
};

}  // namespace picture::testing
