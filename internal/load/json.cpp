/*
 * Turns JSON text into a tile-set record without building a document tree. Parse runs the
 * library's SAX parser over the input, and Handler turns its callbacks into Events that carry
 * depth and key. UnmarshalJSON's callback keeps a small state between these events and fills the
 * record as they arrive. An error text returned by the callback stops the parse, and Parse then
 * turns it, or the parser's own syntax error, into a message with an excerpt.
 */
#include "internal/load/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

#include "base/counting_iterator.h"
#include "internal/data/project.h"
#include "internal/load/printable.h"

namespace load {

namespace {

using Json = nlohmann::json;

std::string Excerpt(std::string_view json, size_t offset) {
  size_t begin = offset >= 20 ? offset - 20 : 0;
  size_t end = std::min(json.size(), offset + 40);
  // An offset far past the end would make substr throw, so the start is clamped to the size. In
  // 100 bytes, offset 30 gives bytes 10 to 69.
  return std::string(json.substr(std::min(begin, json.size()), end > begin ? end - begin : 0));
}

// The events of one value, with its kind, for the destinations below.
enum class ValueKind { Null, Bool, Integer, Float, String, Array, Object };

const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Null: return "null";
    case ValueKind::Bool: return "bool";
    case ValueKind::Integer:
    case ValueKind::Float: return "number";
    case ValueKind::String: return "string";
    case ValueKind::Array: return "array";
    case ValueKind::Object: return "object";
  }
  return "value";
}

// A SAX handler that hands every scalar and container event to `on_event`
// with the nesting depth at which it occurs; `on_event` returns an error
// text for a value of the wrong type. The first fault stops the parse.
class Handler : public nlohmann::json_sax<Json> {
 public:
  // Which of the last four members counts depends on Kind. Key and Text point at strings owned
  // elsewhere, so a callback must copy what it wants to keep.
  struct Event {
    ValueKind Kind;
    int Depth;               // 0 for the top value
    const std::string* Key;  // the key of the value in its object, if any
    bool End;                // the end of an array or object
    int64_t Integer;
    double Number;
    const std::string* Text;
    bool Boolean;
  };
  using OnEvent = std::function<std::string(const Event&)>;

  explicit Handler(OnEvent onEvent) : onEvent_(std::move(onEvent)) {}

  // The members left out of the braces are zeroed, so End is false and the pointers are null
  // unless set.
  bool null() override { return Scalar({ValueKind::Null}); }
  bool boolean(bool b) override {
    Event e{ValueKind::Bool};
    e.Boolean = b;
    return Scalar(e);
  }
  bool number_integer(number_integer_t n) override {
    Event e{ValueKind::Integer};
    e.Integer = n;
    e.Number = static_cast<double>(n);
    return Scalar(e);
  }
  bool number_unsigned(number_unsigned_t n) override {
    // The library reports integers without a minus sign here. One above the int64_t maximum, such
    // as 9223372036854775808, becomes a Float with Integer held at that maximum, so it can't wrap
    // to a negative number.
    Event e{n <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? ValueKind::Integer : ValueKind::Float};
    e.Integer = static_cast<int64_t>(std::min<uint64_t>(n, std::numeric_limits<int64_t>::max()));
    e.Number = static_cast<double>(n);
    return Scalar(e);
  }
  bool number_float(number_float_t n, const string_t&) override {
    Event e{ValueKind::Float};
    e.Number = n;
    return Scalar(e);
  }
  bool string(string_t& s) override {
    Event e{ValueKind::String};
    e.Text = &s;
    return Scalar(e);
  }
  bool binary(binary_t&) override { return Scalar({ValueKind::String}); }
  bool start_object(std::size_t) override { return Open(ValueKind::Object); }
  bool key(string_t& k) override {
    // The entry was pushed by Open for this object; each new key overwrites the one before.
    keys_.back() = k;
    hasKey_.back() = true;
    return true;
  }
  bool end_object() override { return Close(ValueKind::Object); }
  bool start_array(std::size_t) override { return Open(ValueKind::Array); }
  bool end_array() override { return Close(ValueKind::Array); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    syntaxError_ = ex.what();
    // The position counts the bytes read, the faulty one included, so byte 10 is reported as 11.
    syntaxOffset_ = position > 0 ? position - 1 : 0;
    return false;
  }

  const std::string& TypeError() const { return typeError_; }
  const std::string& SyntaxError() const { return syntaxError_; }
  size_t SyntaxOffset() const { return syntaxOffset_; }

 private:
  // Depth is the number of containers open around the value. Array elements get a null Key, as
  // only key() sets the flag.
  bool Emit(Event e) {
    e.Depth = static_cast<int>(keys_.size());
    e.Key = !hasKey_.empty() && hasKey_.back() ? &keys_.back() : nullptr;
    typeError_ = onEvent_(e);
    // False makes the parser stop with SyntaxError() still empty, which is how Parse recognises a
    // type error.
    return typeError_.empty();
  }
  bool Scalar(Event e) { return Emit(e); }
  bool Open(ValueKind kind) {
    Event e{kind};
    // The event goes out before the push, so a container has the depth of its siblings, not of its
    // contents.
    if (!Emit(e)) return false;
    keys_.emplace_back();
    hasKey_.push_back(false);
    return true;
  }
  bool Close(ValueKind kind) {
    // Popping first gives the end event the same Depth and Key as the start event, which the end
    // checks in UnmarshalJSON rely on.
    keys_.pop_back();
    hasKey_.pop_back();
    Event e{kind};
    e.End = true;
    return Emit(e);
  }

