// The scenes in build order: 0 splash, 1 "Menu", 2 "Level1" ... 6 "Level5".
#pragma once

#include "engine/scenes/Scenes.h"

#include <vector>

namespace app {

std::vector<engine::SceneEntry> buildList();

// One builder per scene, in app/scenes/.
void buildSplash(engine::World& w);
void buildMenu(engine::World& w);
void buildLevel1(engine::World& w);
/// "Level1" with the chosen aircraft parked on the home runway's threshold, gear down and
/// engine idle, instead of the flying start on the approach: free flight from the ground,
/// which the flight tests start from.
void buildLevel1Parked(engine::World& w);
void buildLevel2(engine::World& w);
void buildLevel3(engine::World& w);
void buildLevel4(engine::World& w);
void buildLevel5(engine::World& w);

} // namespace app
