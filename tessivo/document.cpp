/*
 * Turns the JSON text of an animation document into an AnimationData in two passes. The parser's
 * events first build a Value tree, which keeps what the second pass needs: whether a number was
 * written whole, and repeated keys in their order. A Binder then walks that tree from the root,
 * copying fields into the records and carrying a path such as document.layers[0].timelines[2] for
 * its messages. Parse errors and excess depth end the work before binding. A binding fault is
 * remembered rather than returned, so it has to be asked for after the walk, and the intervals are
 * built only from data bound without one.
 */
#include "tessivo/document.h"
#include "tessivo/tree.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

#include "base/counting_iterator.h"

namespace tessivo {

namespace {

using Json = nlohmann::json;

// Deeper nesting than any document needs is refused, which also bounds the
// recursion of the binding below.
constexpr size_t kMaxDepth = 64;

// A parsed JSON value that keeps the integer and float kinds apart and every
// occurrence of a key in its order, which nlohmann's own tree does not.
struct Value {
  enum class Kind { kNull, kBool, kInteger, kFloat, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  int64_t integer = 0;
  // Filled for whole numbers as well, so a reader that takes either kind needs only this field.
  double number = 0;
  std::string text;
  std::vector<Value> items;
  // An object's members in their order, every occurrence of a key kept.
  std::vector<std::string> keys;
  // Runs parallel to `keys`: values[i] belongs to keys[i], so the two must grow together.
  std::vector<Value> values;
};

// The wording used in fault messages. Whole and fractional numbers share one phrase, so a fraction
// where an integer is wanted needs a message of its own.
const char* KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::kNull: return "null";
    case Value::Kind::kBool: return "a flag";
    case Value::Kind::kInteger:
    case Value::Kind::kFloat: return "a number";
    case Value::Kind::kString: return "a text";
    case Value::Kind::kArray: return "a list";
    case Value::Kind::kObject: return "an object";
  }
  return "a value";
}

// Builds a Value tree from nlohmann's SAX events.
class TreeBuilder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Put(Value{}); }
  bool boolean(bool b) override {
    Value v{Value::Kind::kBool};
    v.boolean = b;
    return Put(std::move(v));
  }
  // The parser sends whole numbers with a minus sign here; those without one go to
  // number_unsigned.
  bool number_integer(number_integer_t n) override {
    Value v{Value::Kind::kInteger};
    v.integer = n;
    v.number = static_cast<double>(n);
    return Put(std::move(v));
  }
  bool number_unsigned(number_unsigned_t n) override {
    // Above the int64 range a whole number is no integer field's value.
    bool fits = n <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // For example 9223372036854775808, one above the int64 maximum, becomes kFloat with integer 0:
    // Integer refuses it, while Number still accepts it as about 9.22e18.
    Value v{fits ? Value::Kind::kInteger : Value::Kind::kFloat};
    v.integer = fits ? static_cast<int64_t>(n) : 0;
    v.number = static_cast<double>(n);
    return Put(std::move(v));
  }
  // The way a number is written decides its kind: 2.0 and 1e3 arrive here although their values
  // are whole, and so do whole numbers too large for 64 bits.
  bool number_float(number_float_t n, const string_t&) override {
    Value v{Value::Kind::kFloat};
    v.number = n;
    return Put(std::move(v));
  }
  bool string(string_t& s) override {
    Value v{Value::Kind::kString};
    v.text = std::move(s);
    return Put(std::move(v));
  }
  // JSON text has no binary values; the base class declares this pure virtual, so it must exist.
  bool binary(binary_t&) override { return Put(Value{Value::Kind::kString}); }
  bool start_object(std::size_t) override { return Open(Value::Kind::kObject); }
  bool key(string_t& k) override {
    // Held until the value's event comes. A container takes its key when it opens, not when it
    // closes, so the keys inside it can reuse the same member.
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Value::Kind::kArray); }
  bool end_array() override { return Close(); }
  // Returning false stops the parse. The parser's position counts the characters read, so the
  // offending one lies one before it.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    error_ = ex.what();
    error_offset_ = position > 0 ? position - 1 : 0;
    return false;
  }

  Value& root() { return root_; }
  const std::string& error() const { return error_; }
  size_t error_offset() const { return error_offset_; }
  bool too_deep() const { return too_deep_; }

 private:
  // Places a finished value in the open container, or as the root.
  Value* Place(Value v) {
    // With no container open this is the document's outermost value. An outer list or object is
    // then filled through the returned pointer to root_, so the builder must stay where it is
    // while parsing.
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Value* parent = open_.back();
    if (parent->kind == Value::Kind::kArray) {
      parent->items.push_back(std::move(v));
      return &parent->items.back();
    }
    parent->keys.push_back(std::move(pending_key_));
    parent->values.push_back(std::move(v));
    return &parent->values.back();
  }
  bool Put(Value v) {
    Place(std::move(v));
    return true;
  }
  bool Open(Value::Kind kind) {
    // 64 containers may be open at once and the 65th is refused. The flag is needed because a
    // callback that returns false ends the parse without a parse_error event, so error_ stays
    // empty.
    if (open_.size() >= kMaxDepth) {
      too_deep_ = true;
      return false;
    }
    // Containers are filled in place: the pointers stay valid because a
    // container only grows while it is the innermost open one.
    open_.push_back(Place(Value{kind}));
    return true;
  }
  bool Close() {
    // The parser reports an end only for a container it has started, so the stack is not empty
    // here.
    open_.pop_back();
    return true;
  }

  Value root_;
  // The containers not yet closed, outermost first. They are pointers into root_'s tree and own
  // nothing.
  std::vector<Value*> open_;
  std::string pending_key_;
  std::string error_;
  size_t error_offset_ = 0;
  bool too_deep_ = false;
};

