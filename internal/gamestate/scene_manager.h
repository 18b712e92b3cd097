// The scene manager as the game state, the interpreter and the rules see it:
// the scene package's view of its manager (internal/scene/scene_manager.h).
// Only the name, so that the game state's headers stay lean.
#pragma once

namespace scene {
class SceneManager;
}  // namespace scene

namespace gamestate {

using SceneManager = scene::SceneManager;

}  // namespace gamestate
