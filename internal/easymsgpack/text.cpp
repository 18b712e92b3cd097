#include "internal/easymsgpack/text.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "base/fatal.h"
#include "internal/easymsgpack/arena.h"

namespace easymsgpack {

namespace {

// The head of a long text's block in an arena; the characters follow.
struct ArenaHead {
  BlockArena* arena;
};

void CheckTextLength(size_t size) {
  if (size > UINT32_MAX) base::Fatal("easymsgpack: a text of 4 GiB or more");
}

}  // namespace

Text::Text(std::string_view text) {
  std::memset(bytes_, 0, sizeof(bytes_));
  if (text.size() <= kMaxInline) {
    // An empty view may have no characters at all (a null data pointer),
    // which memcpy must not be given.
    if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
    bytes_[15] = static_cast<char>(text.size());
    return;
  }
  CheckTextLength(text.size());
  char* chars = new char[text.size()];
  std::memcpy(chars, text.data(), text.size());
  SetLong(chars, text.size(), kHeap);
}

Text Text::InArena(std::string_view text, BlockArena* arena) {
  if (arena == nullptr || text.size() <= kMaxInline) return Text(text);
  CheckTextLength(text.size());
  void* block = arena->Allocate(sizeof(ArenaHead) + text.size(), alignof(ArenaHead));
  auto* head = new (block) ArenaHead{arena};
  char* chars = reinterpret_cast<char*>(head + 1);
  std::memcpy(chars, text.data(), text.size());
  arena->AddRef();
  Text made;
  made.SetLong(chars, text.size(), kArena);
  return made;
}

Text::Text(const Text& other) {
  std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
  if (Tag() == kHeap) {
    const uint32_t size = LongSize();
    char* chars = new char[size];
    std::memcpy(chars, LongChars(), size);
    SetLong(chars, size, kHeap);
  } else if (Tag() == kArena) {
    // The characters never change: a copy shares them and the arena.
    reinterpret_cast<const ArenaHead*>(LongChars())[-1].arena->AddRef();
  }
}

void Text::SetLong(const char* chars, size_t size, uint8_t tag) {
  const auto size32 = static_cast<uint32_t>(size);
  std::memset(bytes_, 0, sizeof(bytes_));
  std::memcpy(bytes_, &chars, sizeof(chars));
  std::memcpy(bytes_ + 8, &size32, sizeof(size32));
  bytes_[15] = static_cast<char>(tag);
}

void Text::ReleaseLong() noexcept {
  if (Tag() == kHeap) {
    delete[] LongChars();
  } else {
    reinterpret_cast<const ArenaHead*>(LongChars())[-1].arena->Release();
  }
  std::memset(bytes_, 0, sizeof(bytes_));
}

}  // namespace easymsgpack
