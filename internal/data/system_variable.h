// SystemVariableType: the values of the running system that set_variable and
// system-variable conditions read (what each reports is the game state's).
// Written by name; the numbers have gaps (1, 12, 15 and 17 are unused).
#pragma once

#include "internal/easymsgpack/enum_names.h"

namespace data {

// Every enumerator states its number, so adding or removing one leaves the others as they are. The
// fixed int type can also hold a number that has no enumerator, such as 12, which is why the name
// table below carries an error text for numbers as well as for names.
enum SystemVariableType : int {
  SystemVariableExperimentGroup = 0,
  SystemVariableInterstitialAdsLoaded = 2,
  SystemVariableRewardedAdsLoaded = 3,
  SystemVariableHintCount = 4,
  SystemVariableRoomID = 5,
  SystemVariableCurrentTime = 6,
  SystemVariableActiveItemID = 7,
  SystemVariableEventItemID = 8,
  SystemVariableTriggeredPictureID = 9,
  SystemVariablePressedPictureID = 10,
  SystemVariableReleasedPictureID = 11,
  SystemVariableChina = 13,
  SystemVariableCensored = 14,
  SystemVariableShareEnabled = 16,
  SystemVariablePlayMode = 18,
  SystemVariableExternalLinksEnabled = 19,
  SystemVariableSNSEnabled = 20,
  SystemVariableReviewEnabled = 21,
  SystemVariableNewsEnabled = 22,
  SystemVariableSponsorCreditsEnabled = 23,
  SystemVariableRoomTouchX = 24,
  SystemVariableRoomTouchY = 25,
  SystemVariableScreenTouchX = 26,
  SystemVariableScreenTouchY = 27,
  SystemVariableTouching = 28,
  // From here on the names drop the "Variable" part, but they belong to the same sequence of
  // numbers, 29 to 35.
  SystemLandscapeMode = 29,
  SystemNonParallelEventRunning = 30,
  SystemScreenTopLeftX = 31,
  SystemScreenTopLeftY = 32,
  SystemScreenWidth = 33,
  SystemScreenHeight = 34,
  SystemCurrentInputDevicePointing = 35,
};

// Pairs each enumerator with its stored text. The unnamed parameter serves just to select this
// overload by type. A new enumerator needs an entry here too, or it has no text to be written as.
constexpr auto MsgpackEnumNames(SystemVariableType) {
  // Entries are keyed by enumerator, not by position, so the gaps need no fillers: room_id is the
  // fifth entry although its number is 5 and counting starts at 0. The texts do not always follow
  // the enumerator names: SystemVariableHintCount is "active_hint_count". The first format takes
  // an unknown text, the second an unknown number.
  return easymsgpack::Names<SystemVariableType>(
      {
          {SystemVariableExperimentGroup, "experiment_group"},
          {SystemVariableInterstitialAdsLoaded, "interstitial_ads_loaded"},
          {SystemVariableRewardedAdsLoaded, "rewarded_ads_loaded"},
          {SystemVariableHintCount, "active_hint_count"},
          {SystemVariableRoomID, "room_id"},
          {SystemVariableCurrentTime, "current_time"},
          {SystemVariableActiveItemID, "active_item_id"},
          {SystemVariableEventItemID, "event_item_id"},
          {SystemVariableTriggeredPictureID, "triggered_picture_id"},
          {SystemVariablePressedPictureID, "pressed_picture_id"},
          {SystemVariableReleasedPictureID, "released_picture_id"},
          {SystemVariableChina, "china"},
          {SystemVariableCensored, "censored"},
          {SystemVariableShareEnabled, "share_enabled"},
          {SystemVariablePlayMode, "play_mode"},
          {SystemVariableExternalLinksEnabled, "external_links_enabled"},
          {SystemVariableSNSEnabled, "sns_enabled"},
          {SystemVariableReviewEnabled, "review_enabled"},
          {SystemVariableNewsEnabled, "news_enabled"},
          {SystemVariableSponsorCreditsEnabled, "sponsor_credits_enabled"},
          {SystemVariableRoomTouchX, "room_touch_x"},
          {SystemVariableRoomTouchY, "room_touch_y"},
          {SystemVariableScreenTouchX, "screen_touch_x"},
          {SystemVariableScreenTouchY, "screen_touch_y"},
          {SystemVariableTouching, "touching"},
          {SystemLandscapeMode, "landscape_mode"},
          {SystemNonParallelEventRunning, "non_parallel_event_running"},
          {SystemScreenTopLeftX, "screen_topleft_x"},
          {SystemScreenTopLeftY, "screen_topleft_y"},
          {SystemScreenWidth, "screen_width"},
          {SystemScreenHeight, "screen_height"},
          {SystemCurrentInputDevicePointing, "current_input_device_pointing"},
      },
      "data: unexpected system variable name: %q", "data: unexpected system variable: %d");
}

}  // namespace data
