/*
 * Flies the player's aircraft by moving its transform directly: each frame update() eases speed
 * toward the throttle and joyPos toward the stick, turns them into rotation and forward travel,
 * then limits the height and refreshes the dials. start() schedules the delayed steps this relies
 * on, among them the body lookup, the repeating height sample and the end of a flying start's
 * fixed speed. The brake and boost buttons act through buttonHold and speedBoost, which the next
 * update() picks up. When speed runs out off the ground, isGravity hands the fall to the physics
 * body.
 */
#include "aircraft/HeliController.h"

#include "aircraft/Aircraft_Handle.h"
#include "aircraft/rayCast.h"
#include "audio/PlaySound.h"
#include "cameras/CockpitCam.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "game/SavedKeys.h"
#include "game/Session.h"

using engine::Lerp;
using engine::LerpAngle;
using engine::Prefs;
using engine::Time;
using engine::Vec3;

using engine::show;
using engine::shown;

namespace {

void enable(const engine::Handle<engine::Camera>& c, bool on) {
    if (c) c->setEnabled(on);
}

// Where the rescue-and-race mission puts the aircraft back for the race.
constexpr Vec3 kRaceRestart{-1125.0f, 2.03f, -827.9f};
// The heading the aircraft is held at while its rotation is not allowed.
constexpr Vec3 kHeldLevel{0, 140, 0};
// Just above the runway with the gear down, an aircraft no faster than this has no lift to
// stay up: it settles onto its wheels at kSettleRate units a second. A nose held up after
// the touchdown would otherwise keep it floating a little above the runway at walking
// pace, off the ground the brake button needs, until it stalled onto the runway.
// Only above the height where the brake button goes (a hop of a few hundredths, as the
// race's restart puts it at, is left as it is).
constexpr float kLiftOffSpeed = 0.3f;
// Settling starts only above this height and ends at it with a snap to 2. From 2.5 the way down
// takes 0.4 / 1.5, about 0.27 seconds.
constexpr float kSettleFrom = 2.1f;
// Measured up from 2, so the band ends at 2.5; higher than that a slow aircraft is treated as
// flying.
constexpr float kSettleBand = 0.5f;
constexpr float kSettleRate = 1.5f;

} // namespace

float HeliController::height() const {
    return transform().position().y;
}

void HeliController::setCockpitCamBehaviour(bool on) {
    if (!cockpitCamera) return;
    if (auto* cc = cockpitCamera->gameObject().get<CockpitCam>()) cc->setEnabled(on);
}

// ---- start-up -------------------------------------------------------------------------

void HeliController::awake() {
    instance = this;
    allowRotation = true;
    // Taken before start(), where play_Gear_anim() picks the gear clip by this number.
    player_numb = game::session.plane_number;
}

void HeliController::start() {
    // The flight writes position and rotation itself, so the body must not push back; update()
    // reverses both settings when the aircraft stalls.
    if (auto* body = gameObject().get<engine::Rigidbody>()) {
        body->setKinematic(true);
        body->setUseGravity(false);
    }
    if (isFly) {
        // A flying start: the gear snaps up at once and the button is ready.
        play_Gear_anim();
        // Called directly to leave gear_anim true, so the gear button answers at once without the
        // usual lock-out.
        stopAnim();
        isLandingGear = false;
    }
    Time::targetFrameRate = 60;
    // The field starts at 5, so every aircraft without isPlane_Max is brought down to 1 here,
    // before the first move.
    if (!isPlane_Max) isPlane_Exspeed = 1;
    if (counter_val) counter_val->setEnabled(false);
    isBoost = false;
    rot = transform().localEulerAngles();
    isPlane_hitted = false;
    invoke(&HeliController::getComponent, 0.1f);
    // altitudeLimit() reads the heightVal this stores, so the limit check works on a height up to
    // about 0.1 seconds old.
    invokeRepeating(&HeliController::calculateHeight, 0.1f, 0.1f);
    if (speedText) spText = speedText->get<engine::Text>();
    invoke(&HeliController::startSound, 0.3f);
    Prefs::setInt(keys::Failed, 0);
    setCockpitCamBehaviour(false);
    if (angleMeter) angleVal = angleMeter->get<engine::RectTransform>();
    mov_status = false;
    invoke(&HeliController::fly_set_false, 1.0f);
    show(alert_for_Altitude, false);
    isNatureLines = false;
    invoke(&HeliController::natureLinesFtn, 3.0f);
    activePlanePos = kRaceRestart;
    failDelay = false;
}

