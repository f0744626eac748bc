// The controls panel of the menu's settings: a CONTROLS button in the settings dialogue's
// corner opens it; it holds the stick sensitivity, invert-pitch and steering (stick or tilt) buttons, a line
// about tilt, the vibration button, and BACK.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace app {

void addControlsPanel(engine::World& w, engine::GameObject& settingsPanel, engine::GameObject& canvas);

} // namespace app
