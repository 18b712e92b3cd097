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

// The classes that declare the fields' members, each once, in table order
// (keys that no member holds left out).
template <class Unique, class... Owners>
struct DistinctOwners {
  using type = Unique;
};
template <class... Unique, class Owner, class... Owners>
struct DistinctOwners<std::tuple<Unique...>, Owner, Owners...> {
  using type = typename std::conditional_t<(std::is_same_v<Owner, Unique> || ...) || std::is_same_v<Owner, NoOwner>,
                                           DistinctOwners<std::tuple<Unique...>, Owners...>,
                                           DistinctOwners<std::tuple<Unique..., Owner>, Owners...>>::type;
};

template <class T, class... Owners>
inline constexpr size_t kFieldsOwnedBy = (size_t{std::is_same_v<Owners, T>} + ... + 0);

// True when B is a base of O that no other owner stands between: one
// initializer of O. A class between them that lends no field is found when
// B would start O's initializers: the members it adds count then.
template <class O, class B, class... Distinct>
constexpr bool DirectOwnerBase() {
  if constexpr (std::is_same_v<B, O> || !std::is_base_of_v<B, O>) {
    return false;
  } else {
    constexpr bool kOwnerBetween = ((!std::is_same_v<Distinct, B> && !std::is_same_v<Distinct, O> &&
                                     std::is_base_of_v<B, Distinct> && std::is_base_of_v<Distinct, O>) ||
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
template <class O, class Distinct, class... Owners>
struct OwnerCovered;
template <class O, class... Distinct, class... Owners>
struct OwnerCovered<O, std::tuple<Distinct...>, Owners...> {
  static constexpr bool value =
      AggregateArity<O>() ==
      kFieldsOwnedBy<O, Owners...> + (size_t{DirectOwnerBase<O, Distinct, Distinct...>()} + ... + 0);
};

// R and each class that lends fields must be covered: a base that lends
// fields counts as one initializer of the class it is a direct base of, so
// bases of bases (a record that reads through a class derived from it) are
// counted too.
template <class R, class... Owners>
constexpr bool OwnersCoverMembers() {
  using Distinct = typename DistinctOwners<std::tuple<>, Owners...>::type;
  return OwnerCovered<R, Distinct, Owners...>::value && []<class... D>(std::tuple<D...>*) {
    return ((std::is_same_v<D, R> || OwnerCovered<D, Distinct, Owners...>::value) && ...);
  }(static_cast<Distinct*>(nullptr));
}

// True when the fields of the table (a tuple of FieldSpecs) cover every
// member of R.
template <class R, class Fields>
constexpr bool FieldsCoverMembers() {
  if constexpr (!std::is_aggregate_v<R>) {
    return false;
  } else {
    return []<size_t... I>(std::index_sequence<I...>) {
      return OwnersCoverMembers<R, typename std::tuple_element_t<I, Fields>::OwnerType...>();
    }(std::make_index_sequence<std::tuple_size_v<Fields>>());
  }
}

}  // namespace easymsgpack::detail
