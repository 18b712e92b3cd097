// The field-table check on test-only records: each record that leaves a
// member out must be refused at compile time, each complete one accepted.
#include "internal/easymsgpack/field_coverage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/easymsgpack/codec.h"

namespace easymsgpack {
namespace {

template <class R>
constexpr bool Covered() {
  return detail::FieldsCoverMembers<R, decltype(R::MsgpackFields().fields)>();
}

struct Inner {
  int64_t x = 0;
  static constexpr auto MsgpackFields() { return Record<Inner>("Inner", Field("x", &Inner::x)); }
};

// Members of every kind a record holds: the count must not be fooled by
// class members, nested records or containers.
struct Complete {
  int64_t id = 0;
  std::string name;
  std::vector<Inner> list;
  std::map<std::string, int64_t> dict;
  std::optional<Inner> maybe;
  std::shared_ptr<Inner> pointer;
  Inner inner;
  bool flag = false;
  static constexpr auto MsgpackFields() {
    return Record<Complete>("Complete", Field("id", &Complete::id), Field("name", &Complete::name),
                            Field("list", &Complete::list), Field("dict", &Complete::dict),
                            Field("maybe", &Complete::maybe), Field("pointer", &Complete::pointer),
                            Field("inner", &Complete::inner), Field("flag", &Complete::flag));
  }
};
static_assert(Covered<Complete>());

// The same record with its table missing the last member.
struct MissingLast {
  int64_t id = 0;
  std::string name;
  Inner inner;
  static constexpr auto MsgpackFields() {
    return Record<MissingLast>("MissingLast", Field("id", &MissingLast::id), Field("name", &MissingLast::name));
  }
};
static_assert(!Covered<MissingLast>());

// A member in the middle left out.
struct MissingMiddle {
  int64_t id = 0;
  std::string name;
  int64_t count = 0;
  static constexpr auto MsgpackFields() {
    return Record<MissingMiddle>("MissingMiddle", Field("id", &MissingMiddle::id),
                                 Field("count", &MissingMiddle::count));
  }
};
static_assert(!Covered<MissingMiddle>());

// Records sharing a base's fields, as the picture and tween records do.
struct Base {
  int64_t id = 0;
  std::string name;
};
struct DerivedComplete : Base {
  int64_t extra = 0;
  static constexpr auto MsgpackFields() {
    return Record<DerivedComplete>("DerivedComplete", Field("id", &DerivedComplete::id),
                                   Field("name", &DerivedComplete::name), Field("extra", &DerivedComplete::extra));
  }
};
static_assert(Covered<DerivedComplete>());

struct DerivedMissingBaseMember : Base {
  int64_t extra = 0;
  static constexpr auto MsgpackFields() {
    return Record<DerivedMissingBaseMember>("DerivedMissingBaseMember", Field("id", &DerivedMissingBaseMember::id),
                                            Field("extra", &DerivedMissingBaseMember::extra));
  }
};
static_assert(!Covered<DerivedMissingBaseMember>());

struct DerivedMissingOwnMember : Base {
  int64_t extra = 0;
  static constexpr auto MsgpackFields() {
    return Record<DerivedMissingOwnMember>("DerivedMissingOwnMember", Field("id", &DerivedMissingOwnMember::id),
                                           Field("name", &DerivedMissingOwnMember::name));
  }
};
static_assert(!Covered<DerivedMissingOwnMember>());

// A record made only of a base (erase_picture's form).
template <class Self>
struct SharedFields {
  int64_t id = 0;
  bool wait = false;
  static constexpr auto MsgpackFields() {
    return Record<Self>("SharedFields", Field("id", &SharedFields::id), Field("wait", &SharedFields::wait));
  }
};
struct OnlyBase : SharedFields<OnlyBase> {};
static_assert(Covered<OnlyBase>());

// A record read through a class derived from it that adds what it holds
// while reading: the bases of bases are counted too.
struct StagedComplete : DerivedComplete {
  int64_t held = 0;
  static constexpr auto MsgpackFields() {
    return Record<StagedComplete>("StagedComplete", Field("id", &StagedComplete::id),
                                  Field("name", &StagedComplete::name), Field("extra", &StagedComplete::extra),
                                  Field("held", &StagedComplete::held));
  }
};
static_assert(Covered<StagedComplete>());

struct StagedMissingBaseOfBase : DerivedComplete {
  int64_t held = 0;
  static constexpr auto MsgpackFields() {
    return Record<StagedMissingBaseOfBase>("StagedMissingBaseOfBase", Field("id", &StagedMissingBaseOfBase::id),
                                           Field("extra", &StagedMissingBaseOfBase::extra),
                                           Field("held", &StagedMissingBaseOfBase::held));
  }
};
static_assert(!Covered<StagedMissingBaseOfBase>());

struct StagedMissingMiddle : DerivedComplete {
  int64_t held = 0;
  static constexpr auto MsgpackFields() {
    return Record<StagedMissingMiddle>("StagedMissingMiddle", Field("id", &StagedMissingMiddle::id),
                                       Field("name", &StagedMissingMiddle::name),
                                       Field("held", &StagedMissingMiddle::held));
  }
};
static_assert(!Covered<StagedMissingMiddle>());

// A computed member counts as carried; an ignored key carries none.
struct WithComputed {
  int64_t id = 0;
  int64_t twice = 0;
  static constexpr auto MsgpackFields() {
    return Record<WithComputed>("WithComputed", Field("id", &WithComputed::id), Computed(&WithComputed::twice),
                                Ignored("old"));
  }
};
static_assert(Covered<WithComputed>());

struct IgnoredIsNoMember {
  int64_t id = 0;
  int64_t twice = 0;
  static constexpr auto MsgpackFields() {
    return Record<IgnoredIsNoMember>("IgnoredIsNoMember", Field("id", &IgnoredIsNoMember::id), Ignored("twice"));
  }
};
static_assert(!Covered<IgnoredIsNoMember>());

// A record that is not an aggregate cannot be counted and is refused.
class NotAggregate {
 public:
  NotAggregate() = default;
  int64_t id = 0;
  static constexpr auto MsgpackFields() { return Record<NotAggregate>("NotAggregate", Field("id", &NotAggregate::id)); }
};
static_assert(!Covered<NotAggregate>());

TEST(FieldCoverageTest, CompleteRecordsStillRoundTrip) {
  const DerivedComplete record{{7, "seven"}, 3};
  Writer writer;
  ASSERT_TRUE(WriteAny(writer, record));
  const std::string bytes = writer.Take();
  DerivedComplete read{};
  Reader reader(bytes);
  ASSERT_TRUE(ReadAny(reader, read));
  EXPECT_EQ(read.id, 7);
  EXPECT_EQ(read.name, "seven");
  EXPECT_EQ(read.extra, 3);
}

}  // namespace
}  // namespace easymsgpack
