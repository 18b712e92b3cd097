/*
 * Turns mapping text into one entry per GUID and answers name, button and axis queries from those
 * entries. Update splits the text and has ParseLine, ParseElement and Number check it, then moves
 * the result into the one process-wide Database. Queries find the entry, pick the slot of the
 * standard control and read the raw control it names from the caller's GamepadState. Reset and
 * Update hold the lock exclusively, queries share it. Reset must come first, because the platform
 * it sets decides which lines Update keeps.
 */
#include "veskel/internal/gamepaddb/gamepaddb.h"

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "base/fatal.h"

namespace veskel::gamepaddb {

namespace {

enum MappingType : int { mappingTypeButton = 0, mappingTypeAxis = 1, mappingTypeHat = 2 };

struct Mapping {
  MappingType Type = mappingTypeButton;
  int Index = 0;
  // An axis reads as raw * AxisScale + AxisOffset, clamped to -1 ... +1. Buttons and hats leave
  // both at 0.
  int AxisScale = 0;
  int AxisOffset = 0;
  // A mask of Hat bits; the mapping is active when at least one of them is set in the raw hat.
  int HatState = 0;
};

using ButtonTable = std::array<std::optional<Mapping>, StandardButtonMax + 1>;
using AxisTable = std::array<std::optional<Mapping>, StandardAxisMax + 1>;

struct Line {
  std::string guid, name;
  std::optional<ButtonTable> buttons;  // none when the line named no standard button
  std::optional<AxisTable> axes;
};

// Together with std::equal_to<> this lets find take a string_view without building a std::string
// for each query.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Entry {
  std::string name;
  std::optional<ButtonTable> buttons;
  std::optional<AxisTable> axes;
};

struct Database {
  std::shared_mutex mu;  // guards everything below
  // Matches no platform element, so before Reset only lines without a platform, or with an empty
  // one, are stored.
  Platform platform = PlatformUnknown;
  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> entries;
};

Database& TheDatabase() {
  // Never deleted, so queries made during static destruction still find a live object.
  static Database* db = new Database;
  return *db;
}

struct Key {
  std::string_view name;
  bool button;  // else an axis
  int standard;
};

// The keys that are stored; elements with other keys are parsed and then dropped. The triggers
// count as buttons here, even when an axis feeds them.
constexpr Key kKeys[] = {
    {"a", true, StandardButtonRightBottom},
    {"b", true, StandardButtonRightRight},
    {"x", true, StandardButtonRightLeft},
    {"y", true, StandardButtonRightTop},
    {"leftshoulder", true, StandardButtonFrontTopLeft},
    {"rightshoulder", true, StandardButtonFrontTopRight},
    {"lefttrigger", true, StandardButtonFrontBottomLeft},
    {"righttrigger", true, StandardButtonFrontBottomRight},
    {"back", true, StandardButtonCenterLeft},
    {"start", true, StandardButtonCenterRight},
    {"leftstick", true, StandardButtonLeftStick},
    {"rightstick", true, StandardButtonRightStick},
    {"dpup", true, StandardButtonLeftTop},
    {"dpdown", true, StandardButtonLeftBottom},
    {"dpleft", true, StandardButtonLeftLeft},
    {"dpright", true, StandardButtonLeftRight},
    {"guide", true, StandardButtonCenterCenter},
    {"leftx", false, StandardAxisLeftStickHorizontal},
    {"lefty", false, StandardAxisLeftStickVertical},
    {"rightx", false, StandardAxisRightStickHorizontal},
    {"righty", false, StandardAxisRightStickVertical},
};

std::string_view TrimSpace(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal number of the element `element`; only digits are allowed, so no
// raw index is ever negative.
base::Result<int> Number(std::string_view digits, std::string_view element) {
  // Reached for elements such as "a" or "h.1", where nothing is left once the letter is taken off.
  if (digits.empty()) return base::Fail("gamepaddb: invalid number %q in %s", digits, element);
  int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return base::Fail("gamepaddb: invalid number %q in %s", digits, element);
    n = n * 10 + (c - '0');
    // Checked after each digit, so n never exceeds ten times the int maximum plus 9 and the
    // int64_t cannot overflow.
    if (n > std::numeric_limits<int>::max()) return base::Fail("gamepaddb: number %q out of range in %s", digits, element);
  }
  return static_cast<int>(n);
}

// The first letter, after an optional sign for axes, picks the kind of control. Whatever Number is
// then given must be digits to the end, so trailing characters are errors.
base::Result<Mapping> ParseElement(std::string_view element) {
  std::string_view s = element;
  if (s.starts_with("a") || s.starts_with("+a") || s.starts_with("-a")) {
    // 0 stands for a whole axis, '+' or '-' for one half of it.
    char half = s[0] == 'a' ? 0 : s[0];
    s.remove_prefix(half ? 2 : 1);
    bool reversed = s.ends_with("~");
    if (reversed) s.remove_suffix(1);
    auto index = Number(s, element);
    if (!index) return std::unexpected(index.error());
    Mapping m{mappingTypeAxis, *index, 1, 0, 0};
    // Stretches raw 0 ... +1 over the full range: 0 gives -1, 0.5 gives 0 and 1 gives 1. Negative
    // raw values fall below -1 and are clamped when read.
    if (half == '+') m.AxisScale = 2, m.AxisOffset = -1;
    // The mirror case: raw 0 gives -1 and raw -1 gives -2 * -1 - 1 = 1.
    if (half == '-') m.AxisScale = -2, m.AxisOffset = -1;
    // Negating both terms negates the result, so this has to follow the half-axis lines. For
    // "+a4~" the scale is -2 and the offset 1: raw 0 gives 1, raw 1 gives -1.
    if (reversed) m.AxisScale = -m.AxisScale, m.AxisOffset = -m.AxisOffset;
    return m;
  }
  if (s.starts_with("b")) {
    auto index = Number(s.substr(1), element);
    if (!index) return std::unexpected(index.error());
    return Mapping{mappingTypeButton, *index, 0, 0, 0};
  }
  if (s.starts_with("h")) {
    // "h0.4" is hat 0 with mask 4. The mask is a decimal number, so it may combine directions.
    size_t dot = s.find('.');
    if (dot == std::string_view::npos) return base::Fail("gamepaddb: unexpected hat: %s", element);
    auto index = Number(s.substr(1, dot - 1), element);
    if (!index) return std::unexpected(index.error());
    auto bits = Number(s.substr(dot + 1), element);
    if (!bits) return std::unexpected(bits.error());
    return Mapping{mappingTypeHat, *index, 0, 0, *bits};
  }
  return base::Fail("gamepaddb: unepxected mapping: %s", element);
}

std::optional<Platform> PlatformNamed(std::string_view name) {
  if (name == "Windows") return PlatformWindows;
  if (name == "Mac OS X") return PlatformMacOS;
  if (name == "Linux") return PlatformUnix;
  if (name == "Android") return PlatformAndroid;
  if (name == "iOS") return PlatformIOS;
  return std::nullopt;
}

// One line into `line`: false for a blank or comment line or one of another
// platform.
base::Result<bool> ParseLine(std::string_view text, Platform current, Line& line) {
  text = TrimSpace(text);
  if (text.empty() || text[0] == '#') return false;
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    size_t comma = text.find(',', start);
    // For the last field comma is npos, and the oversized count makes substr stop at the end of
    // the text.
    fields.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (fields.size() < 2) return base::Fail("gamepaddb: a mapping line needs a GUID and a name: %s", text);
  // From here on `line` may be left half filled by an error or a false result; the caller must use
  // it only after true.
  line = Line{std::string(fields[0]), std::string(fields[1]), std::nullopt, std::nullopt};
  for (size_t i = 2; i < fields.size(); ++i) {
    std::string_view field = fields[i];
    // The usual trailing comma leaves an empty last field.
    if (field.empty()) continue;
    size_t colon = field.find(':');
    if (colon == std::string_view::npos) return base::Fail("gamepaddb: an element needs a key: %s", field);
    std::string_view key = field.substr(0, colon), value = field.substr(colon + 1);
    if (key == "platform") {
      if (value.empty()) continue;
      auto platform = PlatformNamed(value);
      if (!platform) return base::Fail("gamepaddb: unexpected platform: %s", value);
      // Ends the line at once: elements after a foreign platform go unchecked, while those before
      // it have already been parsed and can still reject the text.
      if (*platform != current) return false;
      continue;
    }
    // Parsed before the key is looked up, so a malformed value is an error even under a key that
    // is not stored.
    auto mapping = ParseElement(value);
    if (!mapping) return std::unexpected(mapping.error());
    auto it = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const Key& k) { return k.name == key; });
    if (it == std::end(kKeys)) continue;
    if (it->button) {
      // Created on the first button only, as HasStandardLayoutMapping takes a present table to
      // mean that something is mapped. If a key occurs twice, the later element wins.
      if (!line.buttons) line.buttons.emplace();
      (*line.buttons)[static_cast<size_t>(it->standard)] = *mapping;
    } else {
      if (!line.axes) line.axes.emplace();
      (*line.axes)[static_cast<size_t>(it->standard)] = *mapping;
    }
  }
  return true;
}

