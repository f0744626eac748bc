#include "app/SceneList.h"

namespace app {

// Placeholder until the scene is built.
void buildLevel4(engine::World& w) {
    w.create("Level4");
}

} // namespace app
