// The formatter follows Go's fmt package verb by verb: the same flag
// handling, padding, error texts and float digits, so that messages read
// the same as those of the system this player mirrors.
#include "base/format.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include "base/error.h"
#include "base/format_internal.h"
#include "base/utf8.h"

namespace base {
namespace {

using format_detail::CanBackquote;
using format_detail::FormatFloat;
using format_detail::IsPrintable;
using format_detail::QuoteRune;
using format_detail::QuoteWith;
using format_detail::RuneCount;

// The character at index 16 is the prefix letter, so choosing a table sets the case of the digits
// and of the 0x together.
constexpr std::string_view kLowerDigits = "0123456789abcdefx";
constexpr std::string_view kUpperDigits = "0123456789ABCDEFX";
// IntFromArg applies this limit exactly. ParseNumber tests it before it takes a further digit, so
// a written number can reach 10,000,009, which still fits an int.
constexpr int kMaxWidth = 1'000'000;

// The flags, width and precision of one verb (Go's fmt.fmtFlags).
struct Flags {
  bool minus = false;
  bool plus = false;
  bool sharp = false;
  bool space = false;
  bool zero = false;
  bool plus_v = false;   // %+v
  bool sharp_v = false;  // %#v
  bool wid_present = false;
  // Kept apart from the value because a precision of 0 differs from none: %.0d of 0 prints no
  // digit, while %d prints 0.
  bool prec_present = false;
  int wid = 0;
  int prec = 0;
};

// Parses a decimal number of `format` at `*i`; a number too large to be a
// width ends the whole format (as Go does).
bool ParseNumber(std::string_view format, std::size_t* i, int* number) {
  *number = 0;
  bool found = false;
  while (*i < format.size() && format[*i] >= '0' && format[*i] <= '9') {
    // The test precedes the multiplication, so the int cannot overflow. In %12345678d the first
    // seven digits already exceed the limit, the eighth stops the parse, and Printf, finding
    // itself at the end, writes %!(NOVERB).
    if (*number > kMaxWidth) {
      *number = 0;
      *i = format.size();
      return false;
    }
    *number = *number * 10 + (format[*i] - '0');
    found = true;
    ++*i;
  }
  // False also when no digit was there; the position is then unchanged and the number is 0.
  return found;
}

// The state of one Sprintf: Go's fmt.pp with its fmt.fmt.
class Printer {
 public:
  explicit Printer(std::span<const FormatArg> args) : args_(args) {}

  void Printf(std::string_view format);
  std::string& text() { return out_; }
  const Error* wrapped() const { return wrapped_; }

 private:
  void PrintArg(const FormatArg& arg, char32_t verb);
  void BadVerb(const FormatArg& arg, char32_t verb);
  void ArgumentIndex(std::string_view format, std::size_t* i, bool* after_index);
  bool IntFromArg(int* value);

  void WritePadding(int n) {
    if (n > 0) out_.append(static_cast<std::size_t>(n), flags_.zero ? '0' : ' ');
  }
  void Pad(std::string_view text);
  // Lifts the zero flag for one Pad call and puts it back, for text that already has its zeros or
  // must not get them.
  void PadWithoutZeros(std::string_view text) {
    const bool zero = flags_.zero;
    flags_.zero = false;
    Pad(text);
    flags_.zero = zero;
  }
  std::string_view Truncate(std::string_view text) const;

  void FmtInteger(uint64_t u, int base, bool is_signed, char32_t verb, std::string_view digits);
  void Fmt0x64(uint64_t u, bool leading_0x);
  void FmtUnicode(uint64_t u);
  void FmtIntegerVerb(uint64_t u, bool is_signed, const FormatArg& arg, char32_t verb);
  void FmtFloat(double v, int bits, char32_t verb, int prec);
  void FmtFloatVerb(double v, int bits, const FormatArg& arg, char32_t verb);
  void FmtString(std::string_view s, const FormatArg& arg, char32_t verb);
  void FmtHexString(std::string_view s, std::string_view digits);
  void FmtQ(std::string_view s);
  void FmtPointer(const FormatArg& arg, char32_t verb);
  std::string ElementFormat(char32_t verb) const;

