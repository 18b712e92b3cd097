// The compile-time check that a record's field table carries every member of
// the record: a member left out of the table would be neither written nor
// read (unknown keys are skipped), so ReadRecord and WriteRecord refuse such
// a table.
//
// A record is an aggregate; its members are counted as the initializers that
// brace-initialising it takes. A base class that lends fields to the table
// counts as one initializer of the record, and its own members must all be
// fields too. A computed member (set by the record's after-read hook, no
// key) counts as a field; an ignored key holds no member.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace easymsgpack {
struct NoOwner;
}  // namespace easymsgpack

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

// The same when the first initializer is a First: when First is a base of
// T's first base, braces are elided and the members of the classes between
// count too.
template <class T, class First, class... Members>
constexpr size_t AggregateArityFrom() {
  if constexpr (requires { T{std::declval<First>(), Members{}..., AnyMember{}}; }) {
    return AggregateArityFrom<T, First, Members..., AnyMember>();
  } else {
    return 1 + sizeof...(Members);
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

// True when B is a base of O that no other owner stands between: one
// initializer of O. A class between them that lends no field is found when
// B would start O's initializers: the members it adds count then.
template <class O, class B, class Owners, size_t... K>
constexpr bool DirectOwnerBase(std::index_sequence<K...>) {
  using std::tuple_element_t;
  if constexpr (std::is_same_v<B, O> || !std::is_base_of_v<B, O>) {
    return false;
  } else {
    constexpr bool kOwnerBetween =
        ((!std::is_same_v<tuple_element_t<K, Owners>, B> && !std::is_same_v<tuple_element_t<K, Owners>, O> &&
          std::is_base_of_v<B, tuple_element_t<K, Owners>> && std::is_base_of_v<tuple_element_t<K, Owners>, O>) ||
         ...);
    if constexpr (kOwnerBetween) {
      return false;
    } else if constexpr (requires { O{std::declval<B>()}; }) {
      return AggregateArityFrom<O, B>() == AggregateArity<O>();
    } else {
      return true;
    }
  }
}

// True when O's initializers are the fields it declares and the owners that
// are its direct bases.
template <class O, class Owners, size_t... I>
constexpr bool OwnerCovered(std::index_sequence<I...> all) {
  constexpr size_t kBases = (size_t{DirectOwnerBase<O, std::tuple_element_t<I, Owners>, Owners>(all) &&
                                    FirstOwnerAt<Owners, I>(std::make_index_sequence<I>())} +
                             ... + 0);
  return AggregateArity<O>() == FieldsOwnedBy<O, Owners>(all) + kBases;
}

// Owners is a tuple of the class that declares each field's member, in table
// order (NoOwner for a key that no member holds). R and each class that
// lends fields must be covered: a base that lends fields counts as one
// initializer of the class it is a direct base of, so bases of bases (a
// record that reads through a class derived from it) are counted too.
template <class R, class Owners, size_t... I>
constexpr bool OwnersCoverMembers(std::index_sequence<I...> all) {
  return OwnerCovered<R, Owners>(all) &&
         ((std::is_same_v<std::tuple_element_t<I, Owners>, R> ||
           std::is_same_v<std::tuple_element_t<I, Owners>, NoOwner> ||
           OwnerCovered<std::tuple_element_t<I, Owners>, Owners>(all)) &&
          ...);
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
