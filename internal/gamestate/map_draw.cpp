/*
 * Builds a frame in two stages: the room in map pixels, then the enlarged result on the screen.
 * DrawMap reads the offset once and passes it to DrawRoom, so the layers agree on the scroll
 * position. A view pointer then selects the map image or its tinted copy for the overlays and the
 * scaling.
 */
#include "internal/gamestate/map_draw.h"

#include "internal/gamestate/arithmetic.h"
#include "internal/tint/tint.h"
#include "veskel/image.h"

namespace gamestate {
namespace {

// The room's layers on the map image.
void DrawRoom(MapDrawGame& game, veskel::Image& mapImage, const ScreenOffset& offset) {
  // Integer division drops the remainder toward zero, so with a scale of 3 an offset of -7 becomes
  // -2. Tiles receive the undivided offset instead.
  const int64_t ox = offset.OffsetX / MapPixelScale;
  const int64_t oy = offset.OffsetY / MapPixelScale;
  // The room's bottom edge, where ground animations and room images stand.
  const int64_t groundY = WrappingAdd(oy, WrappingMul(MapTilePixels, game.RoomHeight()));
  mapImage.Fill({0, 0, 0, 65535});
  game.DrawRoomImage(mapImage, GroundBackground, ox, groundY);
  game.DrawGroundAnimations(mapImage, GroundBackground, ox, groundY);
  game.DrawAnimations(mapImage, LayerBottom, ox, oy);
  game.DrawPictures(mapImage, LayerBottom, ox, oy);
  for (const TilePass pass : TilePasses) {
    game.DrawTiles(mapImage, pass, offset.OffsetX, offset.OffsetY);
    game.DrawCharacters(mapImage, pass, ox, oy);
  }
  game.DrawPictures(mapImage, LayerTop, ox, oy);
  game.DrawAnimations(mapImage, LayerTop, ox, oy);
  game.DrawRoomImage(mapImage, GroundForeground, ox, groundY);
  game.DrawGroundAnimations(mapImage, GroundForeground, ox, groundY);
  game.DrawWeather(mapImage);
  game.DrawScreenEffects(mapImage);
}

}  // namespace

void DrawMap(MapDrawGame& game, veskel::Image& mapImage, veskel::Image& tintImage, veskel::Image& screen) {
  const ScreenOffset offset = game.Offset();
  const int64_t ox = offset.OffsetX / MapPixelScale;
  const int64_t oy = offset.OffsetY / MapPixelScale;
  // A frozen screen relies on the map image keeping its pixels between frames, so the caller must
  // pass the same one.
  if (!game.FreezeScreen()) DrawRoom(game, mapImage, offset);

  veskel::Image* view = &mapImage;
  if (const tint::Tint& tint = game.ScreenTint(); !tint.Zero()) {
    veskel::DrawImageOptions op;
    tint.Apply(op.ColorM);
    // The tint image is not cleared first; copying replaces last frame's pixels instead of
    // blending with them.
    op.CompositeMode = veskel::CompositeModeCopy;
    tintImage.DrawImage(mapImage, &op);
    view = &tintImage;
  }
  game.DrawPictures(*view, LayerOverlay, ox, oy);
  game.DrawAnimations(*view, LayerOverlay, ox, oy);

  veskel::DrawImageOptions scale;
  scale.GeoM.Scale(MapPixelScale, MapPixelScale);
  screen.DrawImage(*view, &scale);
  // Drawn after the enlargement, straight onto the screen, yet still given offsets in map pixels.
  game.DrawPictures(screen, LayerText, ox, oy);
  if (game.ShouldShowMarker()) game.DrawMarker(screen, offset.OffsetX, offset.OffsetY);
}

}  // namespace gamestate