void HeliController::getComponent() {
    // The model's own body is preferred; the one on this object is the fallback. Until this has
    // run, rig keeps whatever it was set up with.
    engine::Rigidbody* body = aircraft_obj ? aircraft_obj->get<engine::Rigidbody>() : nullptr;
    if (!body) body = gameObject().get<engine::Rigidbody>();
    rig = body;
}

void HeliController::startSound() {
    // No energy: the aircraft stays silent as well as still.
    if (Prefs::getInt(keys::health_Index) < 0) return;
    if (!engineAudio) return;
    if (!plane_audios.empty() && plane_audios[0] && engineAudio->clip != plane_audios[0]) {
        // Asked before the clip changes, so that only a source that was already playing is started
        // again on the new clip.
        const bool wasPlaying = engineAudio->isPlaying();
        engineAudio->clip = plane_audios[0];
        if (wasPlaying) engineAudio->play();
    }
    engineAudio->mute = false;
}

void HeliController::fly_set_false() {
    isFly = false;
}

void HeliController::natureLinesFtn() {
    isNatureLines = true;
}

// ---- the flight, each frame -----------------------------------------------------------------

void HeliController::update() {
    // Leaving here skips the whole frame: movement, dials, braking and the altitude countdown all
    // stand still, and speed keeps its last value.
    if (game::session.isFailed || mov_status || Prefs::getInt(keys::health_Index) < 0) return;
    const float dt = Time::deltaTime;
    const float throttle = Throttle ? Throttle->value : 0.0f;

    // Speed: before take-off on the long flights it follows the throttle four times slower.
    if (isFly) {
        speed = 0.4f;
    } else {
        const float r = isTakeOff ? 0.2f : (engine::SceneManager::activeSceneIndex() > 4 ? 0.05f : 0.2f);
        // The rate is the share of the gap closed per second. From rest, full throttle with a
        // boost of 1.35 first gains about 0.27 a second at rate 0.2, but only about 0.07 at 0.05.
        speed = Lerp(speed, throttle * speedBoost, dt * r);
    }

    speedForSound = isBoost ? speed / 11.2f + 1.0f : speed / 7.9f + 0.95f;
    if (player_numb == 0) {
        if (engineAudio) engineAudio->pitch = Lerp(engineAudio->pitch, speedForSound, dt);
        if (brakeSound) {
            brakeSound->pitch = Lerp(brakeSound->pitch, speedForSound, dt);
            brakeSound->volume = speed * 0.6f;
        }
    }

    // The stick only steers a moving aircraft.
    const float vertical = engine::TouchInput::getAxis("Vertical");
    const float horizontal = engine::TouchInput::getAxis("Horizontal");
    // Past half travel the stick pulls joyPos toward a fixed end, further one way (2.1) than the
    // other (-1.5). The relaxing step below works against it in the same frame, so those ends are
    // not reached while both run.
    if (vertical > 0.5f && speed > 0) joyPos.y = Lerp(joyPos.y, 2.1f, dt);
    if (vertical < -0.5f && speed > 0) joyPos.y = Lerp(joyPos.y, -1.5f, dt);
    if (horizontal < -0.5f && speed > 0) joyPos.x = Lerp(joyPos.x, -1.0f, dt / 1.2f);
    if (horizontal > 0.5f && speed > 0) joyPos.x = Lerp(joyPos.x, 1.0f, dt / 1.2f);

    if (isPlane_hitted) {
        // One frame's jolt: 0.1 asks for a bank of -2.5 degrees, then the easing takes it away.
        // The flag is shared by the class and must be cleared here, or the bank input would be
        // pinned.
        joyPos.x = 0.1f;
        isPlane_hitted = false;
    }

    // Relax toward the published stick; near the ground at speed the pitch relaxes twice.
    const engine::Vec2 s = Aircraft_Handle::position;
    float h = height();
    if (speed > 0.6f && h <= 3) joyPos.y = Lerp(joyPos.y, s.y, dt);
    if (speed > 0.1f) {
        joyPos.y = Lerp(joyPos.y, s.y, dt);
        joyPos.x = Lerp(joyPos.x, s.x / 1.9f, dt);
    }

    // Too slow in the air, or sitting on water: gravity takes over for good.
    if ((speed <= 0.1f && h > 2.3f) || (speed <= 0.1f && rayCast::isWater)) {
        if (rig) {
            rig->setKinematic(false);
            rig->setUseGravity(true);
        }
        isGravity = true;
    }

    // Pitch follows the stick only in certain speed bands, with a stronger gain when faster: with
    // bend_yAxis at 10, joyPos.y of 1 aims at 10 or 15 degrees. When no band applies, rot.x keeps
    // its last angle.
    bool pitchStep = false;
    float g = 0;
    if (isTakeOff) {
        if (speed < 0.15f) {
            g = static_cast<float>(bend_yAxis);
            pitchStep = true;
        } else if (speed > 0.15f) {
            g = static_cast<float>(bend_yAxis + 5);
            pitchStep = true;
        }
    } else if (speed > 0.6f) {
        g = static_cast<float>(bend_yAxis + 5);
        pitchStep = true;
    } else if (speed > 0.3f && speed < 0.6f) {
        g = static_cast<float>(bend_yAxis);
        pitchStep = true;
    }
    if (pitchStep) rot.x = LerpAngle(rot.x, joyPos.y * g, dt);
    // With the factor at 1, speed 1 covers 10 units a second; with isPlane_Max it covers 50.
    transform().translate({0, 0, speed * static_cast<float>(isPlane_Exspeed) * 10.0f * dt});

    rot.z = LerpAngle(rot.z, joyPos.x * -25.0f, 2 * dt);
    // The target moves along with rot.y, so this is a steady turn rate and not an angle to reach:
    // joyPos.x of 1 gives 15 * 2 = 30 degrees a second.
    rot.y = LerpAngle(rot.y, rot.y + joyPos.x * 15.0f, 2 * dt);

    angleMeterStep();

    transform().setLocalEulerAngles(allowRotation ? rot : kHeldLevel);

    // Floor and ceiling.
    Vec3 p = transform().position();
    // Read again because the move above may have changed the height since the stall test.
    h = p.y;
    const bool onGear = isLandingGear && !rayCast::isWater;
    const bool slowOnGear = onGear && !isGravity && speed <= kLiftOffSpeed;
    // A first settling needs more than 2.1, which spares the 2.03 restart. After that settled_
    // keeps hold down to 2, so a raised nose cannot creep up again: at 60 frames a second 2.01
    // loses 0.025 and snaps back to 2.
    if (slowOnGear && h > 2 && h < 2 + kSettleBand && (h > kSettleFrom || settled_)) {
        // Once down to the brake's height it is on its wheels, and stays there.
        p.y = h - kSettleRate * dt;
        if (p.y <= kSettleFrom) p.y = 2;
        transform().setPosition(p);
        settled_ = true;
    } else if (h > 2 || isGravity) {
        settled_ = false;
        if (h >= static_cast<float>(transform_y_val)) {
            p.y = static_cast<float>(transform_y_val) - 0.001f;
            transform().setPosition(p);
        }
    } else if (onGear) {
        p.y = 2;
        transform().setPosition(p);
    }

    speedo();

    // Braking works twice: the zero boost makes the throttle's target 0 in the next frame, and the
    // extra easing here slows the aircraft faster than a closed throttle would. On release the
    // boost climbs back from 0, so power returns gradually.
    if (buttonHold) {
        speedBoost = 0;
        speed = Lerp(speed, 0, dt);
        show(btnHold, true);
    } else {
        // The visible button decides the target, so x1Btn must be shown exactly when boost is off.
        speedBoost = Lerp(speedBoost, shown(x1Btn) ? 1.0f : 1.35f, 0.8f * dt);
        show(btnHold, false);
    }

    altitudeLimit();
}

