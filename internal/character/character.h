// Character: one figure on the tile grid of the current room, the player
// (event id -1) or an event. It stands on whole tiles, walks one tile at a
// time over as many ticks as its speed gives (64 at speed 1 down to 1 at
// speed 7, never ending at speed 0), faces up, right, down or left,
// animates its sprite sheet by stepping or walking frames, fades its
// opacity, carries a colour tint and draws itself. The game's map makes the
// characters, applies each event's page to its character and calls Update
// once per tick; move states and commands move and change them.
//
//   character::Character hero = character::NewPlayer(store, 3, 4);
//   hero.Move(data::DirRight);   // Position() is (4, 4) at once
//   hero.Update();               // one tick of the step
//   hero.Draw(*screen, offsetX, offsetY);
//
// Sprite sheets are the asset store's "characters/<name>" (cell size and
// loop mark from the file name's size suffix, frames as columns, direction
// rows from the top) or "icons/<name>" (one 16 x 16 cell). A sheet whose
// size is not a whole number of cells shows the whole cells it holds (at
// least one), and a cell size of 0 stands for the whole image.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.h"
#include "internal/data/motion.h"
#include "internal/tint/tint.h"

namespace assets {
class Store;
}  // namespace assets

namespace data {
struct CharacterAnim;
struct Page;
}  // namespace data

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace veskel {
class Image;
}  // namespace veskel

namespace world {
class SavedReferences;
}  // namespace world

namespace character {

inline constexpr int64_t PlayerEventID = -1;
// The frame-step threshold: a frame advances when the counter exceeds it.
inline constexpr int64_t FrameInerval = 60;
inline constexpr int64_t IconWidth = 16;
inline constexpr int64_t IconHeight = 16;
inline constexpr int64_t TileSize = 16;

inline constexpr std::string_view ImageTypeCharacter = "character";
inline constexpr std::string_view ImageTypeIcon = "icon";

struct Point {
  int64_t X = 0;
  int64_t Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The appearance a character animation replaced, restored when it stops.
struct StoredState {
  data::Speed Speed = data::Speed0;
  std::string ImageName;
  std::string ImageType;
  bool Stepping = false;
  int64_t Frame = 0;
};

class Character {
 public:
  // What the saved game holds of a character, in its saved order. The
  // zero record is no character yet: NewEvent and NewPlayer fill it.
  struct Saved {
    int64_t EventID = 0;
    data::Speed Speed = data::Speed0;
    data::Speed NewSpeed = data::Speed0;  // taken when the current step ends; 0: none
    std::string ImageName;                // without size suffix; empty: no image
    std::string ImageType;                // "character" or "icon"
    data::Dir Dir = data::DirUp;
    bool DirFix = false;
    bool Stepping = false;  // frames advance all the time
    bool Walking = false;   // frames advance during a step
    int64_t SteppingCount = 0;
    int64_t SteppingDir = 0;  // +1 or -1
    int64_t Frame = 0;
    int64_t X = 0;  // the tile the current step starts from
    int64_t Y = 0;
    int64_t MoveCount = 0;  // ticks left of the step; 0: standing
    int64_t IdleFrameCount = 0;
    data::Dir MoveDir = data::DirUp;
    bool Visible = false;
    bool Through = false;
    bool Erased = false;
    int64_t Opacity = 0;
    int64_t OrigOpacity = 0;
    int64_t TargetOpacity = 0;
    int64_t OpacityCount = 0;
    int64_t OpacityMaxCount = 0;
    tint::Tint Tint;
  };

  // Images come from `store`, which must outlive the character.
  Character(assets::Store& store, Saved saved) : store_(&store), s_(std::move(saved)) {}

  int64_t EventID() const { return s_.EventID; }
  data::Dir Dir() const { return s_.Dir; }
  bool DirFix() const { return s_.DirFix; }
  // The pending speed when one waits for the step to end, else the speed.
  data::Speed Speed() const { return s_.NewSpeed != data::Speed0 ? s_.NewSpeed : s_.Speed; }
  // True when through or erased: an erased character blocks nobody.
  bool Through() const { return s_.Through || s_.Erased; }
  bool IsMoving() const { return s_.MoveCount > 0; }
  bool IsChangingOpacity() const { return s_.OpacityCount > 0; }
  bool IsChangingTint() const { return s_.Tint.IsChanging(); }
  bool IsVisible() const { return s_.Visible; }
  bool IsErased() const { return s_.Erased; }
  bool IsWalking() const { return s_.Walking; }
  bool IsStepping() const { return s_.Stepping; }
  int64_t Frame() const { return s_.Frame; }
  int64_t Opacity() const { return s_.Opacity; }
  const std::string& ImageName() const { return s_.ImageName; }
  const std::string& ImageType() const { return s_.ImageType; }
  const tint::Tint& Tint() const { return s_.Tint; }
  const Saved& State() const { return s_; }

  // The tile it stands on, or during a step the tile it steps onto.
  Point Position() const;
  // The middle of the bottom edge of its tile in map pixels, moved along
  // the current step.
  Point DrawFootPosition() const;
  // The top-left corner of the drawn cell.
  Point DrawPosition();

