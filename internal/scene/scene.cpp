/*
 * Registers this package's command-line flags once and reads their values, which fall back to the
 * defaults in Flags while the two pointers are still null, and passes on the engine's error for a
 * normal end.
 */
#include "internal/scene/scene.h"

#include "internal/flags/flags.h"
#include "veskel/run.h"

namespace scene {
namespace {

bool* quickPlay = nullptr;
std::string* playMode = nullptr;

}  // namespace

const base::Error& RegularTermination() { return veskel::RegularTermination(); }

void RegisterFlags() {
  // A repeated call stops here, so the flags are not defined twice on the shared set.
  if (quickPlay != nullptr) return;
  flags::FlagSet& f = flags::CommandLine();
  quickPlay = f.Bool("quickplay", false, "skip splash scene and title scene");
  playMode = f.String("playmode", "release", "the game's play mode: release or debug");
}

Flags ParsedFlags() {
  Flags parsed;
  if (quickPlay != nullptr) parsed.QuickPlay = *quickPlay;
  if (playMode != nullptr) parsed.PlayMode = *playMode;
  return parsed;
}

}  // namespace scene
