// The landing side of the flight controller (gear, brake, landing zone) and its route
// and altitude limits: the steps its height sample, its flight update and its trigger
// volumes run.
#include "aircraft/HeliController.h"

#include "aircraft/plane_activator.h"
#include "aircraft/rayCast.h"
#include "audio/PlaySound.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "engine/scenes/Scenes.h"
#include "game/Session.h"

using engine::Time;

using engine::show;
using engine::shown;

namespace {

PlaySound* sound() {
    return PlaySound::instance.get();
}

/// Play a clip forward from where it stands, or backward from its end.
void playClip(engine::Animation* anim, std::string_view clip, bool backward,
              engine::PlayMode mode = engine::PlayMode::StopSameLayer) {
    if (!anim) return;
    engine::AnimationState* s = anim->state(clip);
    if (!s) return;
    s->speed = backward ? -1.0f : 1.0f;
    if (backward) s->time = s->length();
    anim->play(clip, mode);
}

// The gear button is out between these heights; below the lower one the aircraft is
// rolling, above the upper one it is cruising.
constexpr float kGearButtonLow = 3;
constexpr float kGearButtonHigh = 40;
// On the ground with the gear down the aircraft sits at height 2.
constexpr float kOnGround = 2.1f;
// A gear change locks the button for this long.
constexpr float kGearLockOut = 6.5f;
// The gear's way down (its clip's length): it locks at the end.
constexpr float kGearTravel = 2.0f;
constexpr float kStopped = 0.1f;
constexpr float kTooFastToStop = 0.75f;
constexpr float kRouteCountdown = 10;
constexpr float kFailDelay = 5;
constexpr float kRouteFailure = 5;

bool offRouteVolumesActive() {
    return engine::SceneManager::activeSceneIndex() <= 4;
}

bool isLevel5() {
    return engine::SceneManager::activeSceneName() == "Level5";
}

} // namespace

// ---- the height sample, every 0.1 s ---------------------------------------------------------

void HeliController::calculateHeight() {
    heightVal = height();
    const float h = heightVal;
    if (h < kGearButtonHigh) {
        if (h < kGearButtonLow) {
            if (shown(landingGear)) landing_Gear_btn_down();
        } else if (!shown(landingGear) && gear_anim) {
            playClip(anim_Gear_btn.get(), "landing_gear_btn", false);
            invoke(&HeliController::play_blink, 1.0f);
            show(landingGear, true);
            landing_Gear_btn_anim = true;
        }
        if (isLandingGear) {
            // Over water at the bottom neither: the aircraft is about to sink, not roll.
            if (h < kOnGround && !rayCast::isWater)
                brake_btn_up();
            else if (h > kOnGround)
                brake_btn_down();
        }
        show(alert_for_Altitude, false);
    } else if (shown(landingGear)) {
        landing_Gear_btn_down();
    }

    // The route distance.
    if (!center_object || !player_center_object) return;
    const float d =
        engine::distance(player_center_object->transform().position(), center_object->transform().position());
    if (d > static_cast<float>(boundry_val)) {
        if (!isLevel5() && !failDelay) exceedLimit();
    } else if (boundry_val != 0) {
        if (counter_val) counter_val->setEnabled(false);
    }
}

// ---- the gear button ----------------------------------------------------------------------

void HeliController::play_blink() {
    if (engine::Animation* a = anim_Gear_btn.get()) a->play("landing_gear_btn_blink");
}

void HeliController::landing_Gear_btn_down() {
    if (!landing_Gear_btn_anim) return;
    landing_Gear_btn_anim = false;
    playClip(anim_Gear_btn.get(), "landing_gear_btn", true);
    invoke(&HeliController::landingGear_false, 1.0f);
}

void HeliController::landingGear_false() {
    show(landingGear, false);
}

void HeliController::landingDownGear() {
    player_numb = game::session.plane_number;
    // One change at a time: the button is locked while the gear moves.
    if (!gear_anim) return;
    isLandingGear = !isLandingGear;
    button_click_sound();
    if (!isLandingGear) {
        if (PlaySound* s = sound()) s->PlayGearInSound();
        show(landingGearPressed, false);
        show(landingGearUnpressed, true);
        show(landingGearUnpressed_txt, true);
        gearRise_Anim(true, false);
        show(brakeObj, false);
        gear_anim = false;
    } else {
        if (PlaySound* s = sound()) s->PlayGearOutSound();
        show(landingGearPressed, true);
        gearRise_Anim(false, true);
        gear_anim = false;
        show(landingGearUnpressed, false);
        show(landingGearUnpressed_txt, false);
    }
}