  // A view of the caller's list, which has to outlive the Printer.
  std::span<const FormatArg> args_;
  // The next argument to take. Verbs and * widths or precisions advance it, and an explicit index
  // moves it.
  std::size_t arg_num_ = 0;
  // Set once a '[' is met in a verb and not reset, because with explicit indexes unused arguments
  // are no longer reported.
  bool reordered_ = false;
  // Reset for each verb; when false, the verb prints (BADINDEX) instead of an argument.
  bool good_arg_num_ = true;
  Flags flags_;
  std::string out_;
  // Not owned: it points at the error behind the first valid %w argument, so it must be used while
  // that argument lives.
  const Error* wrapped_ = nullptr;
};

// Pads to the width as measured by RuneCount, not by byte size, so multi-byte characters do not
// throw columns out of line. Text longer than the width gives a negative count, which WritePadding
// ignores, and is written whole.
void Printer::Pad(std::string_view text) {
  if (!flags_.wid_present || flags_.wid == 0) {
    out_ += text;
    return;
  }
  const int width = flags_.wid - RuneCount(text);
  if (!flags_.minus) {
    WritePadding(width);
    out_ += text;
  } else {
    out_ += text;
    WritePadding(width);
  }
}

// Steps through the text with DecodeRune, so the precision counts characters and the cut does not
// split one. The result is a view into the argument.
std::string_view Printer::Truncate(std::string_view text) const {
  if (!flags_.prec_present) return text;
  std::size_t i = 0;
  for (int n = flags_.prec; n > 0 && i < text.size(); --n) {
    std::size_t width = 0;
    DecodeRune(text.substr(i), &width);
    i += width;
  }
  return text.substr(0, i);
}

void Printer::FmtInteger(uint64_t u, int base, bool is_signed, char32_t verb, std::string_view digits) {
  const bool negative = is_signed && static_cast<int64_t>(u) < 0;
  // Negates in unsigned arithmetic, so that INT64_MIN, which has no positive int64_t counterpart,
  // still gives its magnitude of 2^63.
  if (negative) u = ~u + 1;
  // Two ways to ask for leading zeros: %.3d and %03d; with both, the
  // zero flag is ignored and the padding is spaces.
  int prec = 0;
  if (flags_.prec_present) {
    prec = flags_.prec;
    if (prec == 0 && u == 0) {  // %.0d of 0 prints nothing but padding
      const bool zero = flags_.zero;
      flags_.zero = false;
      // Spaces even under the zero flag, since zeros would look like a value. The width is 0 when
      // none was given, which writes nothing.
      WritePadding(flags_.wid);
      flags_.zero = zero;
      return;
    }
  } else if (flags_.zero && flags_.wid_present) {
    // Zero padding is turned into a digit count. For %05d of -42 the count is 5, less 1 for the
    // sign, so the digits become 0042 and the text -0042.
    prec = flags_.wid;
    if (negative || flags_.plus || flags_.space) --prec;  // room for the sign
  }
  // Collected from the last character to the first, so prefix and sign are also appended back to
  // front. %#x of 255 gathers f, f, x, 0 and is reversed to 0xff.
  std::string reversed;
  do {
    reversed += digits[u % static_cast<unsigned>(base)];
    u /= static_cast<unsigned>(base);
  } while (u != 0);
  while (static_cast<int>(reversed.size()) < prec) reversed += '0';
  if (flags_.sharp) {
    if (base == 2) {
      reversed += "b0";
    } else if (base == 8) {
      // The octal prefix is a single 0, left out when the number already starts with one: 8 gives
      // 010, but 0 stays 0.
      if (reversed.back() != '0') reversed += '0';
    } else if (base == 16) {
      reversed += digits[16];
      reversed += '0';
    }
  }
  if (verb == 'O') reversed += "o0";
  if (negative) {
    reversed += '-';
  } else if (flags_.plus) {
    reversed += '+';
  } else if (flags_.space) {
    reversed += ' ';
  }
  std::reverse(reversed.begin(), reversed.end());
  PadWithoutZeros(reversed);  // zero padding was done as precision above
}

// Borrows the sharp flag to switch the 0x prefix for one FmtInteger call, whatever the verb's own
// flag says, and then restores it.
void Printer::Fmt0x64(uint64_t u, bool leading_0x) {
  const bool sharp = flags_.sharp;
  flags_.sharp = leading_0x;
  FmtInteger(u, 16, false, 'v', kLowerDigits);
  flags_.sharp = sharp;
}

void Printer::FmtUnicode(uint64_t u) {
  std::string hex;
  // Testing for an empty string lets zero produce one digit. The lowest four bits come first, so
  // each new digit goes in at the front.
  for (uint64_t rest = u; hex.empty() || rest != 0; rest >>= 4) hex.insert(hex.begin(), kUpperDigits[rest & 0xF]);
  const int prec = flags_.prec_present ? std::max(flags_.prec, 4) : 4;
  // Fills up to at least four digits: 0x41 gives the two digits 41, two zeros are added, and the
  // text is U+0041. A precision below 4 has no effect.
  std::string text = "U+" + std::string(static_cast<std::size_t>(std::max(prec - static_cast<int>(hex.size()), 0)), '0') + hex;
  if (flags_.sharp && u <= MaxRune && IsPrintable(static_cast<char32_t>(u))) {  // %#U: "U+0041 'A'"
    text += " '";
    AppendRune(text, static_cast<char32_t>(u));
    text += '\'';
  }
  PadWithoutZeros(text);
}

void Printer::FmtIntegerVerb(uint64_t u, bool is_signed, const FormatArg& arg, char32_t verb) {
  switch (verb) {
    case 'v':
      // %#v shows unsigned values in hexadecimal and signed ones in decimal: an unsigned 255
      // prints 0xff, a signed one 255.
      if (flags_.sharp_v && !is_signed) {
        Fmt0x64(u, true);
      } else {
        FmtInteger(u, 10, is_signed, verb, kLowerDigits);
      }
      return;
    case 'd': FmtInteger(u, 10, is_signed, verb, kLowerDigits); return;
    case 'b': FmtInteger(u, 2, is_signed, verb, kLowerDigits); return;
    case 'o':
    case 'O': FmtInteger(u, 8, is_signed, verb, kLowerDigits); return;
    case 'x': FmtInteger(u, 16, is_signed, verb, kLowerDigits); return;
    case 'X': FmtInteger(u, 16, is_signed, verb, kUpperDigits); return;
    case 'U': FmtUnicode(u); return;
    case 'c':
    case 'q': {
      // A negative argument arrives here as a huge unsigned value, so it too lies above MaxRune
      // and becomes RuneError.
      const char32_t r = u > MaxRune ? RuneError : static_cast<char32_t>(u);
      std::string text;
      if (verb == 'c') {
        AppendRune(text, r);
      } else {
        text = QuoteRune(r, flags_.plus);
      }
      Pad(text);
      return;
    }
    default: BadVerb(arg, verb); return;
  }
}

// Formats with the given default precision unless the verb has its own; -1 asks FormatFloat for
// the shortest digits that read back the same.
void Printer::FmtFloat(double v, int bits, char32_t verb, int prec) {
  if (flags_.prec_present) prec = flags_.prec;
  std::string num = FormatFloat(v, static_cast<char>(verb), prec, bits);
  // From here on num[0] is a sign and num[1] the first character of the value. A plus that was not
  // asked for is dropped at the end.
  if (num[0] != '-' && num[0] != '+') num.insert(num.begin(), '+');
  if (flags_.space && num[0] == '+' && !flags_.plus) num[0] = ' ';
  // Infinities and NaN are not numbers to pad with zeros.
  if (num[1] == 'I' || num[1] == 'N') {
    // NaN loses the added sign unless plus or space was given; an infinity keeps its own.
    if (num[1] == 'N' && !flags_.space && !flags_.plus) num.erase(0, 1);
    PadWithoutZeros(num);
    return;
  }
  // The sharp flag keeps the decimal point and, for %g, trailing zeros.
  if (flags_.sharp) {
    int digits = 0;
    // Counts the significant digits still owed. For %#g of 1.5 it starts at 6, the digits 1 and 5
    // take it to 4, and four zeros make 1.50000. For the e and f forms it starts at 0, so just a
    // missing point is added.
    if (verb == 'g' || verb == 'G') digits = prec == -1 ? 6 : prec;
    std::string tail;
    bool has_point = false;
    bool saw_nonzero = false;
    for (std::size_t i = 1; i < num.size(); ++i) {
      const char c = num[i];
      if (c == '.') {
        has_point = true;
      } else if (c == 'e' || c == 'E') {
        // The exponent is set aside so that the point and zeros land before it: 1e+21 becomes
        // 1.00000e+21.
        tail = num.substr(i);
        num.resize(i);
        break;
      } else {
        // Leading zeros are not significant, so counting starts at the first nonzero digit.
        if (c != '0') saw_nonzero = true;
        if (saw_nonzero) --digits;
      }
    }
    if (!has_point) {
      if (num.size() == 2 && num[1] == '0') --digits;  // a leading 0 counts once
      num += '.';
    }
    if (digits > 0) num.append(static_cast<std::size_t>(digits), '0');
    num += tail;
  }
  if (flags_.plus || num[0] != '+') {
    // Zero padding goes between the sign and the digits.
    if (flags_.zero && flags_.wid_present && flags_.wid > static_cast<int>(num.size())) {
      // Writes the sign first, then the zeros. %08.2f of -3.14159 has the text -3.14, five
      // characters, so three zeros give -0003.14.
      out_ += num[0];
      WritePadding(flags_.wid - static_cast<int>(num.size()));
      out_.append(num, 1);
      return;
    }
    Pad(num);
    return;
  }
  Pad(std::string_view(num).substr(1));
}

void Printer::FmtFloatVerb(double v, int bits, const FormatArg& arg, char32_t verb) {
  switch (verb) {
    case 'v': FmtFloat(v, bits, 'g', -1); return;
    case 'g':
    case 'G': FmtFloat(v, bits, verb, -1); return;
    case 'e':
    case 'E':
    case 'f': FmtFloat(v, bits, verb, 6); return;
    // FormatFloat does not know F and would fall through to the exponent form, so it is passed as
    // f.
    case 'F': FmtFloat(v, bits, 'f', 6); return;
    default: BadVerb(arg, verb); return;
  }
}

void Printer::FmtHexString(std::string_view s, std::string_view digits) {
  int length = static_cast<int>(s.size());
  // The precision limits the input bytes, not the hexadecimal digits written.
  if (flags_.prec_present && flags_.prec < length) length = flags_.prec;
  int width = 2 * length;
  // An empty input gets no 0x even with the sharp flag, just its padding.
  if (width == 0) {
    if (flags_.wid_present) WritePadding(flags_.wid);
    return;
  }
  if (flags_.space) {
    // With both flags each byte takes four characters, plus the gaps between bytes: two bytes need
    // 2 * 2 * 2 + 1 = 9, as in 0x61 0x62.
    if (flags_.sharp) width *= 2;  // every byte gets its own 0x
    width += length - 1;
  } else if (flags_.sharp) {
    width += 2;
  }
  if (flags_.wid_present && flags_.wid > width && !flags_.minus) WritePadding(flags_.wid - width);
  if (flags_.sharp) {
    out_ += '0';
    out_ += digits[16];
  }
  for (int i = 0; i < length; ++i) {
    if (flags_.space && i > 0) {
      out_ += ' ';
      if (flags_.sharp) {
        out_ += '0';
        out_ += digits[16];
      }
    }
    // The cast keeps bytes of 0x80 and above from becoming negative table indexes where char is
    // signed.
    const auto c = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
    out_ += digits[c >> 4];
    out_ += digits[c & 0xF];
  }
  if (flags_.wid_present && flags_.wid > width && flags_.minus) WritePadding(flags_.wid - width);
}

void Printer::FmtQ(std::string_view s) {
  // Cutting comes before quoting, so the precision counts the text itself and not its quotes or
  // escapes.
  s = Truncate(s);
  if (flags_.sharp && CanBackquote(s)) {
    Pad("`" + std::string(s) + "`");
    return;
  }
  Pad(QuoteWith(s, '"', flags_.plus));
}

void Printer::FmtString(std::string_view s, const FormatArg& arg, char32_t verb) {
  switch (verb) {
    case 'v':
      if (flags_.sharp_v) {
        // Printf has already moved the sharp flag into sharp_v, so %#v gives double quotes;
        // backquotes belong to %#q.
        FmtQ(s);
      } else {
        Pad(Truncate(s));
      }
      return;
    case 's': Pad(Truncate(s)); return;
    case 'x': FmtHexString(s, kLowerDigits); return;
    case 'X': FmtHexString(s, kUpperDigits); return;
    case 'q': FmtQ(s); return;
    default: BadVerb(arg, verb); return;
  }
}

void Printer::FmtPointer(const FormatArg& arg, char32_t verb) {
  const auto u = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(arg.pointer_value()));
  switch (verb) {
    case 'v':
      // Null is <nil> under %v alone; %p of null prints 0x0.
      if (u == 0) {
        Pad("<nil>");
      } else {
        Fmt0x64(u, !flags_.sharp);
      }
      return;
    // Sharp works in reverse for pointers: %p has the 0x and %#p leaves it out.
    case 'p': Fmt0x64(u, !flags_.sharp); return;
    case 'b':
    case 'o':
    case 'd':
    case 'x':
    case 'X': FmtIntegerVerb(u, false, arg, verb); return;
    default: BadVerb(arg, verb); return;
  }
}

// The verb with the current flags, for the elements of a range.
std::string Printer::ElementFormat(char32_t verb) const {
  // Rebuilds the verb as text. A width or precision taken from a * is written out as its number,
  // and plus_v and sharp_v go back to + and #, which Printf separates again when it parses a v.
  std::string format = "%";
  if (flags_.minus) format += '-';
  if (flags_.plus || flags_.plus_v) format += '+';
  if (flags_.sharp || flags_.sharp_v) format += '#';
  if (flags_.space) format += ' ';
  if (flags_.zero) format += '0';
  if (flags_.wid_present) format += std::to_string(flags_.wid);
  if (flags_.prec_present) format += '.' + std::to_string(flags_.prec);
  AppendRune(format, verb);
  return format;
}

void Printer::PrintArg(const FormatArg& arg, char32_t verb) {
  using Kind = FormatArg::Kind;
  if (arg.kind() == Kind::kNone) {
    if (verb == 'T' || verb == 'v') {
      Pad("<nil>");
    } else {
      BadVerb(arg, verb);
    }
    return;
  }
  if (verb == 'T') {
    Pad(Truncate(arg.type_name()));
    return;
  }
  if (verb == 'p' && arg.kind() != Kind::kPointer) {
    BadVerb(arg, verb);
    return;
  }
  switch (arg.kind()) {
    case Kind::kBool:
      if (verb == 't' || verb == 'v') {
        Pad(arg.bool_value() ? "true" : "false");
      } else {
        BadVerb(arg, verb);
      }
      return;
    case Kind::kSigned: FmtIntegerVerb(static_cast<uint64_t>(arg.int_value()), true, arg, verb); return;
    case Kind::kUnsigned: FmtIntegerVerb(arg.uint_value(), false, arg, verb); return;
    case Kind::kFloat32: FmtFloatVerb(arg.float_value(), 32, arg, verb); return;
    case Kind::kFloat64: FmtFloatVerb(arg.float_value(), 64, arg, verb); return;
    case Kind::kString: FmtString(arg.string_value(), arg, verb); return;
    case Kind::kError:
    case Kind::kCustom:
      if (verb == 'v' || verb == 's' || verb == 'x' || verb == 'X' || verb == 'q') {
        // Errors and custom values are turned into text first, so precision, %q and %x act on them
        // as on strings.
        const std::string text = arg.kind() == Kind::kError ? arg.error_value()->Message() : arg.CustomText();
        FmtString(text, arg, verb);
      } else {
        BadVerb(arg, verb);
      }
      return;
    case Kind::kPointer: FmtPointer(arg, verb); return;
    // There is no Pad here: width and precision travel in the element format instead of applying
    // to the whole range.
    case Kind::kRange: out_ += arg.RangeText(ElementFormat(verb)); return;
    case Kind::kNone: return;
  }
}

// Writes a verb that does not suit its argument as %!verb(type=value). The value is printed with
// v, which PrintArg accepts for the kinds that reach it here, so the two methods do not call each
// other endlessly. The verb's flags and width still apply to the value.
void Printer::BadVerb(const FormatArg& arg, char32_t verb) {
  out_ += "%!";
  AppendRune(out_, verb);
  out_ += '(';
  if (arg.kind() == FormatArg::Kind::kNone) {
    out_ += "<nil>";
  } else {
    out_ += arg.type_name();
    out_ += '=';
    PrintArg(arg, 'v');
  }
  out_ += ')';
}

// An explicit argument index "[n]" at `*i` selects argument n (from 1).
void Printer::ArgumentIndex(std::string_view format, std::size_t* i, bool* after_index) {
  *after_index = false;
  if (*i >= format.size() || format[*i] != '[') return;
  reordered_ = true;
  const std::size_t close = format.find(']', *i + 1);
  if (format.size() - *i < 3 || close == std::string_view::npos) {
    ++*i;  // a lone '[' is taken for the verb's place
    good_arg_num_ = false;
    return;
  }
  std::size_t j = *i + 1;
  int index = 0;
  // The number must fill the brackets: in [2x] parsing stops before the closing bracket, so the
  // index is refused.
  const bool ok = ParseNumber(format.substr(0, close), &j, &index) && j == close;
  *i = close + 1;
  if (ok && index >= 1 && static_cast<std::size_t>(index) <= args_.size()) {
    // Later verbs continue from here: after %[3]d a plain %d takes the fourth argument.
    arg_num_ = static_cast<std::size_t>(index - 1);
    *after_index = true;
    return;
  }
  // The position is already past the bracket, so the verb can still be read and reported as
  // (BADINDEX).
  good_arg_num_ = false;
  *after_index = ok;
}

bool Printer::IntFromArg(int* value) {
  *value = 0;
  if (arg_num_ >= args_.size()) return false;
  // Taken even if it proves unusable. With a string as the width of %*d, (BADWIDTH) is written and
  // the verb formats the argument after it.
  const FormatArg& arg = args_[arg_num_++];
  int64_t number = 0;
  if (arg.kind() == FormatArg::Kind::kSigned) {
    number = arg.int_value();
  } else if (arg.kind() == FormatArg::Kind::kUnsigned && arg.uint_value() <= uint64_t{INT64_MAX}) {
    number = static_cast<int64_t>(arg.uint_value());
  } else {
    return false;
  }
  if (number > kMaxWidth || number < -kMaxWidth) return false;
  *value = static_cast<int>(number);
  return true;
}

// Copies plain text up to the next % and then reads one verb in a fixed order: flags, index,
// width, precision, index, verb. Mistakes in the format are written into the output where they
// occur, so formatting has no failure result.
void Printer::Printf(std::string_view format) {
  const std::size_t end = format.size();
  bool after_index = false;
  for (std::size_t i = 0; i < end;) {
    good_arg_num_ = true;
    const std::size_t next = format.find('%', i);
    if (next == std::string_view::npos) {
      out_ += format.substr(i);
      break;
    }
    out_ += format.substr(i, next - i);
    i = next + 1;

    flags_ = Flags{};
    for (; i < end; ++i) {
      const char c = format[i];
      if (c == '#') {
        flags_.sharp = true;
      } else if (c == '0') {
        flags_.zero = !flags_.minus;  // zero padding only on the left
      } else if (c == '+') {
        flags_.plus = true;
      } else if (c == '-') {
        flags_.minus = true;
        // Cleared here as well, so that %0-5d and %-05d mean the same.
        flags_.zero = false;
      } else if (c == ' ') {
        flags_.space = true;
      } else {
        break;
      }
    }

    ArgumentIndex(format, &i, &after_index);

    if (i < end && format[i] == '*') {
      ++i;
      flags_.wid_present = IntFromArg(&flags_.wid);
      if (!flags_.wid_present) out_ += "%!(BADWIDTH)";
      if (flags_.wid < 0) {  // a negative width pads on the right
        flags_.wid = -flags_.wid;
        flags_.minus = true;
        flags_.zero = false;
      }
      // The star has used up its index, so the verb may have its own: %[2]*[1]d with 12 and 6
      // prints 12 in a width of 6.
      after_index = false;
    } else {
      flags_.wid_present = ParseNumber(format, &i, &flags_.wid);
      if (after_index && flags_.wid_present) good_arg_num_ = false;  // "%[3]2d"
    }

    if (i < end && format[i] == '.') {
      ++i;
      if (after_index) good_arg_num_ = false;  // "%[3].2d"
      ArgumentIndex(format, &i, &after_index);
      if (i < end && format[i] == '*') {
        ++i;
        flags_.prec_present = IntFromArg(&flags_.prec);
        // Unlike a negative width, a negative precision is dropped and reported as (BADPREC).
        if (flags_.prec < 0) {
          flags_.prec = 0;
          flags_.prec_present = false;
        }
        if (!flags_.prec_present) out_ += "%!(BADPREC)";
        after_index = false;
      } else {
        ParseNumber(format, &i, &flags_.prec);
        flags_.prec_present = true;  // "%.f" means precision 0
      }
    }

    // Skipped when an index already stands right before the verb, as in %[2]d; otherwise one may
    // follow the width, as in %6[2]d.
    if (!after_index) ArgumentIndex(format, &i, &after_index);

    if (i >= end) {
      out_ += "%!(NOVERB)";
      break;
    }
    std::size_t width = 0;
    const char32_t verb = DecodeRune(format.substr(i), &width);
    i += width;

    if (verb == '%') {  // absorbs no argument and ignores width and precision
      out_ += '%';
    } else if (!good_arg_num_) {
      out_ += "%!";
      AppendRune(out_, verb);
      out_ += "(BADINDEX)";
    } else if (arg_num_ >= args_.size()) {
      out_ += "%!";
      AppendRune(out_, verb);
      out_ += "(MISSING)";
    } else {
      const FormatArg& arg = args_[arg_num_++];
      if (verb == 'v' || verb == 'w') {
        // %#v and %+v are their own forms, not flags of %v.
        flags_.sharp_v = flags_.sharp;
        flags_.sharp = false;
        flags_.plus_v = flags_.plus;
        // Cleared so that %+v of 5 prints 5, where %+d prints +5.
        flags_.plus = false;
      }
      if (verb != 'w') {
        PrintArg(arg, verb);
      } else if (arg.kind() != FormatArg::Kind::kError) {
        BadVerb(arg, verb);
      } else {
        // Later %w arguments are still printed as text but are not recorded.
        if (wrapped_ == nullptr) wrapped_ = arg.error_value();
        PrintArg(arg, 'v');
      }
    }
  }

  if (!reordered_ && arg_num_ < args_.size()) {
    // Keeps the last verb's width and flags out of the list of extras. Formatting 1 and 2 with %d
    // gives 1%!(EXTRA int=2).
    flags_ = Flags{};
    out_ += "%!(EXTRA ";
    for (std::size_t k = arg_num_; k < args_.size(); ++k) {
      if (k > arg_num_) out_ += ", ";
      if (args_[k].kind() == FormatArg::Kind::kNone) {
        out_ += "<nil>";
      } else {
        out_ += args_[k].type_name();
        out_ += '=';
        PrintArg(args_[k], 'v');
      }
    }
    out_ += ')';
  }
}

}  // namespace

