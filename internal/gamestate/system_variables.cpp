// The values of the system variables.
#include "internal/gamestate/arithmetic.h"
#include "internal/gamestate/evaluator.h"

namespace gamestate {

namespace {

// One map pixel is three offscreen pixels; divisions truncate toward zero.
constexpr int64_t kScale = 3;

}  // namespace

int64_t Evaluator::CurrentTime() {
  if (!current_time_) current_time_ = world_.UnixTime();
  return *current_time_;
}

base::Result<int64_t> Evaluator::SystemVariableValue(const SceneManager& manager, data::SystemVariableType variable,
                                                     const Caller& caller) {
  const auto tag = [&manager](std::string_view name) -> int64_t { return manager.HasTag(name) ? 1 : 0; };
  switch (variable) {
    case data::SystemVariableExperimentGroup: return manager.ExperimentGroup();
    case data::SystemVariableInterstitialAdsLoaded: return manager.InterstitialAdsLoaded() ? 1 : 0;
    case data::SystemVariableRewardedAdsLoaded: return manager.RewardedAdsLoaded() ? 1 : 0;
    case data::SystemVariableHintCount: return hints_.ActiveHintCount();
    case data::SystemVariableRoomID: return caller.room_id;
    case data::SystemVariableCurrentTime: return CurrentTime();
    case data::SystemVariableActiveItemID: return items_.ActiveItem();
    case data::SystemVariableEventItemID: return items_.EventItem();
    case data::SystemVariableTriggeredPictureID: return world_.TriggeredPictureID();
    case data::SystemVariablePressedPictureID: return world_.PressedPictureID();
    case data::SystemVariableReleasedPictureID: return world_.ReleasedPictureID();
    case data::SystemVariableChina: return tag("china");
    case data::SystemVariableCensored: return tag("censored");
    case data::SystemVariableShareEnabled: return tag("share");
    case data::SystemVariablePlayMode: {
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
    case data::SystemVariableRoomTouchX: return WrappingSub(world_.PointerPosition().x, world_.Offset().x) / kScale;
    case data::SystemVariableRoomTouchY: return WrappingSub(world_.PointerPosition().y, world_.Offset().y) / kScale;
    case data::SystemVariableScreenTouchX: return world_.PointerPosition().x / kScale;
    case data::SystemVariableScreenTouchY: return world_.PointerPosition().y / kScale;
    case data::SystemVariableTouching: return world_.PressCount() > 0 ? 1 : 0;
    case data::SystemLandscapeMode: return manager.IsLandscapeMode() ? 1 : 0;
    case data::SystemNonParallelEventRunning:
      return world_.IsMainSequenceEventExecuting() || world_.IsPlayerMovingByUserInput() ? 1 : 0;
    case data::SystemScreenTopLeftX: return WrappingNeg(world_.Offset().x) / kScale;
    case data::SystemScreenTopLeftY: return WrappingNeg(world_.Offset().y) / kScale;
    case data::SystemScreenWidth: return world_.RecordedOffscreenSize().x / kScale;
    case data::SystemScreenHeight: return world_.RecordedOffscreenSize().y / kScale;
    case data::SystemCurrentInputDevicePointing: {
      const Device device = world_.LastDevice();
      if (device == Device::None && manager.IsLandscapeMode()) return 0;
      return device == Device::Keyboard || device == Device::Gamepad ? 0 : 1;
    }
  }
  return base::Fail("gamestate: not implemented yet (set_variable): systemVariableType %d",
                    static_cast<int64_t>(variable));
}

}  // namespace gamestate
