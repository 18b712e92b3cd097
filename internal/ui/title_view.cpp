/*
 * Lays out, runs and draws the title screen in units of TileScale pixels. The first Update after
 * creation or Resize builds all widgets in one heap block; each Update then rewrites captions and
 * colours from the queries, handles keys, moves the start button and passes the pointer on. Draw
 * only shows what Update left, so a change in the queries needs an Update before it is seen. The
 * popup and the button callbacks keep pointers into the view and its widget block, so neither may
 * move while in use.
 */
#include "internal/ui/title_view.h"

#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/texts/texts.h"
#include "internal/ui/units.h"
#include "internal/ui2/canvas.h"
#include "veskel/image.h"

namespace ui {
namespace {

constexpr std::string_view FooterImage = "system/common/title_footer.png";
constexpr std::string_view TitlePicture = "titles/title";
constexpr ui::Color LightCaptionColor{255, 255, 68, 255};

// Asks for the language on each call, so a language switch shows at the next Update without
// rebuilding the widgets.
std::string BuiltInText(texts::TextID id) { return std::string(texts::Text(lang::Get(), id)); }

}  // namespace

TitleView::TitleView(Env env, Random& random, LocalizedImages& pictures, int64_t sceneWidth, int64_t sceneHeight)
    : env_(env), random_(random), pictures_(pictures), sceneWidth_(sceneWidth), sceneHeight_(sceneHeight) {}

std::unique_ptr<TitleView> NewTitleView(Env env, Random& random, LocalizedImages& pictures, int64_t sceneWidth,
                                        int64_t sceneHeight) {
  return std::make_unique<TitleView>(env, random, pictures, sceneWidth, sceneHeight);
}

// The resting x in units: for a 480 pixel scene (480 / 3 - 120) / 2 = 20. Build places the button
// there and Update starts the shake from it, so the 120 must match the width given in Build.
int64_t TitleView::StartGameButtonX() const { return (sceneWidth_ / TileScale - 120) / 2; }

// Reads the extra grid and the "china" tag once; a later change to either takes effect only after
// Resize.
void TitleView::Build(const TitleSceneQueries& queries) {
  const int64_t w = sceneWidth_ / TileScale, h = sceneHeight_ / TileScale;
  const bool extraGrid = queries.HasExtraBottomGrid();
  // A 720 pixel scene is 240 units high, so baseY is 224 and the start button sits at 192. With
  // the extra grid 1080 pixels give 360 - 36 = 324.
  const int64_t baseY = h - (extraGrid ? 36 : 16);
  // The popup takes its width in pixels but its y in units: 720 / 6 - 64 = 56, which is 64 units
  // above the middle. FooterOffset is in pixels, as Draw uses it.
  widgets_ = std::unique_ptr<Widgets>(new Widgets{
      .StartGame = NewTextButton(env_, StartGameButtonX(), baseY - 32, 120, 20, "system/start"),
      .Settings = NewImageButton(env_, w - 24, baseY, env_.Images.BuiltInImage("icon_settings"),
                                 env_.Images.BuiltInImage("icon_settings_on"), std::string(SoundClick)),
      .MoreGames = NewImageButton(env_, 6, baseY - 4, env_.Images.BuiltInImage("icon_moregames"),
                                  env_.Images.BuiltInImage("icon_moregames_on"), std::string(SoundClick)),
      .MoreGamesLabel = NewLabel(15, baseY - 14),
      .QuitPopup = NewPopup(env_, sceneWidth_, sceneHeight_ / 6 - 64, 124),
      .QuitLabel = NewLabel(16, 8),
      .QuitYes = NewButton(env_, 16, 72, 120, 20, std::string(SoundClick)),
      .QuitNo = NewButton(env_, 16, 96, 120, 20, std::string(SoundCancel)),
      .FooterOffset = extraGrid ? 48 : 0,
      .HealthWarning = std::nullopt,
  });
  Widgets& ws = *widgets_;
  // The callbacks look up the handler at the time of the press, so handlers may be set before or
  // after Build and stay in force when Resize discards the widgets.
  ws.StartGame.SetOnPressed([this](Button&) {
    if (onStartGame_) onStartGame_();
  });
  ws.Settings.SetTouchExpand(10);
  ws.Settings.SetOnPressed([this](Button&) {
    if (onSettings_) onSettings_();
  });
  ws.MoreGames.SetTouchExpand(10);
  ws.MoreGames.SetOnPressed([this](Button&) {
    if (onMoreGames_) onMoreGames_();
  });
  ws.MoreGamesLabel.TextAlign = TextAlignCenter;
  // The popup is given the addresses of its children, which stay valid because all four live in
  // the same Widgets block. The children's positions count from the popup's corner.
  ws.QuitPopup.AddChild(&ws.QuitLabel);
  ws.QuitPopup.AddChild(&ws.QuitYes);
  ws.QuitPopup.AddChild(&ws.QuitNo);
  ws.QuitYes.SetOnPressed([this](Button&) {
    if (onQuit_) onQuit_();
  });
  ws.QuitNo.SetOnPressed([this](Button&) { widgets_->QuitPopup.Hide(); });
  if (queries.HasTag("china")) {
    // The label exists for the tag alone; its text is filled in by Update and may be empty in some
    // languages.
    Label& warning = ws.HealthWarning.emplace(NewLabel(80, 4));
    warning.Scale = 0.7;
    warning.DropShadow = true;
    warning.TextAlign = TextAlignCenter;
  }
}

// Needs built widgets, which Update ensures before calling it. The sounds are played here because
// no button is pressed on this path.
void TitleView::ToggleQuitPopup() {
  Popup& popup = widgets_->QuitPopup;
  if (popup.Visible()) {
    popup.Hide();
    env_.Sound.PlaySE(std::string(SoundCancel), 1);
  } else {
    popup.Show();
    env_.Sound.PlaySE(std::string(SoundClick), 1);
  }
}

void TitleView::Update(const TitleSceneQueries& queries) {
  if (!widgets_) Build(queries);
  Widgets& ws = *widgets_;

  if (queries.IsNewsEnabled()) {
    ws.MoreGames.Show();
    ws.MoreGamesLabel.Show();
    ws.MoreGamesLabel.Text = BuiltInText(texts::TextIDAD);
  } else {
    ws.MoreGames.Hide();
    ws.MoreGamesLabel.Hide();
  }

  // Runs before the pointer input below, so a question opened in this frame already takes the
  // pointer in this frame.
  if (env_.Input.BackButtonTriggered()) ToggleQuitPopup();
  // The key drives the start button directly and so works even while the quit question is up.
  if (env_.Input.KeyTriggered(input::KeyTypeAction)) ws.StartGame.Press();
  if (env_.Input.KeyReleased(input::KeyTypeAction)) ws.StartGame.Release();

  ws.StartGame.SetText(BuiltInText(queries.HasProgress() ? texts::TextIDResumeGame : texts::TextIDNewGame));
  // Only the exact text "black" selects dark captions; every other value gives a white button text
  // and a yellow other-games caption.
  if (queries.TitleTextColor() == "black") {
    ws.StartGame.SetTextColor(ui2::Black);
    ws.MoreGamesLabel.Color = ui2::Black;
  } else {
    ws.StartGame.SetTextColor(ui2::White);
    ws.MoreGamesLabel.Color = LightCaptionColor;
  }
  ws.QuitLabel.Text = BuiltInText(texts::TextIDQuitGame);
  ws.QuitYes.SetText(BuiltInText(texts::TextIDYes));
  ws.QuitNo.SetText(BuiltInText(texts::TextIDNo));
  if (ws.HealthWarning) ws.HealthWarning->Text = BuiltInText(texts::TextIDHealthWarning);

  const int64_t sw = queries.OffscreenWidth();
  ws.QuitPopup.Update(sw);

  // Starts from the resting x every frame, so the shake's offsets never add up and the button
  // returns to its place when the count runs out.
  int64_t x = StartGameButtonX();
  if (shakeStartGameButtonCount_ > 0) {
    const int64_t count = shakeStartGameButtonCount_;
    // From 45 the counts 45 to 30 jitter, 29 to 15 rest and 14 to 1 jitter again. Intn(5) - 2
    // gives -2 to 2 units.
    if (count >= 2 * ShakeFrame || count < ShakeFrame) x += random_.Intn(5) - 2;
    shakeStartGameButtonCount_--;
  }
  ws.StartGame.SetX(x);

  // The first widget to report the input as handled ends the frame. The popup is asked first so
  // that an open question keeps taps from the buttons beneath it.
  if (ws.QuitPopup.HandleInput(0, 0, sw)) return;
  if (ws.StartGame.HandleInput(0, 0, sw)) return;
  if (ws.Settings.HandleInput(0, 0, sw)) return;
  ws.MoreGames.HandleInput(0, 0, sw);
}

void TitleView::Draw(Canvas& screen) {
  if (!widgets_) return;
  Widgets& ws = *widgets_;
  auto [w, h] = screen.Size();
  const double width = static_cast<double>(w), height = static_cast<double>(h);

  const std::shared_ptr<veskel::Image> footer = env_.Images.AssetImage(FooterImage);
  veskel::DrawImageOptions footerOp;
  // Stretches before moving, so the offset stays in screen pixels. On a 720 pixel screen without
  // the extra grid the band starts at 720 - 192 = 528.
  footerOp.GeoM.Scale(width / static_cast<double>(footer->Size().first), 1);
  footerOp.GeoM.Translate(0, static_cast<double>(h - ws.FooterOffset - FooterHeight));
  footerOp.ColorM.Scale(1, 1, 1, 0.8);
  screen.DrawImage(*footer, footerOp);

  // Without a picture the title is simply left out.
  if (const std::shared_ptr<veskel::Image> title = pictures_.LocalizedImage(TitlePicture)) {
    auto [tw, th] = title->Size();
    veskel::DrawImageOptions op;
    // Centres the picture in the space above a footer band of normal height: 101 x 50 on 480 x 720
    // goes to (189.5, 239). FooterOffset plays no part.
    op.GeoM.Translate((width - static_cast<double>(tw)) / 2,
                      (height - static_cast<double>(th) - static_cast<double>(FooterHeight)) / 2);
    screen.DrawImage(*title, op);
  }

  if (!ws.QuitPopup.Visible()) {
    ws.StartGame.Draw(screen);
    ws.Settings.Draw(screen);
    ws.MoreGames.Draw(screen);
    ws.MoreGamesLabel.Draw(screen);
  }
  ws.QuitPopup.Draw(screen);

  // Languages with an empty warning text get neither band nor label.
  if (ws.HealthWarning && !ws.HealthWarning->Text.empty()) {
    const std::shared_ptr<veskel::Image> band = env_.Images.BuiltInImage("warning_header_bg");
    veskel::DrawImageOptions op;
    op.GeoM.Scale(width / static_cast<double>(band->Size().first), 1);
    // Zero colour factors turn the band black whatever its picture holds; 0.8 leaves it slightly
    // see-through.
    op.ColorM.Scale(0, 0, 0, 0.8);
    screen.DrawImage(*band, op);
    ws.HealthWarning->Draw(screen);
  }
}

void TitleView::Resize(int64_t sceneWidth, int64_t sceneHeight) {
  sceneWidth_ = sceneWidth;
  sceneHeight_ = sceneHeight;
  // Pointers obtained from the accessors, such as StartGameButton(), dangle from here on. The
  // handlers and a running shake are kept.
  widgets_.reset();
}

}  // namespace ui