// ---- the gear itself -------------------------------------------------------------------------

void HeliController::gearRise_Anim(bool gearUp, bool land) {
    // Aircraft 0 has a clip each way; 1 to 5 play one clip both ways. Higher numbers
    // have no clip, but the change and its lock-out still happen.
    const bool first = player_numb == 0;
    const bool others = player_numb >= 1 && player_numb <= 5;
    if (gearUp) {
        if (first)
            playClip(gearAnim.get(), "GearRaise", false, engine::PlayMode::StopAll);
        else if (others)
            playClip(gearAnim2.get(), "aircraft_landing_Gear", false, engine::PlayMode::StopAll);
        invoke(&HeliController::stopAnim, kGearLockOut);
    }
    if (land) {
        if (first)
            playClip(gearAnim.get(), "ladingGear", false, engine::PlayMode::StopAll);
        else if (others)
            playClip(gearAnim2.get(), "aircraft_landing_Gear", true, engine::PlayMode::StopAll);
        invoke(&HeliController::stopAnim, kGearLockOut);
        invoke(&HeliController::gearDownLocked, kGearTravel);
    }
}

void HeliController::play_Gear_anim() {
    // Fifty times the normal speed: the gear is up before the first frame is seen.
    auto fast = [](engine::Animation* anim, std::string_view clip) {
        if (!anim) return;
        if (engine::AnimationState* s = anim->state(clip)) {
            s->speed = 50;
            anim->play(clip);
        }
    };
    if (player_numb == 0)
        fast(gearAnim.get(), "GearRaise");
    else if (player_numb >= 1 && player_numb <= 5)
        fast(gearAnim2.get(), "aircraft_landing_Gear");
}

void HeliController::gearDownLocked() {
    // Lowered by the player and locked: felt as well as heard.
    if (isLandingGear) engine::Haptics::pulse(engine::Haptics::Pulse::GearLocked);
}

void HeliController::stopAnim() {
    gear_anim = true;
    // A button that slid away during the change stays away: showing it now would leave it
    // parked below the screen, and the height sample would take it for one already out.
    // It comes out again, sliding, once the aircraft is back between 3 and 40.
    if (landing_Gear_btn_anim) show(landingGear, true);
}

// ---- the brake button -------------------------------------------------------------------------

void HeliController::brake_btn_up() {
    if (!brake_btn_up_check) return;
    brake_btn_up_check = false;
    // The gear button shares this place and would shrink away under the brake for a second:
    // its label over the brake's read as neither. It goes at once.
    show(landingGear, false);
    playClip(anim_Brake_btn.get(), "brake_anim", false);
    show(brakeObj, true);
    brake_btn_down_check = true;
}

void HeliController::brake_btn_down() {
    if (!brake_btn_down_check) return;
    brake_btn_down_check = false;
    brake_btn_up_check = true;
    playClip(anim_Brake_btn.get(), "brake_anim", true);
    invoke(&HeliController::brakeObj_false, 0.67f);
}

void HeliController::brakeObj_false() {
    // Back on the ground before the slide ended (a bounce): the button is up again and stays.
    if (!brake_btn_up_check) return;
    show(brakeObj, false);
}

// ---- trigger volumes: the landing zone and the off-route volumes ---------------------------------

void HeliController::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    if (o.compareTag("landstay")) {
        if (isLandingGear)
            if (PlaySound* s = sound()) s->PlayBrakeSound();
    } else if (o.compareTag("box_Trig") && offRouteVolumesActive()) {
        show(alert_for_route, true);
        is_box_Trig = true;
        if (PlaySound* s = sound()) s->PlayOutOfRouteSound();
    }
}

