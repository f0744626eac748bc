/*
 * Builds a dialogue that starts hidden and ties its buttons to one ControlSettings behaviour,
 * which is given the parts it has to reach: the dialogue's root, the captions, the tilt note and
 * the two buttons that depend on the device. The behaviour is made first, because each button is
 * bound to it as it is created. It sits on an object of its own outside the dialogue, so hiding
 * the dialogue does not switch it off.
 */
#include "app/scenes/ControlsPanel.h"

#include "app/scenes/SceneKit.h"
#include "frontend/ControlSettings.h"

namespace app {

void addControlsPanel(engine::World& w, engine::GameObject& settingsPanel, engine::GameObject& canvas) {
    auto& settings = w.create("ControlSettings").add<ControlSettings>();
    kit::Dialogue d = kit::addDialogue(w, {.name = "controlsPanel",
                                           .parent = &canvas,
                                           .title = "CONTROLS",
                                           .size = {640, 600},
                                           .active = false});
    settings.controlsPanel = d.root;
    const auto button = [&](const char* name, float y, void (ControlSettings::*fn)()) -> engine::Button& {
        // The blank label is a placeholder: the calls below look up the button's Text child and
        // hand it to the settings.
        engine::Button& b = kit::addButton(
            w, {.name = name, .parent = d.panel, .position = {0, y}, .size = {380, 66}, .label = " "});
        b.bind(settings, fn);
        return b;
    };
    settings.sensitivityText = button("cycleSensitivity", 200, &ControlSettings::cycleSensitivity)
                                   .gameObject()
                                   .getInChildren<engine::Text>();
    settings.invertText = button("toggleInvertPitch", 108, &ControlSettings::toggleInvertPitch)
                              .gameObject()
                              .getInChildren<engine::Text>();
    // Stick or tilt: shown where the device can tilt; the line under it says how tilt
    // works, or why it cannot.
    engine::GameObject& steering =
        button("toggleSteering", 16, &ControlSettings::toggleSteering).gameObject();
    settings.steeringButton = &steering;
    settings.steeringText = steering.getInChildren<engine::Text>();
    // Centred at -57 and 56 high, the note fills -85 to -29, which leaves 12 units to the steering
    // button above (-17) and to the vibration button below (-97).
    settings.tiltNote = &kit::addText(w, {.name = "tiltNote",
                                          .parent = d.panel,
                                          .position = {0, -57},
                                          .size = {580, 56},
                                          .text = "",
                                          .fontSize = 18});
    // Vibrations: shown where the device can vibrate.
    engine::GameObject& vibration =
        button("toggleVibration", -130, &ControlSettings::toggleVibration).gameObject();
    settings.vibrationButton = &vibration;
    settings.vibrationText = vibration.getInChildren<engine::Text>();
    kit::addButton(w, {.name = "hideControls",
                       .parent = d.panel,
                       .anchor = {0.5f, 0},
                       .position = {0, 50},
                       .size = {200, 60},
                       .label = "BACK"})
        .bind(settings, &ControlSettings::hideControls);
    // Hangs on the settings panel, since a button inside the hidden dialogue could not open it.
    // Its centre is 90 in from the right edge and it is 150 wide, so 15 units stay free.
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
