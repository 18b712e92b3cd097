// A character of the current map: the player or an event of the room, with
// the page its event shows now, and the face a message window sees of its
// speaker. The map owns them through shared pointers, so that a window that
// still points at a speaker whose room was left finds it gone.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "internal/character/character.h"
#include "internal/window/window.h"

namespace data {
struct Page;
}  // namespace data

namespace gamestate {

// The page index of an event that shows no page.
inline constexpr int64_t InvalidPageIndex = -1;

class MapCharacter final : public window::Character {
 public:
  explicit MapCharacter(character::Character character) : character_(std::move(character)) {}

  character::Character& Get() { return character_; }
  const character::Character& Get() const { return character_; }

  // The index of the event's current page in its page list, and that page
  // (null while the index is -1 or the page was not yet looked up).
  int64_t PageIndex() const { return pageIndex_; }
  const std::shared_ptr<const data::Page>& Page() const { return page_; }
  void SetPage(int64_t index, std::shared_ptr<const data::Page> page) {
    pageIndex_ = index;
    page_ = std::move(page);
  }
  // The record of the current index, once looked up.
  void RememberPage(std::shared_ptr<const data::Page> page) const { page_ = std::move(page); }

  // window::Character
  std::pair<int64_t, int64_t> DrawPosition() override;
  std::pair<int64_t, int64_t> Size() override;
  // A talking animation of speed 0 is broken project data: it stops the
  // program with the character's text.
  void StartAnimation(const data::CharacterAnim& animation) override;
  void StopAnimation() override { character_.StopAnimation(); }

 private:
  character::Character character_;
  int64_t pageIndex_ = InvalidPageIndex;
  mutable std::shared_ptr<const data::Page> page_;
};

}  // namespace gamestate