void HeliController::lateUpdate() {
    const float h = height();
    if (natureLine) {
        const bool lines = h >= 15 && isNatureLines && speed > 0.8f;
        if (natureLine->activeSelf() != lines) natureLine->setActive(lines);
    }
    if (game::session.isFailed || game::session.isPause || game::session.isComplete) return;
    // Lights below speed 0.2, ahead of the stall at 0.1, so the pilot has time to add throttle.
    if (engine::GameObject* red = engine::findWithTag("redmeter"))
        if (auto* img = red->get<engine::Image>()) img->setEnabled(h > 5 && speed < 0.2f);
}

// ---- controls -------------------------------------------------------------------------------

void HeliController::pressed() {
    buttonHold = true;
}

void HeliController::notpressed() {
    buttonHold = false;
}

void HeliController::boostButton() {
    const bool wasBoost = isBoost;
    isBoost = !isBoost;
    if (!wasBoost) {
        // Set at once rather than left to the easing in update(), which then holds it there
        // because x1Btn is hidden.
        speedBoost = 1.35f;
        show(x1Btn, false);
        show(xxBtn, true);
    } else {
        speedBoost = 1.0f;
        show(x1Btn, true);
        show(xxBtn, false);
    }
}

void HeliController::switchCamera() {
    const bool wasCockpit = isCamSwitch;
    isCamSwitch = !isCamSwitch;
    button_click_sound();
    if (!wasCockpit) {
        // The two views have a sound each, and exactly one is unmuted; both always change together
        // with the cameras.
        if (engineAudio) engineAudio->mute = true;
        if (plane_fly) plane_fly->mute = false;
        enable(mCameraObj, false);
        enable(cockpitCamera, true);
        setCockpitCamBehaviour(true);
    } else {
        if (engineAudio) engineAudio->mute = false;
        if (plane_fly) plane_fly->mute = true;
        enable(mCameraObj, true);
        enable(cockpitCamera, false);
        setCockpitCamBehaviour(false);
    }
}

