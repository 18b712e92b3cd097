// The compile-time check that a record's field table carries every member of
// the record: a member left out of the table would be neither written nor
// read (unknown keys are skipped), so ReadRecord and WriteRecord refuse such
// a table.
//
// A record is an aggregate; its members are counted as the initializers that
// brace-initialising it takes. A base class that lends fields to the table
// counts as one initializer of the record, and its own members must all be
// fields too.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace easymsgpack::detail {

// Converts to any member type; only ever named in unevaluated checks.
struct AnyMember {
  template <class T>
  operator T() const;
};

// The number of initializers that brace-initialising T takes: its direct
// members and bases.
template <class T, class... Members>
constexpr size_t AggregateArity() {
  if constexpr (requires { T{Members{}..., AnyMember{}}; }) {
    return AggregateArity<T, Members..., AnyMember>();
  } else {
    return sizeof...(Members);
  }
}

// True when no owner before index J is the owner at J.
template <class Owners, size_t J, size_t... K>
constexpr bool FirstOwnerAt(std::index_sequence<K...>) {
  return !(std::is_same_v<std::tuple_element_t<K, Owners>, std::tuple_element_t<J, Owners>> || ...);
}

template <class T, class Owners, size_t... I>
constexpr size_t FieldsOwnedBy(std::index_sequence<I...>) {
  return (size_t{std::is_same_v<std::tuple_element_t<I, Owners>, T>} + ... + 0);
}

// Owners is a tuple of the class that declares each field's member, in table
// order.
template <class R, class Owners, size_t... I>
constexpr bool OwnersCoverMembers(std::index_sequence<I...> all) {
  using std::tuple_element_t;
  // Each class that lends fields: R itself, or a base (one initializer of R).
  constexpr size_t kInitializers =
      FieldsOwnedBy<R, Owners>(all) +
      (size_t{!std::is_same_v<tuple_element_t<I, Owners>, R> &&
              FirstOwnerAt<Owners, I>(std::make_index_sequence<I>())} +
       ... + 0);
  constexpr bool kBasesCovered =
      ((std::is_same_v<tuple_element_t<I, Owners>, R> ||
        AggregateArity<tuple_element_t<I, Owners>>() == FieldsOwnedBy<tuple_element_t<I, Owners>, Owners>(all)) &&
       ...);
  return kBasesCovered && AggregateArity<R>() == kInitializers;
}

// True when the fields of the table (a tuple of FieldSpecs) cover every
// member of R.
template <class R, class Fields>
constexpr bool FieldsCoverMembers() {
  if constexpr (!std::is_aggregate_v<R>) {
    return false;
  } else {
    return []<size_t... I>(std::index_sequence<I...> all) {
      return OwnersCoverMembers<R, std::tuple<typename std::tuple_element_t<I, Fields>::OwnerType...>>(all);
    }(std::make_index_sequence<std::tuple_size_v<Fields>>());
  }
}

}  // namespace easymsgpack::detail
