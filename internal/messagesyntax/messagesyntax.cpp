/*
 * Turns a message text with escapes into plain text and a list of colour changes, in two passes.
 * Expand walks the text and hands each closed escape to ReplacePart, which asks the game's roles
 * for the value; texts brought in by \as and \t go back through Expand one level deeper. Colour
 * changes travel in the expanded string as short binary markers, which ParseMessageSyntax takes
 * out again, noting the character position of each. This relies on ordinary text holding no byte
 * 255, so text is made valid UTF-8 before a marker can join it.
 */
#include "internal/messagesyntax/messagesyntax.h"

#include <algorithm>

#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/data/table.h"
#include "internal/data/texts.h"
#include "internal/data/value_text.h"
#include "internal/lang/lang.h"
#include "internal/messagesyntax/escape.h"
#include "internal/messagesyntax/utf8.h"

namespace messagesyntax {
namespace {

// Colour markers inside an expanded text: a byte no UTF-8 text holds, then
// 0 and red, green, blue, or 1 for the default colour.
constexpr char Tag = '\xff';
constexpr char ColorTag = '\x00';
constexpr char DefaultColorTag = '\x01';

constexpr int MaxLevel = 5;

// Only ASCII letters change; the bytes of longer UTF-8 characters pass through, whatever the
// locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

// Gives -1 for a character that is no hex digit, so callers must test before they compute with it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The marker of "#rgb", "#rrggbb" or "0"; empty for anything else.
std::string ColorMarker(std::string_view argument) {
  if (argument == "0") return std::string{Tag, DefaultColorTag};
  if (!argument.starts_with('#') || (argument.size() != 4 && argument.size() != 7)) return {};
  const std::string_view digits = argument.substr(1);
  // Built from single characters, which keeps the zero byte of ColorTag in the string.
  std::string marker{Tag, ColorTag};
  // The short form uses each digit twice: "#f80" gives ff, 88, 00, that is 255, 136, 0. In
  // "#ff8000" the digits at 2 and 3 give 8 * 16 + 0 = 128 for green.
  for (size_t i = 0; i < 3; ++i) {
    const char high = digits[digits.size() == 3 ? i : 2 * i];
    const char low = digits[digits.size() == 3 ? i : 2 * i + 1];
    if (HexDigit(high) < 0 || HexDigit(low) < 0) return {};
    marker += static_cast<char>(HexDigit(high) * 16 + HexDigit(low));
  }
  return marker;
}

}  // namespace

// Reads the language on each call. The result is not checked for valid UTF-8 here; it has to pass
// through Expand or ToValid before it joins the expanded text.
std::string Parser::Localized(const data::UUID& id) const {
  if (!game_->Texts) return {};
  return std::string(game_->Texts->Get(lang::Get(), id));
}

// One pass with a small state machine: `start` marks the backslash of the open escape, `depth`
// counts the brackets open inside its argument. Replacements go straight to `out` and are not
// scanned again.
std::string Parser::Expand(std::string_view text, int level) const {
  // Repairing a bad text leaves at least one U+FFFD, so an empty `clean` means that the text was
  // valid and can be read in place without a copy.
  const std::string clean = detail::IsValid(text) ? std::string() : detail::ToValid(text);
  const std::string_view in = clean.empty() ? text : std::string_view(clean);
  enum class State { Text, AfterBackslash, Name, Argument };
  State state = State::Text;
  std::string out;
  out.reserve(in.size());
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    switch (state) {
      case State::Text:
        if (c == '\\') {
          start = i;
          state = State::AfterBackslash;
        } else {
          out += c;
        }
        break;
      case State::AfterBackslash:
        if (detail::IsLetter(c)) {
          state = State::Name;
        } else {
          // Both bytes are used up, so the second of two backslashes starts no escape: "\\v[12]"
          // stays as written.
          out.append(in.substr(start, i - start + 1));
          state = State::Text;
        }
        break;
      case State::Name:
        if (c == '[') {
          state = State::Argument;
          depth = 0;
        } else if (!detail::IsLetter(c)) {
          // No escape: the backslash and letters stay, and this byte is
          // read again as text.
          out.append(in.substr(start, i - start));
          state = State::Text;
          // In "\ab\v[12]" this byte is the second backslash, which then starts its own escape and
          // gives "\ab-40" if variable 12 is -40. A backslash and a letter lie before it, so `i`
          // cannot wrap below 0.
          --i;
        }
        break;
      case State::Argument:
        // Inner brackets are counted so that "\i[v[5]:name]" ends at its last bracket and not
        // after the 5.
        if (c == '[') {
          ++depth;
        } else if (c == ']' && depth > 0) {
          --depth;
        } else if (c == ']') {
          out += ReplacePart(in.substr(start, i - start + 1), level);
          state = State::Text;
        }
        break;
    }
  }
  // An unclosed bracket keeps all that follows it as written, later escapes included: "\v[3
  // \v[12]" comes out unchanged.
  if (state != State::Text) out.append(in.substr(start));
  return out;
}

