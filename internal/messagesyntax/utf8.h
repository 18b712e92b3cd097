// UTF-8 helpers of the message parser (internal).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace messagesyntax::detail {

// The characters of a text: code points of valid sequences, and one for each
// byte outside a valid sequence.
int64_t CountCharacters(std::string_view text);

bool IsValid(std::string_view text);
// The text with every byte outside a valid sequence replaced by U+FFFD. The
// byte 255, which starts the parser's colour markers, is never valid, and
// pieces of valid text joined around a marker never form new characters.
std::string ToValid(std::string_view text);

}  // namespace messagesyntax::detail
