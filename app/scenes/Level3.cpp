#include "app/SceneList.h"

namespace app {

// Placeholder until the scene is built.
void buildLevel3(engine::World& w) {
    w.create("Level3");
}

} // namespace app
