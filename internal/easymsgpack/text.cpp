#include "internal/easymsgpack/text.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "base/fatal.h"
#include "internal/easymsgpack/arena.h"

namespace easymsgpack {

namespace {

void CheckTextLength(size_t size) {
  if (size > UINT32_MAX) base::Fatal("easymsgpack: a text of 4 GiB or more");
}

}  // namespace

Text::Text(std::string_view text) {
  SetEmpty();
  if (text.size() <= kMaxInline) {
    // An empty view may have no characters at all (a null data pointer),
    // which memcpy must not be given.
    if (!text.empty()) std::memcpy(bytes_ + 1, text.data(), text.size());
    bytes_[0] = static_cast<char>(text.size() << 1 | 1);
    return;
  }
  CheckTextLength(text.size());
  auto* head = static_cast<LongHead*>(::operator new(sizeof(LongHead) + text.size()));
  *head = LongHead{static_cast<uint32_t>(text.size()), 0};
  std::memcpy(head + 1, text.data(), text.size());
  SetHead(head);
}

Text Text::InArena(std::string_view text, BlockArena* arena) {
  if (arena == nullptr || text.size() <= kMaxInline) return Text(text);
  CheckTextLength(text.size());
  const BlockArena::LocatedBlock located = arena->AllocateLocated(sizeof(LongHead) + text.size(), alignof(LongHead));
  auto* head = new (located.block) LongHead{static_cast<uint32_t>(text.size()), located.chunk_offset};
  std::memcpy(head + 1, text.data(), text.size());
  arena->AddRef();
  Text made;
  made.SetHead(head);
  return made;
}

Text::Text(const Text& other) {
  if (!other.IsInline() && other.Head()->chunk_offset == 0) {
    SetEmpty();
    *this = Text(other.view());
    return;
  }
  std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
  // The characters never change: a copy of an arena's text shares them
  // and the arena.
  if (!IsInline()) BlockArena::OwnerOf(Head(), Head()->chunk_offset)->AddRef();
}

void Text::ReleaseLong() noexcept {
  const LongHead* head = Head();
  if (head->chunk_offset == 0) {
    ::operator delete(const_cast<LongHead*>(head));
  } else {
    BlockArena::OwnerOf(head, head->chunk_offset)->Release();
  }
  SetEmpty();
}

}  // namespace easymsgpack
