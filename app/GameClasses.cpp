#include "app/GameClasses.h"

#include "engine/core/ClassRegistry.h"

namespace app {

// One line per game class with class-level fields:
//   engine::ClassRegistry::add("Game_Manager", &Game_Manager::staticFields);
void registerGameClasses() {}

} // namespace app
