/*
 * Makes typing effects that expand a project text as soon as their content is set and then only
 * count updates. New hands the effect to its caller and records the request with a plain pointer
 * to it, through which a test can read the text or close it.
 */
#include "internal/picture/testing/typed_texts.h"

#include "internal/data/project.h"
#include "internal/data/texts.h"
#include "internal/font/font.h"
#include "internal/lang/lang.h"
#include "internal/messagesyntax/messagesyntax.h"

namespace picture::testing {

void ScriptedTypedText::SetContent(const data::Game& game, const messagesyntax::GameStateValues& values) {
  ++setContents_;
  // A game without texts gives an empty string, which is still parsed.
  const std::string raw = game.Texts ? std::string(game.Texts->Get(lang::Get(), textID_)) : std::string();
  text_ = messagesyntax::NewParser(values, game, interpreterID_).ParseMessageSyntax(font::ToValidContent(raw)).Text;
}

void ScriptedTypedText::Draw(veskel::Image& dst, int64_t x, int64_t y, double scale, std::string_view align,
                             veskel::RGBA64 color) const {
  font::DrawTextOptions op;
  op.Scale = scale;
  op.TextAlign = std::string(align);
  op.Color = color;
  font::DrawText(dst, text_, x, y, op);
}

std::pair<int64_t, int64_t> ScriptedTypedText::Size() const {
  const auto [w, h] = font::MeasureSize(text_, lang::Get());
  // Whole-number division drops the remainder: a measured width of 10 gives 20 / 3 = 6.
  return {w * 2 / 3, h * 2 / 3};
}

std::unique_ptr<TypedText> ScriptedTypedTexts::New(const data::UUID& textID, int64_t delay,
                                                   std::string_view soundEffect, int64_t interpreterID,
                                                   bool controlledByInput) {
  auto effect = std::make_unique<ScriptedTypedText>(delay, controlledByInput, textID, interpreterID);
  made.push_back({textID, delay, std::string(soundEffect), interpreterID, controlledByInput, effect.get()});
  return effect;
}

}  // namespace picture::testing
