#include "internal/load/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

#include "base/counting_iterator.h"
#include "internal/data/project.h"

namespace load {

namespace {

using Json = nlohmann::json;

std::string Excerpt(std::string_view json, size_t offset) {
  size_t begin = offset >= 20 ? offset - 20 : 0;
  size_t end = std::min(json.size(), offset + 40);
  return std::string(json.substr(std::min(begin, json.size()), end > begin ? end - begin : 0));
}

// The events of one value, with its kind, for the destinations below.
enum class Kind { kNull, kBool, kInteger, kFloat, kString, kArray, kObject };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kNull: return "null";
    case Kind::kBool: return "bool";
    case Kind::kInteger:
    case Kind::kFloat: return "number";
    case Kind::kString: return "string";
    case Kind::kArray: return "array";
    case Kind::kObject: return "object";
  }
  return "value";
}

// A SAX handler that hands every scalar and container event to `on_event`
// with the nesting depth at which it occurs; `on_event` returns an error
// text for a value of the wrong type. The first fault stops the parse.
class Handler : public nlohmann::json_sax<Json> {
 public:
  struct Event {
    Kind kind;
    int depth;             // 0 for the top value
    const std::string* key;  // the key of the value in its object, if any
    bool end;              // the end of an array or object
    int64_t integer;
    double number;
    const std::string* text;
    bool boolean;
  };
  using OnEvent = std::function<std::string(const Event&)>;

  explicit Handler(OnEvent on_event) : on_event_(std::move(on_event)) {}

  bool null() override { return Scalar({Kind::kNull}); }
  bool boolean(bool b) override {
    Event e{Kind::kBool};
    e.boolean = b;
    return Scalar(e);
  }
  bool number_integer(number_integer_t n) override {
    Event e{Kind::kInteger};
    e.integer = n;
    e.number = static_cast<double>(n);
    return Scalar(e);
  }
  bool number_unsigned(number_unsigned_t n) override {
    Event e{n <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? Kind::kInteger : Kind::kFloat};
    e.integer = static_cast<int64_t>(std::min<uint64_t>(n, std::numeric_limits<int64_t>::max()));
    e.number = static_cast<double>(n);
    return Scalar(e);
  }
  bool number_float(number_float_t n, const string_t&) override {
    Event e{Kind::kFloat};
    e.number = n;
    return Scalar(e);
  }
  bool string(string_t& s) override {
    Event e{Kind::kString};
    e.text = &s;
    return Scalar(e);
  }
  bool binary(binary_t&) override { return Scalar({Kind::kString}); }
  bool start_object(std::size_t) override { return Open(Kind::kObject); }
  bool key(string_t& k) override {
    keys_.back() = k;
    has_key_.back() = true;
    return true;
  }
  bool end_object() override { return Close(Kind::kObject); }
  bool start_array(std::size_t) override { return Open(Kind::kArray); }
  bool end_array() override { return Close(Kind::kArray); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    syntax_error_ = ex.what();
    syntax_offset_ = position > 0 ? position - 1 : 0;
    return false;
  }

  const std::string& type_error() const { return type_error_; }
  const std::string& syntax_error() const { return syntax_error_; }
  size_t syntax_offset() const { return syntax_offset_; }

 private:
  bool Emit(Event e) {
    e.depth = static_cast<int>(keys_.size());
    e.key = !has_key_.empty() && has_key_.back() ? &keys_.back() : nullptr;
    type_error_ = on_event_(e);
    return type_error_.empty();
  }
  bool Scalar(Event e) { return Emit(e); }
  bool Open(Kind kind) {
    Event e{kind};
    if (!Emit(e)) return false;
    keys_.emplace_back();
    has_key_.push_back(false);
    return true;
  }
  bool Close(Kind kind) {
    keys_.pop_back();
    has_key_.pop_back();
    Event e{kind};
    e.end = true;
    return Emit(e);
  }

  OnEvent on_event_;
  std::vector<std::string> keys_;
  std::vector<bool> has_key_;
  std::string type_error_, syntax_error_;
  size_t syntax_offset_ = 0;
};