void HeliController::onTriggerStay(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    if (o.compareTag("landstay")) {
        // Stopped in the zone completes the landing, gear up or down.
        if (speed <= kStopped && islanded_Success) {
            islanded_Success = false;
            invoke(&HeliController::leadToLandingCode, 0.2f);
        }
        // The hint to slow down belongs to an approach: gear down, the landing still to be
        // made, not crashed. A pass with the gear up, a take-off run from a landing already
        // made (the rescue of "Level5") or a wreck gets none, and any of them takes it away.
        const bool approach = isLandingGear && islanded_Success && !game::crashStands();
        if (!approach)
            show(landingtext, false);
        else if (speed >= kTooFastToStop)
            show(landingtext, true);
    } else if (o.compareTag("box_Trig") && offRouteVolumesActive()) {
        if (!game::session.isFailed && !game::reviveFlight()) boundry_timer();
    }
}

void HeliController::onTriggerExit(engine::Collider& other) {
    // Out of the landing zone (a go-around, a low pass), the hint to stop on it goes.
    if (other.gameObject().compareTag("landstay")) show(landingtext, false);
    if (!other.gameObject().compareTag("box_Trig")) return;
    count_down = kRouteCountdown;
    show(alert_for_route, false);
    is_box_Trig = false;
}

// ---- landing -----------------------------------------------------------------------------------

void HeliController::leadToLandingCode() {
    // A landing during the revive offer or after a failure does not count; it counts
    // again only once the revive re-arms islanded_Success.
    if (game::reviveOffered() || game::session.isFailed) return;
    if (PlaySound* s = sound()) s->PlayLandedSuccessfullySound();
    if (mCameraObj) mCameraObj->setEnabled(false);
    if (cockpitCamera) cockpitCamera->setEnabled(false);
    // The view the player cycled to (chase, lead) would draw over the landing shot: the
    // shot is the only camera left on, and the view button rests until the next scene.
    if (plane_activator* roster = plane_activator::instance.get()) roster->isCam_switch = false;
    std::vector<engine::Camera*> live;
    engine::Camera::allLive(live);
    for (engine::Camera* c : live)
        if (c != missionCompleteCamera.get()) c->setEnabled(false);
    if (engine::Camera* done = missionCompleteCamera.get()) {
        done->setEnabled(true);
        // It watches the aircraft stand still from where it was, not from its tail.
        done->transform().setParent(nullptr, true);
    }
    invoke(&HeliController::comp, 1.2f);
}

void HeliController::comp() {
    game::session.isComplete = true;
    mov_status = true;
}

// ---- route and altitude limits -------------------------------------------------------------------

void HeliController::altitudeLimit() {
    if (heightVal > static_cast<float>(alitude_limit_val)) {
        if (isLevel5() || failDelay) return;
        show(alert_for_Altitude, true);
        show(alert_for_route, true);
        boundry_timer();
    } else {
        show(alert_for_Altitude, false);
        // Inside an off-route volume the countdown goes on.
        if (!is_box_Trig) {
            count_down = kRouteCountdown;
            show(alert_for_route, false);
        }
    }
}

void HeliController::boundry_timer() {
    count_down -= Time::deltaTime;
    if (counter_text) counter_text->text = engine::format00(count_down);
    if (count_down <= 0) {
        show(alert_for_route, false);
        count_down = 0;
        failDelay = true;
        invoke(&HeliController::falseFailDelay, kFailDelay);
        // The altitude countdown runs only while above the limit; the off-route volumes'
        // countdown fails at any height.
        const float height = aircraft_obj ? aircraft_obj->transform().position().y : 0;
        game::session.fail(height > static_cast<float>(alitude_limit_val) ? game::Cause::TooHigh
                                                                          : game::Cause::OffRoute);
    }
}

void HeliController::exceedLimit() {
    boundry_alarming += Time::deltaTime;
    engine::Text* text = counter_val.get();
    if (boundry_alarming > kRouteFailure) {
        if (text) {
            text->setEnabled(true);
            text->text = "Mission Failed ";
        }
        game::session.fail(game::Cause::OffRoute);
        failDelay = true;
        invoke(&HeliController::falseFailDelay, kFailDelay);
        return;
    }
    if (!text) return;
    // The warning shows on every excursion, also one that resumes from earlier time.
    text->setEnabled(true);
    switch (static_cast<int>(boundry_alarming)) {
    case 1:
        text->text = "Move Back To Mission";
        break;
    case 2:
        text->text = "Mission Will Be Failed In Few Seconds ";
        break;
    default:
        break;
    }
}

void HeliController::falseFailDelay() {
    failDelay = false;
}
