/*
 * Splits a text into UTF-8 characters for the message parser. The three public functions walk the
 * text in the same way, asking SequenceLength for the valid sequence at the front, and treat a
 * byte outside one as a unit of its own, so a text has the same number of characters before and
 * after its repair.
 */
#include "internal/messagesyntax/utf8.h"

namespace messagesyntax::detail {
namespace {

// The length of the valid sequence at the start of `text`, or 0.
size_t SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  // The text must not be empty; the callers' loops see to that.
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint8_t low = 0x80, high = 0xbf;  // the range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // The size is tested first, since a text cut off inside a character has no further bytes to
  // read.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

}  // namespace

int64_t CountCharacters(std::string_view text) {
  int64_t count = 0;
  while (!text.empty()) {
    const size_t length = SequenceLength(text);
    // Stepping by one byte also keeps the loop moving on bad input.
    text.remove_prefix(length == 0 ? 1 : length);
    ++count;
  }
  return count;
}

bool IsValid(std::string_view text) {
  while (!text.empty()) {
    const size_t length = SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string ToValid(std::string_view text) {
  std::string out;
  // A replaced byte grows from one to three, so the spare 8 bytes cover four replacements before
  // the string must grow.
  out.reserve(text.size() + 8);
  while (!text.empty()) {
    const size_t length = SequenceLength(text);
    if (length == 0) {
      out += "\xef\xbf\xbd";
      // Only the bad byte goes; the next one is judged afresh, so the bracket in c3 28 survives.
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace messagesyntax::detail
