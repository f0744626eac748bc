/*
 * Holds the player's stick sensitivity and pitch inversion, and carries them between Prefs, two
 * labels and the flight controls. start() loads the saved values, shows them and, if applyInFlight
 * is set, hands them to the flight. The button operations change a value, save it and redraw the
 * labels, but do not call applyToFlight() themselves.
 */
#include "frontend/ControlSettings.h"

#include "aircraft/HeliController.h"
#include "audio/PlaySound.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "frontend/FlightKeys.h"

#include <algorithm>

namespace {

using engine::Prefs;

// Sizes both tables below, so raising it without adding entries leaves a zero gain and a null
// label.
constexpr int32_t kSteps = 3;
// Gentle, normal (the game's own gain), quick.
constexpr int32_t kGains[kSteps] = {7, 10, 14};
constexpr const char* kStepNames[kSteps] = {"STICK: GENTLE", "STICK: NORMAL", "STICK: QUICK"};

void click() {
    if (PlaySound* s = PlaySound::instance.get()) s->PlayButtonSound();
}

} // namespace

// Clamped so that an outside step still indexes the table: 5 becomes 2 and gives 14, -1 becomes 0
// and gives 7.
int32_t ControlSettings::pitchGain(int32_t step) {
    return kGains[std::clamp<int32_t>(step, 0, kSteps - 1)];
}

// load() comes first because it brings the step into range before refresh() indexes the labels
// with it.
void ControlSettings::start() {
    load();
    refresh();
    if (applyInFlight) applyToFlight();
}

void ControlSettings::load() {
    // A missing or damaged value keeps today's feel.
    stickSensitivity = std::clamp<int32_t>(Prefs::getInt(keys::stickSensitivity, 1), 0, kSteps - 1);
    // Only a stored 1 inverts; other numbers count as off.
    invertPitch = Prefs::getInt(keys::invertPitch) == 1;
}

void ControlSettings::refresh() {
    if (engine::Text* t = sensitivityText.get()) t->text = kStepNames[stickSensitivity];
    if (engine::Text* t = invertText.get()) t->text = invertPitch ? "INVERT PITCH: ON" : "INVERT PITCH: OFF";
}

// With no helicopter the gain is skipped, but the inversion is still set on the "Vertical" axis.
void ControlSettings::applyToFlight() {
    if (HeliController* h = HeliController::instance.get()) h->bend_yAxis = pitchGain(stickSensitivity);
    engine::TouchInput::setInverted("Vertical", invertPitch);
}

void ControlSettings::cycleSensitivity() {
    click();
    // Wraps 0, 1, 2, 0, so the step stays a valid index.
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
    f("applyInFlight", applyInFlight);
    f("stickSensitivity", stickSensitivity);
    f("invertPitch", invertPitch);
}

// The lambdas capture this, so they must not run after the object is gone.
void ControlSettings::operations(engine::Operations& o) {
    o("cycleSensitivity", [this] { cycleSensitivity(); });
    o("toggleInvertPitch", [this] { toggleInvertPitch(); });
    o("showControls", [this] { showControls(); });
    o("hideControls", [this] { hideControls(); });
}