double Clamp(double v) { return std::clamp(v, -1.0, 1.0); }

double AxisOf(const Mapping& m, const GamepadState& state) {
  return Clamp(state.Axis(m.Index) * m.AxisScale + m.AxisOffset);
}

}  // namespace

void Reset(Platform platform) {
  Database& db = TheDatabase();
  std::unique_lock lock(db.mu);
  db.platform = platform;
  db.entries.clear();
}

base::Result<bool> Update(std::string_view mapping_data) {
  Database& db = TheDatabase();
  // Held while parsing too, since db.platform is read for each line and must not change halfway
  // through a text.
  std::unique_lock lock(db.mu);
  // Lines wait here until the whole text has parsed, so the early return below leaves the entries
  // untouched.
  std::vector<Line> lines;
  for (size_t start = 0; start < mapping_data.size();) {
    size_t end = mapping_data.find('\n', start);
    if (end == std::string_view::npos) end = mapping_data.size();
    Line line;
    auto parsed = ParseLine(mapping_data.substr(start, end - start), db.platform, line);
    if (!parsed) return std::unexpected(parsed.error());
    if (*parsed) lines.push_back(std::move(line));
    start = end + 1;
  }
  for (Line& line : lines) {
    // Replaces the whole entry: buttons of an earlier line for the same GUID are not merged in.
    db.entries.insert_or_assign(std::move(line.guid), Entry{std::move(line.name), line.buttons, line.axes});
  }
  return true;
}

