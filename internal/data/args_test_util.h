// Test helpers for argument records: round trips through the record's
// reader and writer (in either key order, also as a command's arguments),
// and tables of inputs that must fail with a given text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/command.h"
#include "internal/data/msgpack_test_util.h"

namespace data::testing {

// A text id as the records hold one.
inline constexpr char kTextID[] = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

// Reads the tree into a T, checks that the tree with its keys reversed reads
// the same and that writing the record gives the tree back (every key, in
// the writer's order, in the same forms).
template <class T>
T CheckRoundTrip(const Value& tree) {
  base::Result<T> forward = Read<T>(tree);
  EXPECT_TRUE(forward) << forward.error().Message();
  if (!forward) return T{};
  base::Result<T> backward = Read<T>(Reversed(tree));
  EXPECT_TRUE(backward) << backward.error().Message();
  if (backward) {
    EXPECT_TRUE(*backward == *forward);
  }
  EXPECT_EQ(Written(*forward), tree);
  return *forward;
}

inline Value CommandTree(std::string name, Value args) {
  return Map({{"name", Str(std::move(name))}, {"args", std::move(args)}});
}

// The same through the command reader: the command of that name must hold a
// T (normalised as the command reader does).
template <class T>
T CheckCommandRoundTrip(const std::string& name, const Value& args) {
  base::Result<Command> forward = Read<Command>(CommandTree(name, args));
  EXPECT_TRUE(forward) << name << ": " << forward.error().Message();
  if (!forward || forward->Args == nullptr) return T{};
  const T* record = forward->Args->As<T>();
  EXPECT_NE(record, nullptr) << name;
  if (record == nullptr) return T{};
  base::Result<Command> backward = Read<Command>(CommandTree(name, Reversed(args)));
  EXPECT_TRUE(backward) << name;
  if (backward) {
    EXPECT_TRUE(*backward == *forward) << name;
  }
  EXPECT_EQ(Written(*record), args) << name;
  return *record;
}

// The failure text of reading the tree into a T.
template <class T>
std::string ReadFailure(const Value& tree) {
  base::Result<T> read = Read<T>(tree);
  return read ? "read without failure" : read.error().Message();
}

struct FailureCase {
  const char* name;
  std::string (*read)(const Value&);
  Value tree;
  std::string want;  // the whole text, or its start when it ends with "..."
};

inline void ExpectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    const std::string got = c.read(c.tree);
    if (c.want.ends_with("...")) {
      EXPECT_TRUE(got.starts_with(std::string_view(c.want).substr(0, c.want.size() - 3))) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.want) << c.name;
    }
  }
}

// Reads each case's `tree` into a T: it must fail with exactly the text
// `error` (`what` names the case).
template <class T, class Cases>
void ExpectReadErrors(const Cases& cases) {
  for (const auto& c : cases) {
    base::Result<T> read = Read<T>(c.tree);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error().Message(), c.error) << c.what;
  }
}

}  // namespace data::testing
