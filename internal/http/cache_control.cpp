/*
 * Scans a Cache-Control value once from left to right, collecting a name and a value for each
 * directive, then matches the name and sets the field it stands for. Commas, equals signs and
 * backslashes change meaning inside quotes, which is why the text is not simply split at commas
 * first. The first malformed directive it meets fails the whole parse.
 */
#include "internal/http/cache_control.h"

#include <string>

namespace http {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

base::Result<int64_t> DeltaSeconds(std::string_view value) {
  if (value.empty()) return base::Fail("http: Cache-Control: max-age without a number");
  int64_t seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return base::Fail("http: Cache-Control: max-age is not a number: %q", std::string(value));
    seconds = seconds * 10 + (c - '0');
    // Clamping after each digit keeps the next product near 2^31 * 10, far inside int64_t, so a
    // number of any length cannot overflow. Once at the limit, a further digit multiplies past it
    // and is clamped again.
    if (seconds >= MaxDeltaSeconds) seconds = MaxDeltaSeconds;
  }
  return seconds;
}

}  // namespace

base::Result<ResponseCacheControl> ParseResponseCacheControl(std::string_view header) {
  ResponseCacheControl out;
  size_t pos = 0;
  // At the end of the header i equals its size and pos becomes size + 1, which ends the loop. An
  // empty header, or one ending in a comma, gets one pass with an empty name, which is skipped.
  while (pos <= header.size()) {
    // One directive: up to the next comma outside a quoted string.
    std::string value;
    size_t i = pos;
    bool quoted = false, sawEquals = false, valueQuoted = false;
    std::string name;
    for (; i < header.size(); i++) {
      const char c = header[i];
      if (quoted) {
        if (c == '\\' && i + 1 < header.size()) {
          // The character after a backslash is taken as it is, so an escaped quote does not close
          // the string.
          value.push_back(header[++i]);
        } else if (c == '"') {
          quoted = false;
        } else {
          value.push_back(c);
        }
        continue;
      }
      if (c == ',') break;
      if (!sawEquals && c == '=') {
        sawEquals = true;
        continue;
      }
      if (sawEquals && c == '"') {
        quoted = valueQuoted = true;
        continue;
      }
      (sawEquals ? value : name).push_back(c);
    }
    if (quoted) return base::Fail("http: Cache-Control: unterminated quoted string: %q", std::string(header));
    const std::string_view directive = Trim(name);
    const std::string_view argument = valueQuoted ? std::string_view(value) : Trim(value);
    if (directive.empty()) {
      // An empty list element, as in "private, , x", is allowed, but "=5" is not.
      if (sawEquals) return base::Fail("http: Cache-Control: a value without a directive: %q", std::string(header));
    } else if (EqualFold(directive, "no-store")) {
      out.NoStore = true;
    } else if (EqualFold(directive, "no-cache")) {
      out.NoCache = true;
    } else if (EqualFold(directive, "max-age")) {
      base::Result<int64_t> seconds = DeltaSeconds(argument);
      if (!seconds) return base::Fail(seconds.error());
      // A later max-age replaces an earlier one.
      out.MaxAge = *seconds;
    }
    pos = i + 1;
  }
  return out;
}

}  // namespace http
