// Text formatting with the message verbs every package uses (Go's fmt):
//   %d integer, %s text, %f float (precision 6), %v a value's default
//   readable form, %t true/false, %q a text in double quotes with escapes
//   (an integer: a quoted character), %T the name of a value's type, %w an
//   error's text (Errorf keeps that error as the wrapped cause), %[n]d
//   argument n (from 1), %% a percent sign; also %x %X %o %O %b %c %U for
//   integers (%x %X also for texts, as hex bytes), %e %E %F %g %G for
//   floats, %p for pointers, flags "-+ 0#", width and precision (both may
//   be "*").
// A verb that does not fit its argument prints as "%!d(string=abc)", a
// missing argument as "%!d(MISSING)", a bad argument index as
// "%!d(BADINDEX)", a lone "%" at the end as "%!(NOVERB)" and unused
// arguments as "%!(EXTRA int=1, string=a)".
//
// Floats print %v (and %g without a precision) in their shortest
// round-trip form, float32 values with float32 digits, with an exponent
// when it is below -4 or at least 6: "1e+06", "123456", "0.0001", "1e-05";
// infinities and NaN as "+Inf", "-Inf", "NaN".
//
// Any type prints with %v and %s when it has a `std::string String() const`
// member; ranges print element by element with the same verb, as
// "[a b c]". %T names built-in types "int", "int64", "uint8", "float64",
// "bool", "string", "error", ranges "[]int", and other types by their C++
// name (a type may say otherwise with `static constexpr std::string_view
// kTypeName`).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace base {

class Error;

// One argument of Sprintf, erased to what the formatter needs. It refers to
// the value it was made from and lives only as long as that value.
class FormatArg {
 public:
  enum class Kind { kNone, kSigned, kUnsigned, kFloat32, kFloat64, kBool, kString, kError, kPointer, kCustom, kRange };

  FormatArg() = default;

  template <class T>
  FormatArg(const T& value) {  // NOLINT: implicit on purpose
    Set(value);
  }

  Kind kind() const { return kind_; }
  int64_t int_value() const { return i_; }
  uint64_t uint_value() const { return u_; }
  double float_value() const { return f_; }
  bool bool_value() const { return b_; }
  std::string_view string_value() const { return s_; }
  const Error* error_value() const { return error_; }
  const void* pointer_value() const { return ptr_; }
  std::string_view type_name() const { return type_name_(); }
  // The %v text of a custom value.
  std::string CustomText() const { return custom_(ptr_); }
  // A range's elements, each formatted by `element_format` ("%v", "%03d"),
  // separated by spaces, in brackets.
  std::string RangeText(std::string_view element_format) const { return range_(ptr_, element_format); }

 private:
  template <class T>
  static std::string_view TypeNameOf();
  static std::string_view DemangledName(const char* mangled);
  // Keeps a composed type name ("[]int") alive for the whole run.
  static std::string_view InternName(std::string name);

  template <class T>
  void Set(const T& value);

  Kind kind_ = Kind::kNone;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double f_ = 0;
  bool b_ = false;
  std::string_view s_;
  const Error* error_ = nullptr;
  const void* ptr_ = nullptr;
  std::string_view (*type_name_)() = [] { return std::string_view("<nil>"); };
  std::string (*custom_)(const void*) = nullptr;
  std::string (*range_)(const void*, std::string_view) = nullptr;
};