// Compares byte by byte. The sizes are checked first because std::equal takes its length from `a`
// alone, and the casts matter because std::tolower is undefined for negative char values.
bool EqualFold(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Reads records out of a Value tree; the first fault is kept with the path
// of the key where it was found.
class Binder {
 public:
  const std::string& error() const { return error_; }
  // An empty text means no fault, which works because Fault puts ": " into each message.
  bool failed() const { return !error_.empty(); }

  // The value of a key, matched without regard to case, last occurrence
  // first; null counts as absent.
  static const Value* Field(const Value& object, std::string_view name) {
    for (size_t i = object.keys.size(); i-- > 0;) {
      // The search ends at the last match even if it is null: {"speed": 5, "Speed": null} reads as
      // absent, not as 5.
      if (EqualFold(object.keys[i], name)) return object.values[i].kind == Value::Kind::kNull ? nullptr : &object.values[i];
    }
    return nullptr;
  }

  void Fault(const std::string& path, const std::string& what) {
    // Binding goes on after a fault, and later faults, often caused by the first, must not replace
    // it.
    if (error_.empty()) error_ = path + ": " + what;
  }
  bool Expect(const Value& v, Value::Kind kind, const std::string& path, const char* want) {
    if (v.kind == kind) return true;
    Fault(path, std::string("want ") + want + ", have " + KindName(v.kind));
    return false;
  }

  // An absent or null key leaves *out untouched, so the record keeps its default; the other field
  // readers do the same.
  void Integer(const Value& object, std::string_view name, const std::string& path, int64_t* out) {
    const Value* v = Field(object, name);
    if (v == nullptr) return;
    std::string at = path + "." + std::string(name);
    // Handled before Expect, whose message would read "want an integer, have a number".
    if (v->kind == Value::Kind::kFloat) {
      Fault(at, "want an integer, have a number with a fraction, an exponent or out of range");
      return;
    }
    if (Expect(*v, Value::Kind::kInteger, at, "an integer")) *out = v->integer;
  }
  void Number(const Value& object, std::string_view name, const std::string& path, double* out) {
    const Value* v = Field(object, name);
    if (v == nullptr) return;
    if (v->kind == Value::Kind::kInteger || v->kind == Value::Kind::kFloat) {
      *out = v->number;
      return;
    }
    Fault(path + "." + std::string(name), std::string("want a number, have ") + KindName(v->kind));
  }
  void Flag(const Value& object, std::string_view name, const std::string& path, bool* out) {
    const Value* v = Field(object, name);
    if (v != nullptr && Expect(*v, Value::Kind::kBool, path + "." + std::string(name), "a flag")) *out = v->boolean;
  }
  void Text(const Value& object, std::string_view name, const std::string& path, std::string* out) {
    const Value* v = Field(object, name);
    if (v != nullptr && Expect(*v, Value::Kind::kString, path + "." + std::string(name), "a text")) *out = v->text;
  }

  // Calls `read` (element, its path) for every element of a list that is not
  // null.
  template <class F>
  void List(const Value& object, std::string_view name, const std::string& path, F read) {
    const Value* v = Field(object, name);
    std::string at = path + "." + std::string(name);
    if (v == nullptr || !Expect(*v, Value::Kind::kArray, at, "a list")) return;
    // Stops at the first fault, since nothing read afterwards would be returned.
    for (size_t i = 0; i < v->items.size() && !failed(); ++i) {
      // Skipped elements still count in the index, so the path names the element's place in the
      // document.
      if (v->items[i].kind == Value::Kind::kNull) continue;
      read(v->items[i], at + "[" + std::to_string(i) + "]");
    }
  }
  template <class T, class F>
  void Records(const Value& object, std::string_view name, const std::string& path, std::vector<T>* out, F read) {
    List(object, name, path, [&](const Value& element, const std::string& at) {
      // The kind is checked before the record is added, so a refused element leaves none behind.
      // The pointer given to `read` holds only during that call, because the next emplace_back may
      // move the records. As nulls are skipped, [null, {}] yields one record, whose path ends in
      // [1].
      if (!Expect(element, Value::Kind::kObject, at, "an object")) return;
      read(element, at, &out->emplace_back());
    });
  }

  void Key(const Value& o, const std::string& at, Keyframe* k, std::string_view list) {
    Integer(o, "frameNo", at, &k->FrameNo);
    Number(o, "value", at, &k->Value);
    Text(o, "tween", at, &k->Tween);
    Flag(o, "wait", at, &k->Wait);
    // These keys are read only in the lists they apply to. Elsewhere they are ignored, even with a
    // value of the wrong kind.
    if (list == "positionX" || list == "positionY") {
      Text(o, "positionType", at, &k->PositionType);
      List(o, "positionAnchor", at, [&](const Value& e, const std::string& p) {
        if (e.kind == Value::Kind::kInteger || e.kind == Value::Kind::kFloat) {
          k->PositionAnchor.push_back(e.number);
        } else {
          Fault(p, std::string("want a number, have ") + KindName(e.kind));
        }
      });
    }
    if (list == "rotation") Text(o, "facingOption", at, &k->FacingOption);
  }

  void Source(const Value& o, const std::string& at, SourceKeyframe* k) {
    Integer(o, "frameNo", at, &k->FrameNo);
    Flag(o, "wait", at, &k->Wait);
    Text(o, "type", at, &k->SourceType);
    Text(o, "id", at, &k->Id);
    Integer(o, "srcX", at, &k->SrcX);
    Integer(o, "srcY", at, &k->SrcY);
    Integer(o, "speed", at, &k->Speed);
    // Counts the values stored, not the elements seen: [null, 3, 4] gives the center 3, 4. With
    // one value the second coordinate keeps its default.
    size_t n = 0;
    List(o, "center", at, [&](const Value& e, const std::string& p) {
      if (e.kind == Value::Kind::kFloat) {
        Fault(p, "want an integer, have a number with a fraction, an exponent or out of range");
      } else if (Expect(e, Value::Kind::kInteger, p, "an integer") && n < 2) {
        k->Center[n++] = e.integer;
      }
    });
    Text(o, "blendType", at, &k->BlendType);
    Flag(o, "emitter", at, &k->Emitter);
    Integer(o, "minEmitSpeed", at, &k->MinEmitSpeed);
    Integer(o, "maxEmitSpeed", at, &k->MaxEmitSpeed);
    Integer(o, "minEmitAngle", at, &k->MinEmitAngle);
    Integer(o, "maxEmitAngle", at, &k->MaxEmitAngle);
  }

  void TimelineRecord(const Value& o, const std::string& at, Timeline* t) {
    Text(o, "name", at, &t->Name);
    Flag(o, "hidden", at, &t->Hidden);
    Flag(o, "locked", at, &t->Locked);
    const std::pair<const char*, std::vector<Keyframe>*> lists[] = {
        {"alpha", &t->Alpha},   {"colorR", &t->ColorR},       {"colorG", &t->ColorG},
        {"colorB", &t->ColorB}, {"scaleX", &t->ScaleX},       {"scaleY", &t->ScaleY},
        {"positionX", &t->PositionX}, {"positionY", &t->PositionY}, {"rotation", &t->Rotation},
    };
    // The list's name goes along to Key, which uses it to decide on the extra keys for positions
    // and rotation.
    for (const auto& [name, keys] : lists) {
      std::string_view list = name;
      Records(o, name, at, keys, [&](const Value& e, const std::string& p, Keyframe* k) { Key(e, p, k, list); });
    }
    Records(o, "source", at, &t->Source,
            [&](const Value& e, const std::string& p, SourceKeyframe* k) { Source(e, p, k); });
  }

  // Event arguments are a plain map: their keys match exactly, the last
  // occurrence winning.
  static const Value* Arg(const Value& args, std::string_view name) {
    for (size_t i = args.keys.size(); i-- > 0;) {
      // Unlike Field, this returns a null value as it is, so NeedArg reports it as the wrong kind
      // rather than as missing.
      if (args.keys[i] == name) return &args.values[i];
    }
    return nullptr;
  }
  const Value* NeedArg(const Value* args, std::string_view name, Value::Kind kind, const std::string& at,
                       const std::string& event) {
    std::string where = at + ".args." + std::string(name);
    const Value* v = args != nullptr ? Arg(*args, name) : nullptr;
    // kFloat here stands for any number, so whole ones pass too; other kinds must match exactly.
    bool number = kind == Value::Kind::kFloat;
    // Also reached when the event has no args at all: its first needed argument is then the one
    // reported.
    if (v == nullptr) {
      Fault(where, "the \"" + event + "\" event needs this argument");
      return nullptr;
    }
    bool ok = number ? (v->kind == Value::Kind::kInteger || v->kind == Value::Kind::kFloat) : v->kind == kind;
    if (!ok) {
      Fault(where, std::string("the \"") + event + "\" event wants " + KindName(kind) + " here, have " +
                       KindName(v->kind));
      return nullptr;
    }
    return v;
  }
  // A number argument cut toward zero; beyond the int64 range it saturates.
  static int64_t Cut(const Value& v) {
    if (v.kind == Value::Kind::kInteger) return v.integer;
    // 2.9 becomes 2 and -2.9 becomes -2. The limit is 2^63, which a double holds exactly while the
    // int64 maximum it does not, hence >=: converting 2^63 itself would be undefined.
    double d = std::trunc(v.number);
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
  }
  int64_t NumberArg(const Value* args, std::string_view name, const std::string& at, const std::string& event) {
    const Value* v = NeedArg(args, name, Value::Kind::kFloat, at, event);
    // The 0 only lets the binding go on; a fault is recorded by then, so ReadAnimation returns no
    // data.
    return v != nullptr ? Cut(*v) : 0;
  }
  std::string TextArg(const Value* args, std::string_view name, const std::string& at, const std::string& event) {
    const Value* v = NeedArg(args, name, Value::Kind::kString, at, event);
    return v != nullptr ? v->text : std::string();
  }

  void Event(const Value& o, const std::string& at, AnimationEvent* e) {
    Integer(o, "frameNo", at, &e->FrameNo);
    Text(o, "name", at, &e->Name);
    const Value* args = Field(o, "args");
    if (args != nullptr && !Expect(*args, Value::Kind::kObject, at + ".args", "an object")) return;
    // The name was read just above because it selects the arguments. It is compared exactly, so
    // "Shake" is an event without known arguments: its args must still be an object, but nothing
    // in them is read or required.
    if (e->Name == "shake") {
      ShakeArgs a;
      a.Power = NumberArg(args, "power", at, e->Name);
      a.Speed = NumberArg(args, "speed", at, e->Name);
      a.Duration = NumberArg(args, "duration", at, e->Name);
      e->Args = a;
    } else if (e->Name == "sound") {
      SoundArgs a;
      a.Name = TextArg(args, "name", at, e->Name);
      a.Volume = NumberArg(args, "volume", at, e->Name);
      e->Args = std::move(a);
    } else if (e->Name == "keyvalue") {
      KeyValueArgs a;
      a.Key = TextArg(args, "key", at, e->Name);
      a.Value = NumberArg(args, "value", at, e->Name);
      e->Args = std::move(a);
    }
  }

  void Document(const Value& root, AnimationData* out) {
    // A document that is just null is accepted and leaves the data at its defaults.
    if (root.kind == Value::Kind::kNull) return;
    if (!Expect(root, Value::Kind::kObject, "document", "an object")) return;
    const std::string at = "document";
    Records(root, "layers", at, &out->Layers, [&](const Value& o, const std::string& p, Layer* layer) {
      Integer(o, "priority", p, &layer->Priority);
      Records(o, "timelines", p, &layer->Timelines,
              [&](const Value& e, const std::string& q, Timeline* t) { TimelineRecord(e, q, t); });
    });
    Records(root, "events", at, &out->Events,
            [&](const Value& o, const std::string& p, AnimationEvent* e) { Event(o, p, e); });
    Text(root, "type", at, &out->Type);
    const Value* deps = Field(root, "dependencies");
    if (deps != nullptr && Expect(*deps, Value::Kind::kObject, at + ".dependencies", "an object")) {
      // The keys here are names chosen by the document, so they are walked directly instead of
      // through Field, which would ignore case and see only one occurrence.
      for (size_t i = 0; i < deps->keys.size(); ++i) {
        const std::string& name = deps->keys[i];
        const Value& list = deps->values[i];
        std::vector<std::string> texts;
        std::string p = at + ".dependencies." + name;
        // A null list counts as an empty one, and null elements are left out.
        if (list.kind != Value::Kind::kNull && Expect(list, Value::Kind::kArray, p, "a list")) {
          for (const Value& e : list.items) {
            if (e.kind != Value::Kind::kNull && Expect(e, Value::Kind::kString, p, "a list of texts")) {
              texts.push_back(e.text);
            }
          }
        }
        // A repeated name replaces the earlier list instead of extending it: {"a": ["x"], "a":
        // ["y"]} leaves only "y".
        out->Dependencies[name] = std::move(texts);
      }
    }
  }

 private:
  std::string error_;
};

}  // namespace

base::Result<AnimationData> ReadAnimation(std::string_view json) {
  // Shared by both iterators to track how far the parser has read, since a refusal for depth
  // brings no position of its own.
  const char* last_read = json.data();
  base::CountingIterator first(json.data(), &last_read), last(json.data() + json.size(), &last_read);
  TreeBuilder builder;
  if (!Json::sax_parse(first, last, &builder)) {
    // Asked first, because the parser's error text is empty in this case.
    if (builder.too_deep()) {
      return base::Fail("tessivo: the document nests deeper than %d levels at offset %d", kMaxDepth,
                        static_cast<int64_t>(last_read - json.data()));
    }
    return base::Fail("tessivo: the document is not valid JSON: %s", builder.error());
  }
  AnimationData data;
  Binder binder;
  binder.Document(builder.root(), &data);
  if (binder.failed()) return base::Fail("tessivo: %s", binder.error());
  // Derived from the bound timelines, so it has to come after the binding and its fault check.
  data.intervals = BuildIntervals(data);
  return data;
}

}  // namespace tessivo