base::Result<void> Parse(std::string_view json, const Handler::OnEvent& on_event) {
  const char* last_read = json.data();
  base::CountingIterator first(json.data(), &last_read), last(json.data() + json.size(), &last_read);
  Handler handler(on_event);
  if (Json::sax_parse(first, last, &handler)) return {};
  if (!handler.syntax_error().empty()) {
    return base::Fail("data: JSON syntax error: %s:\n%s", handler.syntax_error(),
                      Excerpt(json, handler.syntax_offset()));
  }
  size_t offset = static_cast<size_t>(last_read - json.data());
  return base::Fail("data: JSON type error: %s:\n%s", handler.type_error(), Excerpt(json, offset));
}

std::string Mismatch(Kind kind, const char* into) {
  return std::string("cannot unmarshal ") + KindName(kind) + " into " + into;
}

bool EqualFold(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

base::Result<void> UnmarshalJSON(std::string_view json, std::vector<std::string>* out) {
  out->clear();
  return Parse(json, [out](const Handler::Event& e) -> std::string {
    if (e.depth == 0) {
      if (e.kind == Kind::kNull || (e.kind == Kind::kArray)) return "";
      return Mismatch(e.kind, "a list of texts");
    }
    if (e.depth == 1 && e.kind == Kind::kString) {
      out->push_back(*e.text);
      return "";
    }
    if (e.depth == 1 && e.end) return "";
    return Mismatch(e.kind, "a text");
  });
}

base::Result<void> UnmarshalJSON(std::string_view json, std::map<std::string, std::string>* out) {
  out->clear();
  return Parse(json, [out](const Handler::Event& e) -> std::string {
    if (e.depth == 0) {
      if (e.kind == Kind::kNull || e.kind == Kind::kObject) return "";
      return Mismatch(e.kind, "a dictionary of texts");
    }
    if (e.depth == 1 && e.kind == Kind::kString) {
      (*out)[*e.key] = *e.text;
      return "";
    }
    if (e.depth == 1 && e.end) return "";
    return Mismatch(e.kind, "a text");
  });
}

base::Result<void> UnmarshalJSON(std::string_view json, data::AssetMetadata* out) {
  *out = data::AssetMetadata{};
  enum class In { kNone, kPassageTypes, kSkip } in = In::kNone;
  int skip_depth = 0;
  return Parse(json, [&](const Handler::Event& e) -> std::string {
    if (e.depth == 0) {
      if (e.kind == Kind::kNull || e.kind == Kind::kObject) return "";
      return Mismatch(e.kind, "tile-set metadata");
    }
    if (in == In::kSkip) {  // the value of a key this record does not use
      if (e.depth == skip_depth && (e.kind == Kind::kArray || e.kind == Kind::kObject) && e.end) in = In::kNone;
      return "";
    }
    if (in == In::kPassageTypes) {
      if (e.depth == 1 && e.end) {
        in = In::kNone;
        return "";
      }
      if (e.depth != 2 || e.kind != Kind::kInteger) {
        if (e.depth == 2 && e.kind == Kind::kFloat && std::trunc(e.number) == e.number && std::abs(e.number) < 2e9) {
          out->PassageTypes.push_back(static_cast<data::PassageType>(static_cast<int64_t>(e.number)));
          return "";
        }
        return Mismatch(e.kind, "passageTypes of type PassageType");
      }
      if (e.integer < std::numeric_limits<int>::min() || e.integer > std::numeric_limits<int>::max()) {
        return "number " + std::to_string(e.integer) + " overflows PassageType";
      }
      out->PassageTypes.push_back(static_cast<data::PassageType>(e.integer));
      return "";
    }
    // A value of the top object.
    if (e.end) return "";
    if (EqualFold(*e.key, "passageTypes")) {
      if (e.kind == Kind::kNull) {
        out->PassageTypes.clear();
        return "";
      }
      if (e.kind != Kind::kArray) return Mismatch(e.kind, "passageTypes");
      out->PassageTypes.clear();
      in = In::kPassageTypes;
      return "";
    }
    if (EqualFold(*e.key, "isAutoTile")) {
      if (e.kind == Kind::kNull) return "";
      if (e.kind != Kind::kBool) return Mismatch(e.kind, "isAutoTile of type bool");
      out->IsAutoTile = e.boolean;
      return "";
    }
    if (e.kind == Kind::kArray || e.kind == Kind::kObject) {
      in = In::kSkip;
      skip_depth = e.depth;
    }
    return "";
  });
}

std::string MarshalJSON(const std::vector<std::string>& list) { return Json(list).dump(); }

std::string MarshalJSON(const std::map<std::string, std::string>& dict) { return Json(dict).dump(); }

}  // namespace load
