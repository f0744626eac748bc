// The player's control settings: stick sensitivity in three steps (the pitch gain the
// stick drives: gentle, normal as the game always flew, quick; with tilt steering also how
// far the device tips for a full stick), invert pitch (pull back to lower the nose), and
// steering by the stick or by tilting the device (offered where the device can tilt; a
// browser that asks the player first is asked on the tap, and a refusal keeps the stick),
// and the vibrations on a crash, the gear, the touchdown and a marker (offered where the
// device can vibrate).
// Saved in the store; in the menu's controls panel the buttons change them, and in a
// mission the same behaviour applies them to the flight once the aircraft is chosen: with
// tilt, the way the device is held then is level, and a RECENTRE button sets it again.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/input/Tilt.h"
#include "engine/ui/Ui.h"

#include <cstdint>

class ControlSettings : public engine::Behaviour {
    ENGINE_COMPONENT(ControlSettings)
public:
    // ---- fields, in declaration order ----
    /// The menu's controls panel and its two button captions (menu only).
    engine::ObjectRef controlsPanel;
    engine::Handle<engine::Text> sensitivityText, invertText;
    /// The steering button and its caption (shown where the device can tilt), and a line
    /// under the buttons that says how tilt works or why it cannot (menu only).
    engine::ObjectRef steeringButton;
    engine::Handle<engine::Text> steeringText, tiltNote;
    /// In a mission: the RECENTRE button, shown while tilt steers.
    engine::ObjectRef recentreButton;
    /// The vibration button and its caption (shown where the device can vibrate).
    engine::ObjectRef vibrationButton;
    engine::Handle<engine::Text> vibrationText;
    /// In a mission: apply the settings to the chosen aircraft at the start.
    bool applyInFlight = false;
    int32_t stickSensitivity = 1;
    bool invertPitch = false;
    /// 0 the stick, 1 tilt.
    int32_t steering = 0;
    bool vibration = true;

    /// The pitch gain each sensitivity step gives the flight controller.
    static int32_t pitchGain(int32_t step);
    /// The degrees of tilt past the dead zone that each sensitivity step takes to a full stick.
    static float fullTilt(int32_t step);
    static constexpr float kTiltDeadZone = 4;

    // ---- hooks ----
    void start() override;
    void update() override;

    // ---- operations ----
    void cycleSensitivity();
    void toggleInvertPitch();
    void showControls();
    void hideControls();
    void toggleSteering();
    void recentreTilt();
    void toggleVibration();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;

private:
    void load();
    void refresh();
    void applyToFlight();
    bool tiltSteers() const;
    void note(const char* text);

    engine::TiltAccess seenAccess_ = engine::TiltAccess::None;
    bool seenAvailable_ = false;
};
