#include "app/SceneList.h"

namespace app {

// Placeholder until the scene is built.
void buildSplash(engine::World& w) { w.create("Splash"); }

} // namespace app
