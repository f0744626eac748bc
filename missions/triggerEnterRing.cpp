/*
 * Waits for the tagged seagull, then schedules the way back to normal flight in two delayed steps:
 * first speed and controls, then the main camera. The second step also destroys this object, so it
 * has to come last.
 */
#include "missions/triggerEnterRing.h"

#include "aircraft/HeliController.h"
#include "cameras/SmoothFollow.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

using engine::show;

namespace {

// Scaled seconds; the intro runs at half speed, so they last longer on the clock.
constexpr float kBackToMainCamera = 0.8f;
// Keep this below kBackToMainCamera. At half speed, 0.5 scaled seconds take 1 s on the clock, and
// the remaining 0.3 s run at full speed, so the camera returns after about 1.3 s.
constexpr float kBackToNormalSpeed = 0.5f;

} // namespace

void triggerEnterRing::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& bird = other.gameObject();
    // Colliders with another tag leave the one-shot flag unspent.
    if (!collide_once || !bird.compareTag("segull")) return;
    collide_once = false;
    // The view may hang under the seagull: it must not go down with it.
    if (segull_obj) segull_obj->transform().setParent(nullptr, true);
    engine::destroy(bird);
    invoke(&triggerEnterRing::destroy_seg, kBackToMainCamera);
    show(activate_SmokeTrail, true);
    HeliController::isPlane_hitted = true;
    invoke(&triggerEnterRing::time_scale, kBackToNormalSpeed);
}

void triggerEnterRing::time_scale() {
    engine::Time::timeScale = 1;
    show(game_play, true);
    show(joystick, true);
}

void triggerEnterRing::destroy_seg() {
    if (engine::Camera* cam = main_camera.get()) {
        if (auto* follow = cam->gameObject().get<SmoothFollow>()) follow->setEnabled(true);
        cam->setEnabled(true);
    }
    if (segull_obj) engine::destroy(*segull_obj);
    engine::destroy(gameObject());
}

void triggerEnterRing::fields(engine::Fields& f) {
    f("activate_SmokeTrail", activate_SmokeTrail);
    f("segull_obj", segull_obj);
    f("main_camera", main_camera);
    f("game_play", game_play);
    f("joystick", joystick);
    f("collide_once", collide_once);
}