// `name` must already be in lower case; both callers see to that. An unknown name and a refused
// value give the same empty answer, which ends as the escape's error text.
std::optional<int64_t> Parser::VariableValue(std::string_view name, int64_t index) const {
  base::Result<int64_t> value;
  if (name == "v") {
    value = values_->VariableValue(index);
  } else if (name == "av") {
    value = interpreters_->ArgNumberVariableValue(interpreterID_, index);
  } else if (name == "lv") {
    value = interpreters_->LocalNumberVariableValue(interpreterID_, index);
  } else {
    return std::nullopt;
  }
  if (!value) return std::nullopt;
  return *value;
}

// `id` is set only on success. With variable 5 holding 3, "v[5]" and "3" both give 3. A piece in
// variable form whose value is refused fails at once and is not tried as a number.
bool Parser::ResolveID(std::string_view piece, int64_t& id) const {
  if (std::optional<detail::Variable> variable = detail::FindVariable(piece)) {
    const std::optional<int64_t> index = detail::ParseInt64(variable->Digits);
    if (!index) return false;
    const std::optional<int64_t> value = VariableValue(Lower(variable->Letters), *index);
    if (!value) return false;
    id = *value;
    return true;
  }
  const std::optional<int64_t> number = detail::ParseInt64(piece);
  if (!number) return false;
  id = *number;
  return true;
}

std::string Parser::ReplacePart(std::string_view part, int level) const {
  // Built first, around the escape exactly as written, so that each failing exit below can return
  // it.
  std::string error = "(error:";
  error.append(part);
  error += ')';
  // Tested before the escape is looked at, so even a colour change fails at this level. Levels 0
  // to 4 expand, which bounds the recursion between Expand and this method.
  if (level >= MaxLevel) return error;
  const std::optional<detail::Command> command = detail::FindCommand(part);
  if (!command) return error;
  const std::string name = Lower(command->Name);
  const std::string_view argument = command->Argument;

  if (name == "v" || name == "av" || name == "lv" || name == "as") {
    const std::optional<int64_t> index = detail::ParseInt64(argument);
    if (!index) return error;
    // Variables have no negative numbers: they read as 0 (or no text).
    if (name == "as") {
      if (*index < 0) return {};
      base::Result<data::UUID> text = interpreters_->ArgLocalizedStringVariableValue(interpreterID_, *index);
      if (!text) return error;
      return Expand(Localized(*text), level + 1);
    }
    if (*index < 0) return "0";
    const std::optional<int64_t> value = VariableValue(name, *index);
    if (!value) return error;
    return std::to_string(*value);
  }
  if (name == "i") {
    const std::optional<std::string_view> piece = detail::FindItem(argument);
    int64_t id = 0;
    if (!piece || !ResolveID(*piece, id)) return error;
    // The id may come from a variable: an item the game does not have is an
    // escape that does not resolve.
    base::Result<data::UUID> item = values_->ItemValueString(id);
    if (!item) return error;
    // An item name's own escapes stay unexpanded, so no Expand call repairs its bytes. Without
    // ToValid a byte 255 in the name would later be taken for the start of a colour marker.
    return detail::ToValid(Localized(*item));
  }
  if (name == "t") {
    const std::optional<detail::TableCell> cell = detail::FindTable(argument);
    int64_t record = 0;
    if (!cell || !ResolveID(cell->Record, record)) return error;
    const std::optional<std::string> text = TableValueString(cell->Table, record, cell->Column);
    if (!text) return error;
    return Expand(*text, level + 1);
  }
  if (name == "c") {
    std::string marker = ColorMarker(argument);
    return marker.empty() ? error : marker;
  }
  return error;
}