std::string SprintfList(std::string_view format, std::span<const FormatArg> args) {
  Printer printer(args);
  printer.Printf(format);
  // text() returns a reference, so without the move the string would be copied.
  return std::move(printer.text());
}

std::string Quote(std::string_view text) { return QuoteWith(text, '"', false); }

namespace format_detail {
// Sets wrapped to null when no %w met an error; otherwise it points at an error reached through
// args, which ErrorfList copies before they go away.
std::string SprintfWrapping(std::string_view format, std::span<const FormatArg> args, const Error** wrapped) {
  Printer printer(args);
  printer.Printf(format);
  *wrapped = printer.wrapped();
  return std::move(printer.text());
}
}  // namespace format_detail

std::string_view FormatArg::InternName(std::string name) {
  static std::mutex mutex;
  // A set's strings stay where they are when others are inserted, and nothing is erased here, so a
  // returned view stays valid after the lock is released, until the set is destroyed at exit.
  static std::set<std::string, std::less<>> names;
  std::lock_guard lock(mutex);
  // For a name already stored, insert returns the existing entry, so equal names share one string.
  return *names.insert(std::move(name)).first;
}

std::string_view FormatArg::DemangledName(const char* mangled) {
#if defined(__GNUG__)
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it is released with std::free; InternName
  // makes its own copy first.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  if (status == 0 && demangled) return InternName(demangled.get());
#endif
  // Also reached when demangling fails, so the type is then shown by its raw name.
  return InternName(mangled);
}

}  // namespace base
