/*
 * Pairs each scene name with its build function; the splash asks for its successor as "Menu".
 */
#include "app/SceneList.h"

namespace app {

std::vector<engine::SceneEntry> buildList() {
    return {
        {"Splash", buildSplash}, {"Menu", buildMenu},     {"Level1", buildLevel1}, {"Level2", buildLevel2},
        {"Level3", buildLevel3}, {"Level4", buildLevel4}, {"Level5", buildLevel5},
    };
}

} // namespace app
