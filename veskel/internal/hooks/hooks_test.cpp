#include "veskel/internal/hooks/hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/testing.h"

namespace veskel::hooks {
namespace {

struct BeforeUpdateCase {
  std::string name;
  std::vector<bool> fails;  // per hook, in registration order
  std::vector<int> ran;     // hooks that run in one tick
  int failing;              // the hook whose error is returned, or -1
};

void PrintTo(const BeforeUpdateCase& c, std::ostream* os) { *os << c.name; }


class BeforeUpdateTest : public ::testing::TestWithParam<BeforeUpdateCase> {};

TEST_P(BeforeUpdateTest, RunsInOrderUntilTheFirstError) {
  const BeforeUpdateCase& c = GetParam();
  Registry registry;
  std::vector<int> ran;
  std::vector<base::Error> errors;
  for (size_t i = 0; i < c.fails.size(); ++i) {
    errors.push_back(base::Error::New("hook " + std::to_string(i) + " failed"));
    registry.AppendHookOnBeforeUpdate([&, i, fail = c.fails[i]]() -> base::Result<> {
      ran.push_back(static_cast<int>(i));
      if (fail) return base::Fail(errors[i]);
      return {};
    });
  }
  // The same every tick: a failing tick removes no hook.
  for (int tick = 0; tick < 2; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    ran.clear();
    const base::Result<> r = registry.RunBeforeUpdateHooks();
    EXPECT_EQ(ran, c.ran);
    if (c.failing < 0) {
      EXPECT_TRUE(r.has_value());
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_TRUE(r.error().Is(errors[c.failing]));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Hooks, BeforeUpdateTest,
                         ::testing::Values(BeforeUpdateCase{"NoHooks", {}, {}, -1},
                                           BeforeUpdateCase{"AllSucceed", {false, false, false}, {0, 1, 2}, -1},
                                           BeforeUpdateCase{"SecondOfThreeFails", {false, true, false}, {0, 1}, 1},
                                           BeforeUpdateCase{"FirstFails", {true, true}, {0}, 0}),
                         [](const auto& info) { return info.param.name; });

// The package's functions reach the current state's registry; a fresh one
// shares no hook with the process's.
TEST(HooksStateTest, AFreshRegistryHasNoneOfTheProcesssHooks) {
  // Kept alive by the hook: the process's hooks stay to its end.
  auto processRuns = std::make_shared<int>(0);
  AppendHookOnBeforeUpdate([processRuns]() -> base::Result<> {
    ++*processRuns;
    return {};
  });
  int freshRuns = 0;
  {
    base::FreshState<CreateState, SetCurrentState, DestroyState> fresh;
    AppendHookOnBeforeUpdate([&]() -> base::Result<> {
      ++freshRuns;
      return {};
    });
    ASSERT_TRUE(RunBeforeUpdateHooks());
    ASSERT_TRUE(SuspendAudio());  // no hooks: the process's audio stays as it is
  }
  EXPECT_EQ(freshRuns, 1);
  EXPECT_EQ(*processRuns, 0);

  ASSERT_TRUE(RunBeforeUpdateHooks());
  EXPECT_EQ(*processRuns, 1);
  EXPECT_EQ(freshRuns, 1);
}

// A registry whose audio hooks count their calls and fail on demand.
struct Audio {
  Audio() {
    registry.OnSuspendAudio([this]() -> base::Result<> {
      ++suspends;
      if (suspendFails) return base::Fail(suspendError);
      return {};
    });
    registry.OnResumeAudio([this]() -> base::Result<> {
      ++resumes;
      if (resumeFails) return base::Fail(resumeError);
      return {};
    });
  }
  Audio(const Audio&) = delete;

  // Runs 'S' (suspend) and 'R' (resume) in turn; each must succeed.
  void Run(std::string_view ops) {
    for (char op : ops) {
      const base::Result<> r = op == 'S' ? registry.SuspendAudio() : registry.ResumeAudio();
      EXPECT_TRUE(r.has_value()) << op;
    }
  }

  Registry registry;
  int suspends = 0;
  int resumes = 0;
  bool suspendFails = false;
  bool resumeFails = false;
  base::Error suspendError = base::Error::New("suspend failed");
  base::Error resumeError = base::Error::New("resume failed");
};

TEST(AudioHooks, OnlyTransitionsCallTheHooks) {
  struct Case {
    std::string ops;
    int suspends;
    int resumes;
  };
  const Case cases[] = {
      {"SS", 1, 0},        // suspended twice without a resume
      {"R", 0, 0},         // resumed without a suspension
      {"SSSRRSSR", 2, 2},  // two unfocused pauses, resumed once per frame
      {"SRSRSR", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ops);
    Audio audio;
    audio.Run(c.ops);
    EXPECT_EQ(audio.suspends, c.suspends);
    EXPECT_EQ(audio.resumes, c.resumes);
  }
}

TEST(AudioHooks, SuspendedStaysSetWhenTheSuspendHookFails) {
  Audio audio;
  audio.suspendFails = true;
  const base::Result<> r = audio.registry.SuspendAudio();
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().Is(audio.suspendError));
  audio.Run("S");  // already suspended: no second call
  EXPECT_EQ(audio.suspends, 1);
  audio.Run("R");
  EXPECT_EQ(audio.resumes, 1);
}

TEST(AudioHooks, RunningAgainWhenTheResumeHookFails) {
  Audio audio;
  audio.resumeFails = true;
  audio.Run("S");
  const base::Result<> r = audio.registry.ResumeAudio();
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().Is(audio.resumeError));
  audio.Run("R");  // not suspended any more: no second call
  EXPECT_EQ(audio.resumes, 1);
  audio.Run("S");
  EXPECT_EQ(audio.suspends, 2);
}

TEST(AudioHooks, ALaterHookReplacesTheEarlier) {
  Audio audio;
  int replaced = 0;
  audio.registry.OnSuspendAudio([&]() -> base::Result<> {
    ++replaced;
    return {};
  });
  audio.Run("S");
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(audio.suspends, 0);
}

TEST(AudioWithoutHooks, OnlyTogglesTheState) {
  Registry registry;
  EXPECT_TRUE(registry.SuspendAudio().has_value());
  // The state is suspended now: a resume hook registered later is called.
  int resumes = 0;
  registry.OnResumeAudio([&]() -> base::Result<> {
    ++resumes;
    return {};
  });
  EXPECT_TRUE(registry.ResumeAudio().has_value());
  EXPECT_TRUE(registry.ResumeAudio().has_value());
  EXPECT_EQ(resumes, 1);
}

TEST(ProcessHooks, ShareOneRegistry) {
  // Hooks of the process stay for good: register them once, even when the
  // test repeats, and count in statics that outlive the test.
  static int updates = 0;
  static int suspends = 0;
  static std::once_flag registered;
  std::call_once(registered, [] {
    AppendHookOnBeforeUpdate([]() -> base::Result<> {
      ++updates;
      return {};
    });
    OnSuspendAudio([]() -> base::Result<> {
      ++suspends;
      return {};
    });
    OnResumeAudio([]() -> base::Result<> { return base::Fail("resume failed"); });
  });
  const int updatesBefore = updates;
  const int suspendsBefore = suspends;
  EXPECT_TRUE(RunBeforeUpdateHooks().has_value());
  EXPECT_TRUE(SuspendAudio().has_value());
  EXPECT_TRUE(SuspendAudio().has_value());
  const base::Result<> resumed = ResumeAudio();
  ASSERT_FALSE(resumed.has_value());
  EXPECT_EQ(resumed.error().Message(), "resume failed");
  EXPECT_EQ(updates - updatesBefore, 1);
  EXPECT_EQ(suspends - suspendsBefore, 1);
}

}  // namespace
}  // namespace veskel::hooks