void HeliController::afterBoatRescue() {
    transform().setPosition(activePlanePos);
    transform().setLocalEulerAngles({0, 0, 0});
    // The next update() writes rot over the zero angles set above, so this is what gives the race
    // its heading of 140.
    rot = kHeldLevel;
    speed = 0;
    if (Throttle) Throttle->value = 0;
    mov_status = false;
    enable(mCameraObj, true);
    enable(cockpitCamera, false);
}

void HeliController::reloadScene() {
    engine::SceneManager::loadScene(engine::SceneManager::activeSceneIndex());
}

void HeliController::switch_start_sound() {
    if (engineAudio && !plane_audios.empty()) engineAudio->clip = plane_audios[0];
}

void HeliController::helicontroller_destroy() {
    // Destroys nothing: it puts the outside view back and switches the cockpit camera and its
    // behaviour off.
    enable(mCameraObj, true);
    enable(cockpitCamera, false);
    setCockpitCamBehaviour(false);
}

void HeliController::button_click_sound() {
    if (PlaySound* s = PlaySound::instance.get()) s->PlayButtonSound();
}

// ---- instruments -------------------------------------------------------------------------------

void HeliController::speedo() {
    // At speed 1 displayV is 280, the text shows about 187 (280 / 1.5) and the needle stands at
    // 108 - 140 = -32 degrees; at rest it stands at 108.
    displayV = speed * 280.0f;
    if (spText) spText->text = engine::format000(displayV / 1.5f);
    if (uiNeedle) {
        Vec3 e = uiNeedle->transform().localEulerAngles();
        e.z = 108.0f - 0.5f * displayV;
        uiNeedle->transform().setLocalEulerAngles(e);
    }
}

void HeliController::angleMeterStep() {
    if (!angleMeter || !aircraft_obj) return;
    Vec3 p = angleMeter->transform().localPosition;
    // Uses the x of the model's localRotation as it stands, not the degrees in rot, and slides the
    // meter by 250 times that.
    p.y = 250.0f * aircraft_obj->transform().localRotation.get().x;
    angleMeter->transform().localPosition = p;
}

