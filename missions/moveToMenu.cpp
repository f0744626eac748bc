/*
 * The start hook schedules one delayed call, which loads the scene named "Menu".
 */
#include "missions/moveToMenu.h"

#include "engine/scenes/Scenes.h"

namespace {

constexpr float kDelay = 4;

} // namespace

void moveToMenu::start() {
    invoke(&moveToMenu::loadMenu, kDelay);
}

void moveToMenu::loadMenu() {
    engine::SceneManager::loadScene("Menu");
}