std::optional<std::string> Parser::TableValueString(std::string_view table, int64_t record,
                                                    std::string_view column) const {
  // The record may come from a variable: one the table does not have is no
  // text. A cell that does not match its column is the game data's own
  // fault and stops the program.
  const base::Result<data::TableValueType> type = game_->GetTableValueType(table, column);
  const base::Result<easymsgpack::Value> value = game_->GetTableValue(table, record, column);
  if (!type || !value) return std::nullopt;
  // A text cell may be held as a string or as raw bytes. Another kind gives none, which stops the
  // program in the branches below.
  const auto text = [&]() -> std::optional<std::string> {
    if (const auto* s = value->Get<std::string>()) return *s;
    if (const auto* b = value->Get<easymsgpack::Bytes>()) return std::string(b->begin(), b->end());
    return std::nullopt;
  };
  if (*type == "int") {
    const auto [number, ok] = easymsgpack::InterfaceToInt(*value);
    if (!ok) base::Fatalf("TableValueString: v isn't an integer %s:%d:%s", table, record, column);
    return std::to_string(number);
  }
  if (*type == "string") {
    std::optional<std::string> s = text();
    if (!s) base::Fatalf("TableValueString: v isn't a string %s:%d:%s", table, record, column);
    return *s;
  }
  if (*type == "uuid") {
    std::optional<std::string> s = text();
    data::UUID id;
    if (!s || !id.UnmarshalText(*s)) {
      base::Fatalf("TableValueString: invalid UUID %s %s:%d:%s", data::ValueText(*value), table, record, column);
    }
    return Localized(id);
  }
  // A column the table does not have ends here too, with an empty type name. Fatalf must not
  // return, as no value follows it.
  base::Fatalf("TableValueString: invalid valueType \"%s\" %s:%d:%s", *type, table, record, column);
}

Parsed Parser::ParseMessageSyntax(std::string_view text) const {
  const std::string expanded = Expand(text, 0);
  Parsed parsed;
  parsed.Colors.push_back(ColorPosition{0, {}, true});
  parsed.Text.reserve(expanded.size());
  int64_t characters = 0;
  size_t counted = 0;  // bytes of parsed.Text whose characters are in `characters`
  // Counts only the bytes added since the last marker, so no part of the text is counted twice. In
  // "Hello\c[#f00] world\c[0]!" the first call adds 5 and the second 6, giving positions 5 and 11.
  const auto position = [&] {
    characters += detail::CountCharacters(std::string_view(parsed.Text).substr(counted));
    counted = parsed.Text.size();
    return characters;
  };
  for (size_t i = 0; i < expanded.size();) {
    if (expanded[i] != Tag) {
      parsed.Text += expanded[i++];
      continue;
    }
    // Markers are always whole: the expansion made every text valid UTF-8,
    // which holds no byte 255.
    if (i + 4 < expanded.size() && expanded[i + 1] == ColorTag) {
      const auto byte = [&](size_t k) { return static_cast<uint8_t>(expanded[i + k]); };
      // Changes with no text between them are all kept, in order, with the same position.
      parsed.Colors.push_back(ColorPosition{position(), Color{byte(2), byte(3), byte(4), 255}, false});
      // The marker is skipped as a whole because a component may itself be 255: #ff0000 is stored
      // as ff 00 ff 00 00, whose third byte would look like a new marker.
      i += 5;
    } else if (i + 1 < expanded.size() && expanded[i + 1] == DefaultColorTag) {
      parsed.Colors.push_back(ColorPosition{position(), {}, true});
      i += 2;
    } else {
      i += 2;
    }
  }
  return parsed;
}

}  // namespace messagesyntax
