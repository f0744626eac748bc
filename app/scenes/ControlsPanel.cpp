#include "app/scenes/ControlsPanel.h"

#include "app/scenes/SceneKit.h"
#include "frontend/ControlSettings.h"

namespace app {

void addControlsPanel(engine::World& w, engine::GameObject& settingsPanel, engine::GameObject& canvas) {
    auto& settings = w.create("ControlSettings").add<ControlSettings>();
    kit::Dialogue d = kit::addDialogue(w, {.name = "controlsPanel",
                                           .parent = &canvas,
                                           .title = "CONTROLS",
                                           .size = {620, 400},
                                           .active = false});
    settings.controlsPanel = d.root;
    const auto button = [&](const char* name, float y, void (ControlSettings::*fn)()) -> engine::Button& {
        engine::Button& b = kit::addButton(
            w, {.name = name, .parent = d.panel, .position = {0, y}, .size = {380, 66}, .label = " "});
        b.bind(settings, fn);
        return b;
    };
    settings.sensitivityText = button("cycleSensitivity", 64, &ControlSettings::cycleSensitivity)
                                   .gameObject()
                                   .getInChildren<engine::Text>();
    settings.invertText = button("toggleInvertPitch", -28, &ControlSettings::toggleInvertPitch)
                              .gameObject()
                              .getInChildren<engine::Text>();
    kit::addButton(w, {.name = "hideControls",
                       .parent = d.panel,
                       .anchor = {0.5f, 0},
                       .position = {0, 50},
                       .size = {200, 60},
                       .label = "BACK"})
        .bind(settings, &ControlSettings::hideControls);
    kit::addButton(w, {.name = "showControls",
                       .parent = &settingsPanel,
                       .anchor = {1, 1},
                       .position = {-90, -50},
                       .size = {150, 48},
                       .label = "CONTROLS",
                       .labelSize = 20})
        .bind(settings, &ControlSettings::showControls);
}

} // namespace app
