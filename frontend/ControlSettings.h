// The player's control settings: stick sensitivity in three steps (the pitch gain the
// stick drives: gentle, normal as the game always flew, quick) and invert pitch (pull
// back to lower the nose). Saved in the store; in the menu's controls panel the buttons
// change them, and in a mission the same behaviour applies them to the flight once the
// aircraft is chosen.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

#include <cstdint>

class ControlSettings : public engine::Behaviour {
    ENGINE_COMPONENT(ControlSettings)
public:
    // ---- fields, in declaration order ----
    /// The menu's controls panel and its two button captions (menu only).
    engine::ObjectRef controlsPanel;
    engine::Handle<engine::Text> sensitivityText, invertText;
    /// In a mission: apply the settings to the chosen aircraft at the start.
    bool applyInFlight = false;
    int32_t stickSensitivity = 1;
    bool invertPitch = false;

    /// The pitch gain each sensitivity step gives the flight controller.
    static int32_t pitchGain(int32_t step);

    // ---- hooks ----
    void start() override;

    // ---- operations ----
    void cycleSensitivity();
    void toggleInvertPitch();
    void showControls();
    void hideControls();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;

private:
    void load();
    void refresh();
    void applyToFlight();
};
