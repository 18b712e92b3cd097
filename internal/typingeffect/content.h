// How a parsed message text is laid out for typing (internal): where the
// typing ends, what is drawn, and byte offsets of the parsed text as byte
// offsets and runes of the drawn text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace typingeffect::detail {

// The short and long pause and the end mark.
inline constexpr std::string_view ShortPause = "\\.";
inline constexpr std::string_view LongPause = "\\|";
inline constexpr std::string_view EndMark = "\\^";

struct Layout {
  // The text before the first end mark without its pauses.
  std::string Visible;
  // The byte offset of the first end mark, else the text's length.
  int64_t LastIndex = 0;
  bool ForceQuit = false;
};

// A pause is one of the two controls starting at a byte that the typing
// reaches, with both of its bytes before the end of the typing.
Layout LayOut(std::string_view content);

// Whether a pause starts at byte i of content, typing ending at lastIndex.
bool PauseAt(std::string_view content, int64_t i, int64_t lastIndex);

// The bytes of the visible text that come before byte `offset` (at most
// lastIndex) of content: offset minus the bytes of the pauses before it, a
// pause that offset cuts counting as removed.
int64_t VisibleOffset(std::string_view content, int64_t offset, int64_t lastIndex);

// The byte offset of character `position` of text, where a character is a
// valid UTF-8 sequence or a byte outside one (as the message parser counts);
// the text's length for a position at or past its end.
int64_t CharacterOffset(std::string_view text, int64_t position);

// The number of such characters in text.
int64_t CharacterCount(std::string_view text);

// The length of the character at byte i of text, which never reaches past
// the text's end.
size_t CharacterLength(std::string_view text, size_t i);

}  // namespace typingeffect::detail
