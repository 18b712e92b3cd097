// The matchers of the message parser (internal): each finds, anywhere in its
// subject, the leftmost match of one escape form, as a regular-expression
// search would.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace messagesyntax::detail {

bool IsLetter(char c);

struct Command {
  std::string_view Name;      // letters, as written
  std::string_view Argument;  // no backslash; ends before the last "]" of its run
};
// A backslash, letters, "[", one or more bytes other than a backslash, "]".
std::optional<Command> FindCommand(std::string_view part);

// The colon-free piece right before ":name".
std::optional<std::string_view> FindItem(std::string_view argument);

struct TableCell {
  std::string_view Table, Record, Column;
};
// Three colon-free pieces joined by ":".
std::optional<TableCell> FindTable(std::string_view argument);

struct Variable {
  std::string_view Letters;
  std::string_view Digits;
};
// Letters, "[", decimal digits, "]".
std::optional<Variable> FindVariable(std::string_view piece);

// An optional sign and decimal digits that fit 64 bits.
std::optional<int64_t> ParseInt64(std::string_view text);

}  // namespace messagesyntax::detail