std::string SprintfList(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Sprintf(std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  return SprintfList(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// Go-style quoting of a text (used by %q): printable characters as they are,
// \a \b \f \n \r \t \v \\ \" escaped, bytes that are not UTF-8 as \xNN,
// other control and non-printable characters as \xNN, \uNNNN or \UNNNNNNNN.
std::string Quote(std::string_view text);

// ---- implementation details of FormatArg ----

namespace format_detail {
template <class T>
concept HasString = requires(const T& v) {
  { v.String() } -> std::convertible_to<std::string>;
};
template <class T>
concept HasTypeName = requires { T::kTypeName; };
template <class T>
concept TextLike = std::is_convertible_v<const T&, std::string_view>;
// A range by its iterators, so that this header needs no <ranges>.
template <class T>
concept FormattableRange = requires(const T& v) {
  { std::begin(v) } -> std::input_iterator;
  std::end(v);
} && !TextLike<T> && !HasString<T>;
template <class T>
using RangeElement = std::iter_value_t<decltype(std::begin(std::declval<const T&>()))>;

// Sprintf that also reports the error of the first %w verb (for Errorf).
std::string SprintfWrapping(std::string_view format, std::span<const FormatArg> args, const Error** wrapped);
}  // namespace format_detail

template <class T>
std::string_view FormatArg::TypeNameOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (format_detail::HasTypeName<U>) {
    return U::kTypeName;
  } else if constexpr (std::is_same_v<U, bool>) {
    return "bool";
  } else if constexpr (std::is_same_v<U, int>) {
    return "int";
  } else if constexpr (std::is_same_v<U, unsigned>) {
    return "uint";
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    if constexpr (sizeof(U) == 1) return "int8";
    else if constexpr (sizeof(U) == 2) return "int16";
    else if constexpr (sizeof(U) == 4) return "int32";
    else return "int64";
  } else if constexpr (std::is_integral_v<U>) {
    if constexpr (sizeof(U) == 1) return "uint8";
    else if constexpr (sizeof(U) == 2) return "uint16";
    else if constexpr (sizeof(U) == 4) return "uint32";
    else return "uint64";
  } else if constexpr (std::is_same_v<U, float>) {
    return "float32";
  } else if constexpr (std::is_floating_point_v<U>) {
    return "float64";
  } else if constexpr (format_detail::TextLike<U>) {
    return "string";
  } else if constexpr (std::is_same_v<U, Error>) {
    return "error";
  } else if constexpr (format_detail::FormattableRange<U>) {
    static const std::string_view name =
        InternName("[]" + std::string(TypeNameOf<format_detail::RangeElement<U>>()));
    return name;
  } else {
    return DemangledName(typeid(U).name());
  }
}

template <class T>
void FormatArg::Set(const T& value) {
  using U = std::remove_cvref_t<T>;
  ptr_ = &value;
  type_name_ = &TypeNameOf<U>;
  if constexpr (std::is_same_v<U, bool>) {
    kind_ = Kind::kBool;
    b_ = value;
  } else if constexpr (std::is_enum_v<U> && !format_detail::HasString<U>) {
    kind_ = Kind::kSigned;
    i_ = static_cast<int64_t>(value);
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    kind_ = Kind::kSigned;
    i_ = value;
  } else if constexpr (std::is_integral_v<U>) {
    kind_ = Kind::kUnsigned;
    u_ = value;
  } else if constexpr (std::is_same_v<U, float>) {
    kind_ = Kind::kFloat32;
    f_ = value;
  } else if constexpr (std::is_floating_point_v<U>) {
    kind_ = Kind::kFloat64;
    f_ = static_cast<double>(value);
  } else if constexpr (std::is_same_v<U, Error>) {
    kind_ = Kind::kError;
    error_ = &value;
  } else if constexpr (format_detail::TextLike<U>) {
    kind_ = Kind::kString;
    s_ = std::string_view(value);
  } else if constexpr (format_detail::HasString<U>) {
    kind_ = Kind::kCustom;
    custom_ = [](const void* p) { return std::string(static_cast<const U*>(p)->String()); };
  } else if constexpr (std::is_null_pointer_v<U>) {
    type_name_ = [] { return std::string_view("<nil>"); };
  } else if constexpr (std::is_pointer_v<U>) {
    kind_ = Kind::kPointer;
    ptr_ = static_cast<const void*>(value);
  } else if constexpr (format_detail::FormattableRange<U>) {
    kind_ = Kind::kRange;
    range_ = [](const void* p, std::string_view element_format) {
      std::string out = "[";
      bool first = true;
      for (const auto& element : *static_cast<const U*>(p)) {
        if (!first) out += ' ';
        first = false;
        out += Sprintf(element_format, element);
      }
      return out + "]";
    };
  } else {
    static_assert(sizeof(U) == 0, "this type cannot be formatted: give it a String() member");
  }
}

}  // namespace base
