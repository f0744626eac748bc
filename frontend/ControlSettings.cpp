/*
 * Loads the player's control choices from Prefs, shows them on the captions and buttons, and,
 * where applyInFlight is set, hands them to the helicopter and the touch and tilt input. A tap
 * changes one member, saves it and calls refresh() to redraw; the flight gets the values through
 * applyToFlight(), which start() runs after load(). Tilt access can change later, so update()
 * compares it with the last seen answer and repeats the redraw and the hand-over.
 */
#include "frontend/ControlSettings.h"

#include "aircraft/HeliController.h"
#include "audio/PlaySound.h"
#include "engine/input/Input.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "game/FlightKeys.h"

#include <algorithm>

namespace {

using engine::Prefs;

constexpr int32_t kSteps = 3;
// Gentle, normal (the game's own gain), quick.
constexpr int32_t kGains[kSteps] = {7, 10, 14};
// refresh() indexes this with stickSensitivity and no clamp, so order and length must match kGains
// and kFullTilt.
constexpr const char* kStepNames[kSteps] = {"STICK: GENTLE", "STICK: NORMAL", "STICK: QUICK"};
// Degrees past the dead zone to a full stick: more tilt for the gentle step.
constexpr float kFullTilt[kSteps] = {30, 22, 15};

constexpr const char* kTiltHow = "Tilt to steer: the way you hold the phone when a mission starts is level.";
constexpr const char* kTiltAsking = "Allow motion access to steer by tilting.";
constexpr const char* kTiltRefused =
    "Motion access was refused, so steering stays on the stick. Allow it in the browser's settings to tilt.";
constexpr const char* kTiltNone = "This device has no tilt sensor: steering stays on the stick.";

void click() {
    if (PlaySound* s = PlaySound::instance.get()) s->PlayButtonSound();
}

} // namespace

// Clamps first, so a step outside 0 to 2 still picks an entry: -1 gives 7 and 5 gives 14.
int32_t ControlSettings::pitchGain(int32_t step) {
    return kGains[std::clamp<int32_t>(step, 0, kSteps - 1)];
}

float ControlSettings::fullTilt(int32_t step) {
    return kFullTilt[std::clamp<int32_t>(step, 0, kSteps - 1)];
}

void ControlSettings::start() {
    load();
    // Remembered now, so that update() reacts to a later change and not to the state handled here.
    seenAccess_ = engine::TiltInput::access();
    seenAvailable_ = engine::TiltInput::available();
    refresh();
    if (applyInFlight) {
        applyToFlight();
        // applyToFlight() recentres only when tilt input was off; this call also covers tilt input
        // that was already on.
        if (tiltSteers()) engine::TiltInput::recentre(); // the way it is held now is level
    }
}

// The device's answer comes between frames (a browser asks the player): a refusal puts
// the stick back, and a device that turns out to tilt shows the steering button.
void ControlSettings::update() {
    const engine::TiltAccess access = engine::TiltInput::access();
    const bool available = engine::TiltInput::available();
    // Nothing below runs while both answers stay the same, so the note and the store are written
    // once per change.
    if (access == seenAccess_ && available == seenAvailable_) return;
    seenAccess_ = access;
    seenAvailable_ = available;
    if (access == engine::TiltAccess::Refused && steering == 1) {
        // toggleSteering() may have saved 1 while the question was open, so the refusal must undo
        // both the member and the stored value, or the next load() would bring tilt back.
        steering = 0;
        Prefs::setInt(keys::steering, 0);
        note(kTiltRefused);
    } else if (access == engine::TiltAccess::Open && steering == 1) {
        note(kTiltHow);
    }
    refresh();
    if (applyInFlight) applyToFlight();
}

// Ask and Asking still count as steering by tilt, so the choice holds until the player has
// answered.
bool ControlSettings::tiltSteers() const {
    const engine::TiltAccess a = engine::TiltInput::access();
    return steering == 1 && engine::TiltInput::available() && a != engine::TiltAccess::Refused;
}

void ControlSettings::note(const char* text) {
    if (engine::Text* t = tiltNote.get()) t->text = text;
}

void ControlSettings::load() {
    // A missing or damaged value keeps today's feel.
    stickSensitivity = std::clamp<int32_t>(Prefs::getInt(keys::stickSensitivity, 1), 0, kSteps - 1);
    invertPitch = Prefs::getInt(keys::invertPitch) == 1;
    steering = Prefs::getInt(keys::steering) == 1 ? 1 : 0;
    vibration = Prefs::getInt(keys::vibration, 1) != 0;
    engine::Haptics::setEnabled(vibration);
}

