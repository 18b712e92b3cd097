// The values of the system variables.
#include "internal/gamestate/arithmetic.h"
#include "internal/gamestate/evaluator.h"
#include "internal/scene/scene_manager.h"

namespace gamestate {

namespace {

// One map pixel is three offscreen pixels; divisions truncate toward zero.
constexpr int64_t Scale = 3;

}  // namespace

// The clock is read on the first call and the reading is kept in currentTime_, so commands of one
// tick see the same time. After StartTick the next call reads the clock again.
int64_t Evaluator::CurrentTime() {
  if (!currentTime_) currentTime_ = game_.Clock.UnixTime();
  return *currentTime_;
}

// There is no default label: a value without a case drops out of the switch to the error at the
// end. The room id comes from the caller, not from the current state of the game.
base::Result<int64_t> Evaluator::SystemVariableValue(const SceneManager& manager, data::SystemVariableType variable,
                                                     const world::Caller& caller) {
  const auto tag = [&manager](std::string_view name) -> int64_t { return manager.HasTag(name) ? 1 : 0; };
  switch (variable) {
    case data::SystemVariableExperimentGroup: return manager.ExperimentGroup();
    case data::SystemVariableInterstitialAdsLoaded: return manager.InterstitialAdsLoaded() ? 1 : 0;
    case data::SystemVariableRewardedAdsLoaded: return manager.RewardedAdsLoaded() ? 1 : 0;
    case data::SystemVariableHintCount: return hints_.ActiveHintCount();
    case data::SystemVariableRoomID: return caller.RoomID;
    case data::SystemVariableCurrentTime: return CurrentTime();
    case data::SystemVariableActiveItemID: return items_.ActiveItem();
    case data::SystemVariableEventItemID: return items_.EventItem();
    case data::SystemVariableTriggeredPictureID: return game_.Pictures.TriggeredPictureID();
    case data::SystemVariablePressedPictureID: return game_.Pictures.PressedPictureID();
    case data::SystemVariableReleasedPictureID: return game_.Pictures.ReleasedPictureID();
    case data::SystemVariableChina: return tag("china");
    case data::SystemVariableCensored: return tag("censored");
    case data::SystemVariableShareEnabled: return tag("share");
    case data::SystemVariablePlayMode: {
      // A mode other than these two is an error, the empty one included.
      const std::string mode = manager.PlayMode();
      if (mode == "debug") return 1;
      if (mode == "release") return 0;
      return base::Fail("gamestate: not implemented playmode %s", mode);
    }
    case data::SystemVariableExternalLinksEnabled: return tag("external_links");
    case data::SystemVariableSNSEnabled: return tag("sns");
    case data::SystemVariableReviewEnabled: return tag("review");
    case data::SystemVariableNewsEnabled: return tag("news");
    case data::SystemVariableSponsorCreditsEnabled: return tag("sponsor_credits");
    case data::SystemVariableRoomTouchX:
      // A pointer at 100 with the map's offset at -8 gives 108 / 3 = 36. WrappingSub keeps the
      // difference defined where plain signed subtraction could overflow. Since the division
      // truncates, 1 or 2 offscreen pixels left of the origin still give 0 and not -1.
      return WrappingSub(game_.Input.PointerPosition().X, game_.View.Offset().X) / Scale;
    case data::SystemVariableRoomTouchY:
      return WrappingSub(game_.Input.PointerPosition().Y, game_.View.Offset().Y) / Scale;
    case data::SystemVariableScreenTouchX: return game_.Input.PointerPosition().X / Scale;
    case data::SystemVariableScreenTouchY: return game_.Input.PointerPosition().Y / Scale;
    case data::SystemVariableTouching: return game_.Input.PressCount() > 0 ? 1 : 0;
    case data::SystemLandscapeMode: return manager.IsLandscapeMode() ? 1 : 0;
    case data::SystemNonParallelEventRunning:
      // The || binds tighter than the ?:, so either condition alone gives 1.
      return game_.Map.IsMainSequenceEventExecuting() || game_.Map.IsPlayerMovingByUserInput() ? 1 : 0;
    // The offset says where the map's origin lies on the screen, so its negative is the screen's
    // corner in the map. WrappingNeg matters for INT64_MIN, which has no positive counterpart.
    case data::SystemScreenTopLeftX: return WrappingNeg(game_.View.Offset().X) / Scale;
    case data::SystemScreenTopLeftY: return WrappingNeg(game_.View.Offset().Y) / Scale;
    case data::SystemScreenWidth: return game_.View.RecordedOffscreenSize().X / Scale;
    case data::SystemScreenHeight: return game_.View.RecordedOffscreenSize().Y / Scale;
    case data::SystemCurrentInputDevicePointing: {
      const world::Device device = game_.Input.LastDevice();
      // With no device recorded, landscape mode decides: 0 here, while without it the next line
      // gives 1, as for touch and mouse.
      if (device == world::DeviceNone && manager.IsLandscapeMode()) return 0;
      return device == world::DeviceKeyboard || device == world::DeviceGamepad ? 0 : 1;
    }
  }
  return base::Fail("gamestate: not implemented yet (set_variable): systemVariableType %d",
                    static_cast<int64_t>(variable));
}

}  // namespace gamestate
