// UTF-8 helpers of the message parser (internal).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace messagesyntax::detail {

// The characters of a text: code points of valid sequences, and one for each
// byte outside a valid sequence.
int64_t CountCharacters(std::string_view text);

// The text with every byte 255, which no valid UTF-8 text holds and which
// starts the parser's colour markers, replaced by U+FFFD.
std::string WithoutMarkerBytes(std::string_view text);

}  // namespace messagesyntax::detail