// Captions with an empty handle are skipped, so the same code serves the menu and a mission, each
// with its own subset of controls.
void ControlSettings::refresh() {
    if (engine::Text* t = sensitivityText.get()) t->text = kStepNames[stickSensitivity];
    if (engine::Text* t = invertText.get()) t->text = invertPitch ? "INVERT PITCH: ON" : "INVERT PITCH: OFF";
    if (engine::Text* t = steeringText.get()) t->text = steering == 1 ? "STEERING: TILT" : "STEERING: STICK";
    engine::show(steeringButton, engine::TiltInput::available());
    engine::show(recentreButton, tiltSteers());
    if (engine::Text* t = vibrationText.get()) t->text = vibration ? "VIBRATION: ON" : "VIBRATION: OFF";
    engine::show(vibrationButton, engine::Haptics::available());
}

void ControlSettings::applyToFlight() {
    if (HeliController* h = HeliController::instance.get()) h->bend_yAxis = pitchGain(stickSensitivity);
    engine::TouchInput::setInverted("Vertical", invertPitch);
    // The gentle step reaches a full stick at 4 + 30 = 34 degrees from level, the quick one at 4 +
    // 15 = 19.
    engine::TiltInput::setMapping({.deadZone = kTiltDeadZone, .fullTilt = fullTilt(stickSensitivity)});
    const bool tilt = tiltSteers();
    // Level is taken just before tilt input goes on; a later call with tilt already on leaves the
    // player's level alone.
    if (tilt && !engine::TiltInput::enabled()) engine::TiltInput::recentre(); // held now is level
    engine::TiltInput::setEnabled(tilt);
    engine::show(recentreButton, tilt);
}

void ControlSettings::cycleSensitivity() {
    click();
    // Wraps round: 0, 1, 2, then 0 again.
    stickSensitivity = (stickSensitivity + 1) % kSteps;
    Prefs::setInt(keys::stickSensitivity, stickSensitivity);
    refresh();
}

void ControlSettings::toggleInvertPitch() {
    click();
    invertPitch = !invertPitch;
    Prefs::setInt(keys::invertPitch, invertPitch ? 1 : 0);
    refresh();
}

void ControlSettings::toggleSteering() {
    click();
    if (steering == 1) {
        steering = 0;
        note("");
    } else {
        switch (engine::TiltInput::access()) {
        case engine::TiltAccess::Refused:
            note(kTiltRefused);
            // Returns before steering and the store are touched, so the stick stays selected.
            refresh();
            return;
        case engine::TiltAccess::None:
            // None with a sensor present is treated like Open: there is no answer to wait for.
            if (!engine::TiltInput::available()) {
                note(kTiltNone);
                refresh();
                return;
            }
            note(kTiltHow);
            break;
        case engine::TiltAccess::Ask:
        case engine::TiltAccess::Asking:
            // The page asks on this very tap; the answer comes in update().
            note(kTiltAsking);
            break;
        case engine::TiltAccess::Open:
            note(kTiltHow);
            break;
        }
        // Set even while the answer is pending; update() takes it back on a refusal.
        steering = 1;
    }
    Prefs::setInt(keys::steering, steering);
    refresh();
}

void ControlSettings::recentreTilt() {
    click();
    engine::TiltInput::recentre();
}

void ControlSettings::toggleVibration() {
    click();
    vibration = !vibration;
    Prefs::setInt(keys::vibration, vibration ? 1 : 0);
    engine::Haptics::setEnabled(vibration);
    refresh();
}

void ControlSettings::showControls() {
    click();
    engine::show(controlsPanel, true);
}

void ControlSettings::hideControls() {
    click();
    engine::show(controlsPanel, false);
}

void ControlSettings::fields(engine::Fields& f) {
    f("controlsPanel", controlsPanel);
    f("sensitivityText", sensitivityText);
    f("invertText", invertText);
    f("steeringButton", steeringButton);
    f("steeringText", steeringText);
    f("tiltNote", tiltNote);
    f("recentreButton", recentreButton);
    f("vibrationButton", vibrationButton);
    f("vibrationText", vibrationText);
    f("applyInFlight", applyInFlight);
    f("stickSensitivity", stickSensitivity);
    f("invertPitch", invertPitch);
    f("steering", steering);
    f("vibration", vibration);
}

void ControlSettings::operations(engine::Operations& o) {
    o("cycleSensitivity", [this] { cycleSensitivity(); });
    o("toggleInvertPitch", [this] { toggleInvertPitch(); });
    o("showControls", [this] { showControls(); });
    o("hideControls", [this] { hideControls(); });
    o("toggleSteering", [this] { toggleSteering(); });
    o("recentreTilt", [this] { recentreTilt(); });
    o("toggleVibration", [this] { toggleVibration(); });
}