  OnEvent onEvent_;
  // keys_ and hasKey_ grow and shrink together, one entry for each open container.
  std::vector<std::string> keys_;
  std::vector<bool> hasKey_;
  std::string typeError_, syntaxError_;
  size_t syntaxOffset_ = 0;
};

// The reader's message quotes what it last read, and the excerpt is the
// input itself: both are escaped, as the input may be damaged.
base::Result<void> Parse(std::string_view json, const Handler::OnEvent& onEvent) {
  const char* lastRead = json.data();
  // Both iterators report to lastRead, which lives out here because the parser works on iterators
  // of its own.
  base::CountingIterator first(json.data(), &lastRead), last(json.data() + json.size(), &lastRead);
  Handler handler(onEvent);
  if (Json::sax_parse(first, last, &handler)) return {};
  if (!handler.SyntaxError().empty()) {
    return base::Fail("data: JSON syntax error: %s:\n%s", Printable(handler.SyntaxError()),
                      Printable(Excerpt(json, handler.SyntaxOffset())));
  }
  // Handler events carry no position, so the place of a type error is taken from how far the input
  // has been read.
  size_t offset = static_cast<size_t>(lastRead - json.data());
  return base::Fail("data: JSON type error: %s:\n%s", handler.TypeError(), Printable(Excerpt(json, offset)));
}

std::string Mismatch(ValueKind kind, const char* into) {
  return std::string("cannot unmarshal ") + KindName(kind) + " into " + into;
}

bool EqualFold(std::string_view a, std::string_view b) {
  // The size test must come first, as std::equal takes no end for b. The casts keep bytes above
  // 0x7f from reaching tolower as negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The record is reset first and filled as events arrive, so after a failure it holds what came
// before the fault. The top value is at depth 0, its members at depth 1 and the passage types at
// depth 2.
base::Result<void> UnmarshalJSON(std::string_view json, data::AssetMetadata* out) {
  *out = data::AssetMetadata{};
  enum class In { None, PassageTypes, Skip } in = In::None;
  int skipDepth = 0;
  return Parse(json, [&](const Handler::Event& e) -> std::string {
    if (e.Depth == 0) {
      // The end of the top object also passes here.
      if (e.Kind == ValueKind::Null || e.Kind == ValueKind::Object) return "";
      return Mismatch(e.Kind, "tile-set metadata");
    }
    if (in == In::Skip) {  // the value of a key this record does not use
      // Only the end at the depth where the skip began closes it. In "more": [[]] the inner array
      // ends at depth 2 and is passed over, the outer one ends at depth 1.
      if (e.Depth == skipDepth && (e.Kind == ValueKind::Array || e.Kind == ValueKind::Object) && e.End) in = In::None;
      return "";
    }
    if (in == In::PassageTypes) {
      if (e.Depth == 1 && e.End) {
        in = In::None;
        return "";
      }
      if (e.Depth != 2 || e.Kind != ValueKind::Integer) {
        // A whole number written as a float is accepted: 2.0 is stored as 2, while 1.5 is refused.
        // The 2e9 bound keeps the value inside the range of int.
        const bool whole = std::trunc(e.Number) == e.Number && std::abs(e.Number) < 2e9;
        if (e.Depth == 2 && e.Kind == ValueKind::Float && whole) {
          out->PassageTypes.push_back(static_cast<data::PassageType>(static_cast<int64_t>(e.Number)));
          return "";
        }
        return Mismatch(e.Kind, "passageTypes of type PassageType");
      }
      // Checked before the cast, so 3000000000 is an error and not a changed value.
      if (e.Integer < std::numeric_limits<int>::min() || e.Integer > std::numeric_limits<int>::max()) {
        return "number " + std::to_string(e.Integer) + " overflows PassageType";
      }
      out->PassageTypes.push_back(static_cast<data::PassageType>(e.Integer));
      return "";
    }
    // A value of the top object.
    if (e.End) return "";
    // Key can't be null here: the top value was an object, so each value at depth 1 has a key.
    if (EqualFold(*e.Key, "passageTypes")) {
      if (e.Kind == ValueKind::Null) {
        out->PassageTypes.clear();
        return "";
      }
      if (e.Kind != ValueKind::Array) return Mismatch(e.Kind, "passageTypes");
      // A repeated key replaces the list: [1] followed by [2.0] leaves only 2.
      out->PassageTypes.clear();
      in = In::PassageTypes;
      return "";
    }
    if (EqualFold(*e.Key, "isAutoTile")) {
      // Null keeps the value read so far, which is false if there was none.
      if (e.Kind == ValueKind::Null) return "";
      if (e.Kind != ValueKind::Bool) return Mismatch(e.Kind, "isAutoTile of type bool");
      out->IsAutoTile = e.Boolean;
      return "";
    }
    // A scalar is a single event and is passed over by itself; a container needs the Skip state
    // until its end.
    if (e.Kind == ValueKind::Array || e.Kind == ValueKind::Object) {
      in = In::Skip;
      skipDepth = e.Depth;
    }
    return "";
  });
}

}  // namespace load
