#include "app/SceneList.h"

namespace app {

// Placeholder until the scene is built.
void buildMenu(engine::World& w) { w.create("Menu"); }

} // namespace app