void LoadEmbedded() {
  Reset(BuildPlatform());
  // The order matters: the XInput lines come second so that they replace collection lines with the
  // same GUID. No lock is held here, because Reset and Update each take the non-recursive mutex
  // themselves.
  for (std::string_view text : {DatabaseText(), AdditionalGLFWGamepads()}) {
    if (auto loaded = Update(text); !loaded) base::Fatal(loaded.error().Message());
  }
}

std::string Name(std::string_view id) {
  Database& db = TheDatabase();
  std::shared_lock lock(db.mu);
  auto it = db.entries.find(id);
  // Returns a copy made under the lock, so it stays valid after a later Reset or Update.
  return it == db.entries.end() ? "" : it->second.name;
}

bool HasStandardLayoutMapping(std::string_view id) {
  Database& db = TheDatabase();
  std::shared_lock lock(db.mu);
  auto it = db.entries.find(id);
  return it != db.entries.end() && (it->second.buttons || it->second.axes);
}

// The methods of `state` run while the lock is held, here and in IsButtonPressed, so they must not
// call Reset or Update.
double AxisValue(std::string_view id, StandardAxis axis, const GamepadState& state) {
  Database& db = TheDatabase();
  std::shared_lock lock(db.mu);
  auto it = db.entries.find(id);
  // The range check guards the array index, as an enum parameter can carry values outside its
  // enumerators.
  if (it == db.entries.end() || !it->second.axes || axis < 0 || axis > StandardAxisMax) return 0;
  const auto& mapping = (*it->second.axes)[static_cast<size_t>(axis)];
  if (!mapping) return 0;
  switch (mapping->Type) {
    case mappingTypeButton:
      // A digital control can only give the two ends of the range: released is -1, not the 0 of an
      // unmapped axis.
      return state.Button(mapping->Index) ? 1 : -1;
    case mappingTypeAxis:
      return AxisOf(*mapping, state);
    case mappingTypeHat:
      return (state.Hat(mapping->Index) & mapping->HatState) != 0 ? 1 : -1;
  }
  return 0;
}

bool IsButtonPressed(std::string_view id, StandardButton button, const GamepadState& state) {
  // A button fed by an axis is pressed when its value in 0 ... 1 is above
  // this, strictly.
  constexpr double kThreshold = 30.0 / 255.0;
  Database& db = TheDatabase();
  std::shared_lock lock(db.mu);
  auto it = db.entries.find(id);
  if (it == db.entries.end() || !it->second.buttons || button < 0 || button > StandardButtonMax) return false;
  const auto& mapping = (*it->second.buttons)[static_cast<size_t>(button)];
  if (!mapping) return false;
  switch (mapping->Type) {
    case mappingTypeButton:
      return state.Button(mapping->Index);
    case mappingTypeAxis:
      // Moves -1 ... +1 onto 0 ... 1 before comparing. A trigger at rest at -1 gives 0; an axis at
      // 0 gives 0.5 and already counts as pressed.
      return (AxisOf(*mapping, state) + 1) / 2 > kThreshold;
    case mappingTypeHat:
      return (state.Hat(mapping->Index) & mapping->HatState) != 0;
  }
  return false;
}

}  // namespace veskel::gamepaddb
