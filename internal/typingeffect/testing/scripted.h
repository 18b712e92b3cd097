// Test support of the typing effect and the message windows (not product
// code): scripted input, a sound log, a fixed interface language, message
// values from maps, and a project whose text table is filled in place.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/project.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/typingeffect/typingeffect.h"

namespace typingeffect::testing {

// The input of one tick, set by the test before the tick and cleared by
// Next() after it.
class ScriptedInput : public virtual typingeffect::Input {
 public:
  bool KeyTriggered(std::string_view key) override { return keys_.contains(std::string(key)); }
  bool PointerTriggered() override { return pointerTriggered_; }
  std::pair<int64_t, int64_t> PointerPosition() override { return pointer_; }

  void Press(std::string_view key) { keys_.insert(std::string(key)); }
  void PressPointer(int64_t x, int64_t y) { pointerTriggered_ = true, pointer_ = {x, y}; }
  void MovePointer(int64_t x, int64_t y) { pointer_ = {x, y}; }
  // Forgets this tick's keys and press; the pointer stays where it was.
  virtual void Next() { keys_.clear(), pointerTriggered_ = false; }

 private:
  std::set<std::string> keys_;
  bool pointerTriggered_ = false;
  std::pair<int64_t, int64_t> pointer_{0, 0};
};

// Every sound asked for, in order.
class SoundLog : public typingeffect::Sounds {
 public:
  void PlaySE(std::string_view name, double volume) override { played.emplace_back(std::string(name), volume); }
  std::vector<std::pair<std::string, double>> played;
};

class FixedLanguage : public typingeffect::InterfaceLanguage {
 public:
  explicit FixedLanguage(std::string_view tag) : tag_(languagetag::Language::MustParse(tag)) {}
  const languagetag::Language& Current() override { return tag_; }
  void Set(std::string_view tag) { tag_ = languagetag::Language::MustParse(tag); }

 private:
  languagetag::Language tag_;
};

// The game's values and the interpreters' variables from maps; an id absent
// from a map reads 0 (the nil text id). Passed where message-text values are
// asked for.
class MapValues : public world::Values, public world::InterpreterVariables {
 public:
  base::Result<int64_t> VariableValue(int64_t index) override { return variables[index]; }
  base::Result<data::UUID> ItemValueString(int64_t item) override { return items[item]; }
  base::Result<int64_t> ArgNumberVariableValue(int64_t, int64_t index) override { return args[index]; }
  base::Result<std::string> ArgStringVariableValue(int64_t, int64_t index) override { return argStrings[index]; }
  base::Result<data::UUID> ArgLocalizedStringVariableValue(int64_t, int64_t index) override {
    return argTexts[index];
  }
  base::Result<int64_t> LocalNumberVariableValue(int64_t, int64_t index) override { return locals[index]; }

  operator messagesyntax::GameStateValues() { return {*this, *this}; }

  std::map<int64_t, int64_t> variables, args, locals;
  std::map<int64_t, std::string> argStrings;
  std::map<int64_t, data::UUID> argTexts, items;
};

// The text id n (its last byte).
data::UUID TextID(int n);

// One text of the table: id, language tag, text.
struct Text {
  data::UUID ID;
  std::string Language;
  std::string Content;
};

// Replaces the game's text table by these texts.
void SetTexts(data::Game& game, const std::vector<Text>& texts);

}  // namespace typingeffect::testing
