// The platform's requests: unlock_achievement, show_ads (waits for the
// answer, which picks the branch), open_link (waits for the platform's
// answer, or moves on and ends the tick), share (an image, with an overlay
// drawn over it, and a text; waits for the answer), request_review,
// send_analytics, show_minigame (waits while the minigame popup is open,
// then picks the branch) and vibrate. Every request goes through the scene
// manager. The check of vibrate's record for a saved game: a known kind.
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/format.h"

#include "internal/data/game_platform_args.h"
#include "internal/data/project.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/minigame.h"
#include "internal/gamestate/services.h"
#include "internal/input/input.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/scene/scene_manager.h"
#include "internal/screenshot/screenshot.h"
#include "veskel/image.h"

namespace gamestate::command {
namespace {

// The ad kind taken as failed at once: no request, the failure's branch.
constexpr int64_t FailedAdBranch = 1;

// Takes the next request id and waits for its answer.
int64_t WaitForNewRequest(Step& step) {
  const int64_t id = step.Manager().GenerateRequestID();
  step.WaitForRequest(id);
  return id;
}

// Where the log names the command.
std::string Where(Step& step) {
  return base::Sprintf("event %d of map %d, room %d", step.EventID(), step.MapID(), step.RoomID());
}

// The picture a share names; null for none (the empty name) and for one the
// assets do not hold, which the log names.
base::Result<std::shared_ptr<veskel::Image>> SharedPicture(Step& step, data::FileValueType type,
                                                           const data::FileValue& value) {
  const std::string* constant = std::get_if<std::string>(&value);
  if (std::holds_alternative<std::monostate>(value) || (constant != nullptr && constant->empty())) return nullptr;
  base::Result<std::string> name = step.FileName(type, value);
  if (!name) return base::Fail(name.error());
  std::shared_ptr<veskel::Image> image = step.Game().Pictures.PictureImage(*name);
  if (!image) step.Game().Log.Log(base::Sprintf("gamestate: share: no picture %q (%s)", *name, Where(step)));
  return image;
}

// The message text's escapes expanded for this interpreter.
std::string Expanded(Step& step, std::string_view text) {
  const messagesyntax::Parser parser =
      messagesyntax::NewParser(step.Game().Values, step.Interpreters(), step.Project(), step.ID());
  return parser.ParseMessageSyntax(text).Text;
}

}  // namespace

base::Result<Move> UnlockAchievement(Step& step, const data::CommandArgsUnlockAchievement& args) {
  step.Manager().RequestUnlockAchievement(std::string(args.Key));
  return Move::Advance();
}

// An unknown kind shows no advertisement: it is taken as a failed one at
// once, instead of waiting for an answer that never comes.
base::Result<Move> ShowAds(Step& step, const data::CommandArgsShowAds& args) {
  const std::string_view type = args.Type;
  if (type != "rewarded" && type != "interstitial") {
    step.Game().Log.Log(
        base::Sprintf("gamestate: show_ads: unknown type %q taken as a failed advertisement (%s)", type, Where(step)));
    return Move::Choose(FailedAdBranch);
  }
  const int64_t id = WaitForNewRequest(step);
  if (type == "rewarded") {
    step.Manager().RequestRewardedAds(id, args.ForceAds);
  } else {
    step.Manager().RequestInterstitialAds(id, args.ForceAds);
  }
  return Move::StopForTick();
}

// Every link ends the tick. An unknown kind opens nothing and moves on, as
// an answered link does, instead of running again every tick.
base::Result<Move> OpenLink(Step& step, const data::CommandArgsOpenLink& args) {
  SceneManager& manager = step.Manager();
  const std::string_view type = args.Type;
  const std::string data(args.Data);
  if (type == "fb" || type == "qq" || type == "weibo" || type == "twitter") {
    manager.RequestOpenApp(WaitForNewRequest(step), std::string(type), data);
  } else if (type == "url") {
    manager.RequestOpenURL(WaitForNewRequest(step), data);
  } else if (type == "review") {
    manager.RequestOpenReview(WaitForNewRequest(step));
  } else if (type == "post_credit") {
    manager.RequestCreditPostPopup(WaitForNewRequest(step));
  } else {
    if (type == "app") {
      manager.QueueNewsPopupIfNeeded(data, false);
    } else if (type == "more") {
      manager.ShowMoreGames();
    } else if (type == "show_credit") {
      step.Game().Game.ShowCredits(data == "true");
    } else {
      step.Game().Log.Log(base::Sprintf("gamestate: open_link: unknown type %q opens nothing (%s)", type, Where(step)));
    }
    if (base::Result<> moved = step.Advance(); !moved) return base::Fail(moved.error());
  }
  return Move::StopForTick();
}

// Sharing needs a picture: without one nothing is asked of the platform and
// the command moves on, as an answered share does.
base::Result<Move> Share(Step& step, const data::CommandArgsShare& args) {
  Services& game = step.Game();
  base::Result<std::shared_ptr<veskel::Image>> image = SharedPicture(step, args.ImageValueType, args.Image);
  if (!image) return base::Fail(image.error());
  if (!*image) {
    game.Log.Log(base::Sprintf("gamestate: share: nothing to share without a picture (%s)", Where(step)));
    return Move::Advance();
  }
  base::Result<std::shared_ptr<veskel::Image>> overlay =
      SharedPicture(step, args.ImageOverlayValueType, args.ImageOverlay);
  if (!overlay) return base::Fail(overlay.error());
  std::shared_ptr<veskel::Image> shared = *image;
  if (*overlay) {
    const auto [width, height] = shared->Size();
    shared = veskel::NewImage(width, height);
    shared->DrawImage(**image);
    shared->DrawImage(**overlay);
  }
  base::Result<std::vector<uint8_t>> png = screenshot::EncodePNG(*shared);
  if (!png) return base::Fail(png.error());
  const std::string message = Expanded(step, game.Game.LocalizedText(args.TextID));
  step.Manager().RequestShareImage(WaitForNewRequest(step), "", message, *std::move(png));
  return Move::StopForTick();
}

base::Result<Move> RequestReview(Step& step) {
  step.Manager().RequestReview();
  return Move::Advance();
}

base::Result<Move> SendAnalytics(Step& step, const data::CommandArgsSendAnalytics& args) {
  step.Manager().RequestSendAnalytics(Expanded(step, args.EventName), "");
  return Move::Advance();
}

// The branch is chosen in the tick that finds the minigame closed, and the
// tick ends there. A minigame is not saved: an interpreter loaded while one
// was open finds none and takes branch 1.
base::Result<Move> ShowMinigame(Step& step, const data::CommandArgsShowMinigame& args) {
  GameAccessors& game = step.Game().Game;
  if (!step.WaitingCommand()) {
    const scene::MinigameData stored = step.Manager().PermanentMinigame(args.ID).value_or(scene::MinigameData{});
    if (stored.Score >= args.ReqScore) {
      if (base::Result<> chosen = step.Choose(0); !chosen) return base::Fail(chosen.error());
      return Move::StopForTick();
    }
    game.InitMinigame(args.ID, args.ReqScore, stored.Score);
    game.ShowMinigame(stored.LastActiveAt);
    step.Manager().RequestAdsInitialize();
    step.WaitingCommand() = true;
  }
  const Minigame* minigame = game.Minigame();
  if (minigame != nullptr && minigame->Active()) return Move::StopForTick();
  step.WaitingCommand() = false;
  const bool reached = minigame != nullptr && minigame->Score() >= minigame->ReqScore();
  if (base::Result<> chosen = step.Choose(reached ? 0 : 1); !chosen) return base::Fail(chosen.error());
  return Move::StopForTick();
}

namespace {

base::Result<input::VibrateType> VibrateTypeOf(std::string_view type) {
  if (type == "weak") return input::VibrateTypeWeak;
  if (type == "strong") return input::VibrateTypeStrong;
  return base::Fail("gamestate: unexpected vibrate type: %s", type);
}

}  // namespace

base::Result<Move> Vibrate(Step& step, const data::CommandArgsVibrate& args) {
  base::Result<input::VibrateType> type = VibrateTypeOf(args.Type);
  if (!type) return base::Fail(type.error());
  step.Manager().Vibrate(*type);
  return Move::Advance();
}

}  // namespace gamestate::command

namespace gamestate::check {

base::Result<> Vibrate(const CommandCheck&, const data::CommandArgsVibrate& args) {
  base::Result<input::VibrateType> type = command::VibrateTypeOf(args.Type);
  if (!type) return base::Fail(type.error());
  return {};
}

}  // namespace gamestate::check