  // The whole sheet: (0, 0) without image or for one the store lacks,
  // (16, 16) for an icon.
  Point ImageSize();
  // One cell: (0, 0) without image, (16, 16) for an icon.
  Point Size();
  // Direction rows and frame columns of the sheet; 1 without image.
  int64_t DirCount();
  int64_t FrameCount();
  // The standing frame: the middle column.
  int64_t BaseFrame() { return FrameCount() / 2; }
  // Whether the sheet cycles its frames ("_loop") instead of running them
  // back and forth.
  bool Loop();

  // Turns towards `dir` and starts a step there. Passability is the
  // caller's.
  void Move(data::Dir dir);
  // SetDir unless the facing is fixed.
  void Turn(data::Dir dir);
  // Faces up, right, down or left; a diagonal keeps a facing that is one
  // of its parts, else takes its horizontal part (up-right, up-left) or
  // down (down-right, down-left). Other values change nothing.
  void SetDir(data::Dir dir);
  // During a step the speed is taken when the step ends. Speed 0 fails
  // with "character: speed must not be 0 at SetSpeed".
  base::Result<> SetSpeed(data::Speed speed);
  void SetImage(std::string_view imageType, std::string_view imageName);
  // Mends a read speed that no step can take: a speed outside 0 to 7, or 0
  // where the character must be able to walk (`mustWalk`, the player),
  // becomes `fallback`; a pending speed outside 1 to 7 is dropped. True
  // when something changed.
  bool RepairSpeeds(data::Speed fallback, bool mustWalk);
  void SetFrame(int64_t frame);
  void SetDirFix(bool dirFix) { s_.DirFix = dirFix; }
  void SetThrough(bool through) { s_.Through = through; }
  void SetWalking(bool walking) { s_.Walking = walking; }
  void SetStepping(bool stepping) { s_.Stepping = stepping; }
  void SetVisibility(bool visible) { s_.Visible = visible; }
  // Puts it on the tile at once, dropping a step in progress.
  void TransferImmediately(int64_t x, int64_t y);
  void Erase() { s_.Erased = true; }
  // Fades to `opacity` over `count` ticks; 0 ticks sets it at once.
  void ChangeOpacity(int64_t opacity, int64_t count);
  void ChangeTint(double red, double green, double blue, double gray, int64_t count, std::string_view tweenType);
  // Takes an event page's appearance; none (no page holds) takes the
  // default one without image.
  void UpdateWithPage(const data::Page* page);

  // Plays a message style's character animation over the sheet; a second
  // one before StopAnimation keeps the first stored appearance. Its speed 0
  // fails as SetSpeed does.
  base::Result<> StartAnimation(const data::CharacterAnim& animation);
  // Restores the appearance from before the animation (a stored speed of 0,
  // a still page's, as it was); nothing without one.
  void StopAnimation();

  // One tick: opacity, tint, frames and the step.
  void Update();
  // Draws the current cell at its position plus the offsets (map pixels).
  void Draw(veskel::Image& screen, int64_t offsetX, int64_t offsetY);

  // A map of 26 entries: "eventId", "speed", ... "tint" (saved_form.cpp).
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order, unknown ones passed over; the caches start afresh
  // and a playing character animation is forgotten. A sheet that CheckSheet
  // refuses is refused, naming the key.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // Whether the saved character's image, place and step resolve in the
  // game and its room.
  base::Result<> CheckSaved(const world::SavedReferences& refs) const;

 private:
  // The asset key of the sheet: "characters/<name>" or "icons/<name>".
  std::string ImageKey() const;
  // Null for an image the store does not have or cannot decode: nothing is
  // drawn and the sheet measures (0, 0).
  std::shared_ptr<veskel::Image> Sheet() const;
  // The cell size and loop mark of a "character" sheet, taken once.
  void TakeCell();
  // Stores a name (without its size suffix) and type, forgetting what was
  // measured of another image.
  void StoreImage(std::string_view imageType, std::string_view imageName);
  void ClearMeasures();
  void ProgressFrame(int64_t multiplier);

  assets::Store* store_;
  Saved s_;
  // Measures of the sheet, taken on first use; 0: not yet.
  int64_t sizeW_ = 0;
  int64_t sizeH_ = 0;
  int64_t dirCount_ = 0;
  int64_t frameCount_ = 0;
  int64_t imageW_ = 0;
  int64_t imageH_ = 0;
  std::optional<bool> loop_;
  std::optional<StoredState> storedState_;
  // Cells cut from the sheet, by source rectangle (min x, min y, max x,
  // max y); emptied when the image changes.
  std::map<std::tuple<int64_t, int64_t, int64_t, int64_t>, std::shared_ptr<veskel::Image>> cells_;
};

// An event character at tile (x, y): speed 3, visible, walking, opaque,
// facing up, no image.
Character NewEvent(assets::Store& store, int64_t id, int64_t x, int64_t y);
// The player at tile (x, y): speed 3, facing down, frame 1, visible,
// walking, opaque, no image.
Character NewPlayer(assets::Store& store, int64_t x, int64_t y);

// Whether a sheet of that type and name (without size suffix) can be drawn
// and measured: always for the empty name; else the type is "character" or
// "icon", the store has the image in some variant, and a "character" sheet
// has size information. The failure names the image.
base::Result<> CheckSheet(const assets::Store& store, std::string_view imageType, std::string_view imageName);

// The tile next to (x, y) in `dir` (0 to 7), wrapping at the ends of the
// integer range; none for any other direction.
std::optional<Point> Neighbour(int64_t x, int64_t y, data::Dir dir);

}  // namespace character
