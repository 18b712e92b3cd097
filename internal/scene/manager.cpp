/*
 * Runs the frame loop's scene side. Init takes in the stored data and the project; afterwards each
 * Update takes a queued answer, advances widgets and the current scene, swaps in a waiting scene
 * once the screen is black, and lowers the fade counters. Draw then reads the same counters to lay
 * black over the picture. The logical size and the project's version together decide the offscreen
 * size, which input scaling, resizing and drawing all share, so they must change together.
 */
#include "internal/scene/manager.h"

#include <algorithm>

#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/news/news.h"
#include "internal/scene/settings_callback.h"
#include "internal/shape/shape.h"
#include "veskel/image.h"
#include "veskel/window.h"

namespace scene {
namespace {

// The credits the credits roll shows unless the project has its own.
std::shared_ptr<const data::Credits> DefaultCredits() {
  auto credits = std::make_shared<data::Credits>();
  credits->Sections = {
      {"AUTHOR", "", {"???"}},
      {"PLATINUM SPONSOR", "#bbaaee", {}},
      {"GOLD SPONSOR", "#ffd700", {}},
      {"SILVER SPONSOR", "#c0c0c0", {}},
      {"BRONZE SPONSOR", "#cd7f32", {}},
  };
  return credits;
}

// The portrait offscreen limits by the project file's version.
constexpr int64_t PortraitMaxWidth = 480;
constexpr int64_t PortraitMaxHeight = 1152;
constexpr int64_t PortraitMaxHeightVersion1 = 1056;

}  // namespace

// Platform and Input are dereferenced here and must not be null. The manager keeps references to
// them and to the task poster, so all three must outlive it.
Manager::Manager(int64_t logicalWidth, int64_t logicalHeight, int64_t fadingInCount, TaskPoster& taskPoster,
                 std::string buildVersion, ManagerServices services)
    : logicalWidth_(logicalWidth),
      logicalHeight_(logicalHeight),
      taskPoster_(taskPoster),
      buildVersion_(std::move(buildVersion)),
      host_(*services.Platform),
      input_(*services.Input),
      loadingLook_(services.Loading),
      flags_(std::move(services.Flags)),
      fadingInCountMax_(fadingInCount),
      fadingInCount_(fadingInCount),
      widgetFactory_(services.Widgets),
      web_(services.Web),
      credits_(DefaultCredits()) {
  // A square screen counts as landscape, as in IsLandscapeMode.
  input_.SetLandscapeMode(logicalWidth_ >= logicalHeight_);
}

Manager::~Manager() {
  // The news service's tasks use the manager; they end before it goes.
  news_.reset();
}

void Manager::Init(Requester& requester, const data::Project& project, std::optional<std::vector<uint8_t>> progress,
                   const std::optional<std::vector<uint8_t>>& settings,
                   const std::optional<std::vector<uint8_t>>& permanent) {
  if (permanent && !permanent->empty()) {
    base::Result<Permanent> decoded = DecodePermanent(*permanent);
    if (!decoded) base::Fatalf("scene: msgpack encoding error: %v", decoded.error());
    permanent_ = std::move(*decoded);
  }
  if (settings && !settings->empty()) {
    base::Result<Settings> decoded = DecodeSettings(*settings);
    if (!decoded) base::Fatalf("scene: msgpack encoding error: %v", decoded.error());
    // The loader's check refuses these already; bytes that did not pass it
    // never reach the volumes.
    if (base::Result<void> volumes = CheckVolumes(*decoded); !volumes) {
      base::Fatalf("scene: msgpack encoding error: %v", volumes.error());
    }
    settings_ = std::move(*decoded);
  }
  // Only the address is kept, so the requester must outlive its use by the manager.
  requester_ = &requester;
  game_ = project.Game;
  version_ = project.Version;
  // Absent progress becomes an empty vector, which HasProgress reports as none.
  progress_ = progress ? std::move(*progress) : std::vector<uint8_t>();
  if (game_ != nullptr && game_->Credits != nullptr) credits_ = game_->Credits;
  // The game's key names its windows for the desktop, whatever the
  // language of their title.
  if (game_ != nullptr && !game_->GameKey.empty()) host_.SetWindowClassName(game_->GameKey);
  // Comes last because it reads the settings decoded above, and by now the requester is set.
  ApplySettings();
}

void Manager::ApplySettings() {
  // The record stores how far the volume is turned down: a BGMMute of 30 gives volume 70.
  host_.SetBGMVolume(100 - settings_.BGMMute);
  host_.SetSEVolume(100 - settings_.SEMute);
  if (input::CanSetGamepadStyle) input_.SetGamepadStyle(GamepadStyle());
  SetFullscreen(settings_.Fullscreen);
}

languagetag::Language Manager::SetLanguage(const languagetag::Language& tag) {
  languagetag::Language used = lang::Normalize(tag);
  const data::Texts* texts = game_ != nullptr ? game_->Texts.get() : nullptr;
  if (texts != nullptr) {
    const std::vector<languagetag::Language> languages = texts->Languages();
    // A project without texts keeps the asked-for language.
    if (!languages.empty() && std::find(languages.begin(), languages.end(), used) == languages.end()) {
      used = languages.front();
    }
  }
  // Must precede ProjectText, which looks the game's name up in the language set here.
  lang::Set(used);
  const std::string title = game_ != nullptr && game_->System != nullptr ? ProjectText(game_->System->GameName) : "";
  host_.SetWindowTitle(title.empty() ? "(No Title)" : title);
  return used;
}

std::string Manager::ProjectText(const data::UUID& id) const {
  if (game_ == nullptr || game_->Texts == nullptr) return "";
  return std::string(game_->Texts->Get(lang::Get(), id));
}

void Manager::SetTags(std::vector<std::string> tags) {
  tags_ = std::move(tags);
  host_.SetCensored(HasTag("censored"));
  // Made after the tags are stored, since the news is on only with the tag "news".
  MakeNewsService();
}

bool Manager::HasTag(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

void Manager::InitScene(std::unique_ptr<Scene> scene) {
  if (current_ != nullptr) base::Fatal("scene: InitScene: there is a current scene already");
  current_ = std::move(scene);
}

// Landscape is never reduced. A portrait screen of 540 x 1200 gives 480 x 1056 for version 1, 480
// x 1152 for version 2 and 540 x 1152 from version 3 on. Before Init version_ is 0, which takes
// the narrow width and the taller limit.
Size Manager::OffscreenSize() const {
  if (IsLandscapeMode()) return {logicalWidth_, logicalHeight_};
  const int64_t maxHeight = version_ == 1 ? PortraitMaxHeightVersion1 : PortraitMaxHeight;
  return {version_ < 3 ? std::min(logicalWidth_, PortraitMaxWidth) : logicalWidth_,
          std::min(logicalHeight_, maxHeight)};
}

void Manager::SetScreenSize(int64_t logicalWidth, int64_t logicalHeight) {
  if (logicalWidth == logicalWidth_ && logicalHeight == logicalHeight_) return;
  logicalWidth_ = logicalWidth;
  logicalHeight_ = logicalHeight;
  if (current_ != nullptr) {
    // Read after the new logical size is stored, so the scene gets the offscreen size that belongs
    // to it.
    const Size size = OffscreenSize();
    current_->Resize(size.Width, size.Height);
  }
  input_.SetLandscapeMode(logicalWidth_ >= logicalHeight_);
}

void Manager::UpdateInput() { UpdateInput({logicalWidth_, logicalHeight_}); }

void Manager::UpdateInput(Size cursorScreen) {
  input_.SetCursorScreen(cursorScreen.Width, cursorScreen.Height);
  const Size size = OffscreenSize();
  // Passes how many logical pixels one offscreen pixel covers, the same factors DrawWithScale
  // enlarges by: 540 over 480 is 1.125.
  input_.Update(static_cast<double>(logicalWidth_) / static_cast<double>(size.Width),
                static_cast<double>(logicalHeight_) / static_cast<double>(size.Height));
  const input::Device device = input_.LastDevice();
  const bool hidden = device == input::DeviceKeyboard || device == input::DeviceGamepad ||
                      (IsLandscapeMode() && device == input::DeviceNone);
  host_.SetCursorMode(hidden ? veskel::CursorModeHidden : veskel::CursorModeVisible);
}

bool Manager::IsUIActive() const {
  const ManagerWidget* widgets[] = {moreGamesPopup_.get(), newsPopup_.get(), settingsUI_.get(), overlay_.get()};
  return std::any_of(std::begin(widgets), std::end(widgets), [](const ManagerWidget* w) {
    return w != nullptr && w->Visible();
  });
}

void Manager::UpdateWidgets() {
  const int64_t width = OffscreenSize().Width;
  auto drive = [width](ManagerWidget* widget) {
    if (widget == nullptr) return;
    widget->HandleInput(0, 0, width);
    widget->Update();
  };
  drive(moreGamesPopup_.get());
  drive(newsPopup_.get());
  if (newsPopup_ != nullptr && newsPopup_->Closed()) newsPopup_.reset();
  drive(settingsUI_.get());
  drive(overlay_.get());
  // Cleared only after every widget has run, so an overlay replaced from within its own callback
  // is not destroyed while still executing.
  replaced_.clear();
}

base::Result<> Manager::Update() {
  // Runs before the waiting check below; otherwise the answer that ends the wait would never be
  // taken.
  if (base::Result<> taken = TakeResult(); !taken) return taken;
  // Tested before the counter is lowered: the update that brings it to 0 still returns normally,
  // so a fully black frame can be drawn, and the next update ends the program.
  if (quit_ && fadingOutCount_ == 0) return base::Fail(RegularTermination());
  if (input_.KeyTriggered(input::KeyTypeFullscreen)) SetFullscreen(!host_.IsFullscreen());
  UpdateScreenshot();

  // Returning here holds scenes, widgets and fade counters still; only the loading indicator's
  // ticks go on.
  if (waitingRequestID_ != 0) {
    if (loading_) ++*loading_;
    return {};
  }
  // While a scene waits, the old one is still drawn but no longer updated. Without a fade-out the
  // swap happens at the first update that gets here. The assignment destroys the old scene before
  // GC runs.
  if (next_ != nullptr) {
    if (fadingOutCount_ == 0) {
      current_ = std::move(next_);
      host_.GC();
    }
  } else if (loading_) {
    ++*loading_;
  } else {
    if (current_ == nullptr) base::Fatal("scene: Update before InitScene");
    OpenQueuedNewsPopup();
    UpdateWidgets();
    // Asked after the widgets have run, so a widget that hides itself in this tick lets the scene
    // update in the same tick.
    if (!IsUIActive()) {
      if (base::Result<> updated = current_->Update(*this); !updated) return updated;
    }
  }

  // The fade-in counter, set together with the fade-out's, waits until the fade-out has reached 0.
  if (fadingOutCount_ > 0) {
    --fadingOutCount_;
  } else if (fadingInCount_ > 0) {
    --fadingInCount_;
  }
  return {};
}

void Manager::GoToWithFading(std::unique_ptr<Scene> next, int64_t fadingOutCount, int64_t fadingInCount) {
  // Returning drops `next`, which destroys that scene. With both counts 0 nothing blocks a second
  // call, and the later scene replaces the one waiting.
  if (fadingInCount_ > 0 || fadingOutCount_ > 0) return;
  next_ = std::move(next);
  fadingOutCount_ = fadingOutCountMax_ = fadingOutCount;
  fadingInCount_ = fadingInCountMax_ = fadingInCount;
  newsQueue_.clear();
}

void Manager::Quit() {
  quit_ = true;
  // Unlike a scene switch, this also takes effect during a running fade, restarting the count. A
  // scene still waiting is then not swapped in, because Update ends the program first once the
  // count is 0.
  fadingOutCount_ = fadingOutCountMax_ = FadingCount;
}

void Manager::Draw(veskel::Image& screen) {
  if (pseudoScreen_ != nullptr) {
    // While a share image is made the screen keeps the picture of the
    // moment it began.
    screen.DrawImage(*frozenScreen_);
    pseudoScreen_->Clear();
    DrawWithScale(*pseudoScreen_);
  } else {
    DrawWithScale(screen);
  }
  DumpScreenshot();
}

void Manager::DrawWithScale(veskel::Image& screen) {
  const Size size = OffscreenSize();
  if (size.Width == logicalWidth_ && size.Height == logicalHeight_) {
    DrawImpl(screen);
    return;
  }
  // The image is kept between frames and made anew only when the size changes, hence the Clear
  // before each drawing.
  if (offscreen_ == nullptr || offscreen_->Size() != std::make_pair(size.Width, size.Height)) {
    if (offscreen_ != nullptr) offscreen_->Dispose();
    offscreen_ = veskel::NewImage(size.Width, size.Height);
  }
  offscreen_->Clear();
  DrawImpl(*offscreen_);
  veskel::DrawImageOptions op;
  op.GeoM.Scale(static_cast<double>(logicalWidth_) / static_cast<double>(size.Width),
                static_cast<double>(logicalHeight_) / static_cast<double>(size.Height));
  op.Filter = veskel::FilterLinear;
  screen.DrawImage(*offscreen_, &op);
}

// Draws from back to front: the overlay lies above the loading indicator, and the fade covers
// everything.
void Manager::DrawImpl(veskel::Image& screen) {
  if (current_ != nullptr) current_->Draw(screen);
  auto draw = [&](ManagerWidget* widget) {
    if (widget != nullptr) widget->Draw(screen);
  };
  draw(moreGamesPopup_.get());
  draw(newsPopup_.get());
  draw(settingsUI_.get());
  if (loading_ && loadingLook_ != nullptr) loadingLook_->Draw(screen, *loading_);
  draw(overlay_.get());
  DrawFade(screen);
}

void Manager::DrawFade(veskel::Image& screen) const {
  // The fade's opacity as an 8-bit alpha, 255 x alpha truncated (exactly, in
  // integers): rising with the fade-out, else falling with the fade-in.
  int64_t alpha = 0;
  if (fadingOutCount_ > 0) {
    // Halfway through 30 ticks this is 255 * 15 / 30 = 127. The divisor is not 0 here, because the
    // maximum is set to the same value the counter starts from.
    alpha = 255 * (fadingOutCountMax_ - fadingOutCount_) / fadingOutCountMax_;
  } else if (fadingInCount_ > 0) {
    alpha = 255 * fadingInCount_ / fadingInCountMax_;
  } else if (quit_) {
    // The quit's fade-out has ended: the last frame before the program ends
    // stays black instead of showing the scene once more.
    alpha = 255;
  } else {
    return;
  }
  const auto [width, height] = screen.Size();
  // Black as 16-bit premultiplied channels.
  shape::DrawRect(screen, 0, 0, width, height, {0, 0, 0, static_cast<uint16_t>(alpha * 257)});
}

}  // namespace scene
