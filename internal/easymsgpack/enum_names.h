// The names by which an enum is written and read (codec.h, "Enums written
// by name"): a header of its own, so that the header that declares an enum
// states its names without the codec's templates.
//
//   enum ValueType { ValueTypeConstant, ValueTypeVariable };
//   constexpr auto MsgpackEnumNames(ValueType) {
//     return easymsgpack::Names<ValueType>({{ValueTypeConstant, "constant"}, {ValueTypeVariable, "variable"}},
//         "data: unexpected value type name: %q", "data: unexpected value type name: %d");
//   }
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace easymsgpack {

template <class E>
struct EnumName {
  E value{};
  std::string_view name;
};

template <class E, size_t N>
struct EnumNames {
  std::array<EnumName<E>, N> entries;
  std::string_view unknown_name;   // error format with one %q: a text from the file that names no value
  std::string_view unknown_value;  // error format with one %d: a value without a name
};

template <class E, size_t N>
constexpr EnumNames<E, N> Names(const EnumName<E> (&entries)[N], std::string_view unknown_name,
                                std::string_view unknown_value) {
  return {std::to_array(entries), unknown_name, unknown_value};
}

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { MsgpackEnumNames(e); };

}  // namespace easymsgpack
