#include "app/SceneList.h"

namespace app {

// Placeholder until the scene is built.
void buildLevel2(engine::World& w) {
    w.create("Level2");
}

} // namespace app
