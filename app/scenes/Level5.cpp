#include "app/SceneList.h"

namespace app {

// Placeholder until the scene is built.
void buildLevel5(engine::World& w) {
    w.create("Level5");
}

} // namespace app
