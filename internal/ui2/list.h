// List: keyboard and gamepad focus over ListItems. One item is focused
// while keys are the last input, behind a soft glowing bar; "up" and "down"
// move the focus (held, repeating from the 30th frame every 6, no wrapping)
// and play "system/cursor". Using the pointer drops the focus; the first
// direction key brings it back at the default item. Pointer input passes
// through to the items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/ui2/env.h"
#include "internal/ui2/node.h"

namespace ui2 {

class List {
 public:
  // Focused on defaultIndex when keys were the last input, else unfocused.
  // A defaultIndex outside the items is taken as the nearest item; an
  // empty list never has a focus. The items must outlive the list.
  List(Env env, std::vector<ListItem*> items, int64_t defaultIndex);

  // Focus moves first, then the items' input in order.
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth);
  void Update();
  // The focus bar, then the items in order.
  void Draw(Canvas& target);

  // The focused item's index, -1 for none.
  int64_t Index() const { return index_; }
  // None when nothing is focused.
  ListItem* SelectedItem() const { return index_ >= 0 ? items_[static_cast<size_t>(index_)] : nullptr; }
  int64_t ItemsNum() const { return static_cast<int64_t>(items_.size()); }

 private:
  void DrawFocusBar(Canvas& target);

  Env env_;
  int64_t defaultIndex_;
  int64_t index_ = -1;
  std::vector<ListItem*> items_;
  // The 241 x 3 strip the bar's three pieces are cut from, made at the
  // first draw with a focus.
  std::shared_ptr<veskel::Image> bar_;
};

}  // namespace ui2
