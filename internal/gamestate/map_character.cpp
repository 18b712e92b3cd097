/*
 * Answers what a message window asks of its speaker by forwarding to the wrapped character,
 * turning points into plain pairs.
 */
#include "internal/gamestate/map_character.h"

#include "base/fatal.h"

namespace gamestate {

std::pair<int64_t, int64_t> MapCharacter::DrawPosition() {
  const character::Point at = character_.DrawPosition();
  return {at.X, at.Y};
}

std::pair<int64_t, int64_t> MapCharacter::Size() {
  const character::Point size = character_.Size();
  return {size.X, size.Y};
}

void MapCharacter::StartAnimation(const data::CharacterAnim& animation) {
  // The window's interface returns nothing, so a failed start cannot be reported to the caller.
  if (base::Result<> started = character_.StartAnimation(animation); !started) base::Fatal(started.error().Message());
}

}  // namespace gamestate
