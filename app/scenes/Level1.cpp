#include "app/SceneList.h"

namespace app {

// Placeholder until the scene is built.
void buildLevel1(engine::World& w) { w.create("Level1"); }

} // namespace app
