/*
 * Scans parsed text byte by byte, stepping over pause controls with the same test everywhere, so
 * that the drawn text and the offsets into it agree. Characters are measured separately, through
 * the UTF-8 decoder.
 */
#include "internal/typingeffect/content.h"

#include "base/utf8.h"

namespace typingeffect::detail {

bool PauseAt(std::string_view content, int64_t i, int64_t lastIndex) {
  // Both bytes must lie before lastIndex; this also keeps the start of the substr in range.
  if (i + 2 > lastIndex) return false;
  const std::string_view two = content.substr(static_cast<size_t>(i), 2);
  return two == ShortPause || two == LongPause;
}

Layout LayOut(std::string_view content) {
  Layout out;
  const size_t end = content.find(EndMark);
  out.ForceQuit = end != std::string_view::npos;
  out.LastIndex = static_cast<int64_t>(out.ForceQuit ? end : content.size());
  out.Visible.reserve(static_cast<size_t>(out.LastIndex));
  for (int64_t i = 0; i < out.LastIndex;) {
    if (PauseAt(content, i, out.LastIndex)) {
      i += 2;
      continue;
    }
    out.Visible += content[static_cast<size_t>(i)];
    ++i;
  }
  return out;
}

int64_t VisibleOffset(std::string_view content, int64_t offset, int64_t lastIndex) {
  int64_t visible = 0;
  // A pause may carry i past offset: for x followed by a short pause and offset 2, i goes from 1
  // to 3 and the result is 1.
  for (int64_t i = 0; i < offset;) {
    if (PauseAt(content, i, lastIndex)) {
      i += 2;
      continue;
    }
    ++visible;
    ++i;
  }
  return visible;
}

size_t CharacterLength(std::string_view text, size_t i) {
  size_t width = 0;
  base::DecodeRune(text.substr(i), &width);
  return width;
}

int64_t CharacterOffset(std::string_view text, int64_t position) {
  size_t i = 0;
  for (int64_t n = 0; n < position && i < text.size(); ++n) i += CharacterLength(text, i);
  return static_cast<int64_t>(i);
}

int64_t CharacterCount(std::string_view text) {
  int64_t n = 0;
  for (size_t i = 0; i < text.size(); i += CharacterLength(text, i)) ++n;
  return n;
}

}  // namespace typingeffect::detail