// ---- lists ----------------------------------------------------------------------------------

void HeliController::fields(engine::Fields& f) {
    // Follows the header's declaration order. The static members go through staticFields()
    // instead, and settled_ is not listed.
    f("aircraft_obj", aircraft_obj);
    f("gearAnim", gearAnim);
    f("gearAnim2", gearAnim2);
    f("mCameraObj", mCameraObj);
    f("cockpitCamera", cockpitCamera);
    f("missionCompleteCamera", missionCompleteCamera);
    f("isCamSwitch", isCamSwitch);
    f("islanded_Success", islanded_Success);
    f("isPlane_Max", isPlane_Max);
    f("isPlane_Exspeed", isPlane_Exspeed);
    f("transform_y_val", transform_y_val);
    f("bend_yAxis", bend_yAxis);
    f("rot", rot);
    f("speed", speed);
    f("Throttle", Throttle);
    f("engineAudio", engineAudio);
    f("brakeSound", brakeSound);
    f("rig", rig);
    f("heightVal", heightVal);
    f("x1Btn", x1Btn);
    f("xxBtn", xxBtn);
    f("btnHold", btnHold);
    f("isBoost", isBoost);
    f("speedBoost", speedBoost);
    f("displayV", displayV);
    f("speedText", speedText);
    f("spText", spText);
    f("uiNeedle", uiNeedle);
    f("buttonHold", buttonHold);
    f("brakeObj", brakeObj);
    f("speedForSound", speedForSound);
    f("joyPos", joyPos);
    f("isGravity", isGravity);
    f("landingGear", landingGear);
    f("landingGearPressed", landingGearPressed);
    f("landingGearUnpressed", landingGearUnpressed);
    f("landingGearUnpressed_txt", landingGearUnpressed_txt);
    f("isLandingGear", isLandingGear);
    f("gear_anim", gear_anim);
    f("center_object", center_object);
    f("player_center_object", player_center_object);
    f("boundry_val", boundry_val);
    f("boundry_alarming", boundry_alarming);
    f("counter_val", counter_val);
    f("angleMeter", angleMeter);
    f("angleVal", angleVal);
    f("mov_status", mov_status);
    f("anim_Gear_btn", anim_Gear_btn);
    f("landing_Gear_btn_anim", landing_Gear_btn_anim);
    f("anim_Brake_btn", anim_Brake_btn);
    f("brake_btn_down_check", brake_btn_down_check);
    f("brake_btn_up_check", brake_btn_up_check);
    f("isFly", isFly);
    f("plane_fly", plane_fly);
    f("plane_audios", plane_audios);
    f("alert_for_route", alert_for_route);
    f("counter_text", counter_text);
    f("alert_for_Altitude", alert_for_Altitude);
    f("alitude_limit_val", alitude_limit_val);
    f("is_box_Trig", is_box_Trig);
    f("player_numb", player_numb);
    f("activePlanePos", activePlanePos);
    f("allowRotation", allowRotation);
    f("natureLine", natureLine);
    f("isNatureLines", isNatureLines);
    f("landingtext", landingtext);
    f("isTakeOff", isTakeOff);
    f("failDelay", failDelay);
}

void HeliController::staticFields(engine::Fields& f) {
    // These names are references into state and game::session, so what is registered is the shared
    // storage and not a copy per aircraft.
    f("isPlane_hitted", isPlane_hitted);
    f("count_down", count_down);
    f("instance", instance);
}

void HeliController::operations(engine::Operations& o) {
    // Each entry captures this, so it must not be run after the component is gone.
    o("pressed", [this] { pressed(); });
    o("notpressed", [this] { notpressed(); });
    o("boostButton", [this] { boostButton(); });
    o("switchCamera", [this] { switchCamera(); });
    o("landingDownGear", [this] { landingDownGear(); });
    o("afterBoatRescue", [this] { afterBoatRescue(); });
    o("reloadScene", [this] { reloadScene(); });
    o("switch_start_sound", [this] { switch_start_sound(); });
    o("helicontroller_destroy", [this] { helicontroller_destroy(); });
    o("button_click_sound", [this] { button_click_sound(); });
}
