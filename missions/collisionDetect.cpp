#include "missions/collisionDetect.h"

#include "aircraft/plane_activator.h"
#include "audio/PlaySound.h"
#include "cameras/SmoothFollow.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "game/SavedKeys.h"
#include "game/Session.h"
#include "missions/Game_Manager.h"
#include "missions/level5handler.h"

#include <algorithm>
#include <limits>

using engine::Prefs;

using engine::show;

namespace {

PlaySound* sound() {
    return PlaySound::instance.get();
}

// A splash sits just above the water where the aircraft went in.
constexpr engine::Vec3 kSplashRaise{0, 0.3f, 0};
constexpr int32_t kGroundPush = 15000;
constexpr int32_t kWaterPush = 2000;
constexpr int32_t kCashPickup = 100;
// The crash timer switches the behaviour off after this long.
constexpr float kCrashTimer = 1;
// Looking for water over a touched point of scenery: from this far above it down to a
// little under it.
constexpr float kAboveContact = 2;
constexpr float kBelowContact = 0.1f;

} // namespace

void collisionDetect::start() {
    instance = this;
    invoke(&collisionDetect::setActive, 1.1f);
}

// Until this has run, planeRgb is empty unless the scene set it, and a crash then raises its flags
// without moving the body.
void collisionDetect::setActive() {
    planeRgb = planeObj ? planeObj->get<engine::Rigidbody>() : nullptr;
}

void collisionDetect::update() {
    if (!planeCrash) return;
    t += engine::Time::deltaTime;
    if (t > kCrashTimer) {
        // Only this timer stops: contacts still arrive, so a revived aircraft can crash again.
        setEnabled(false);
        // Cleared so that the count begins at zero if the behaviour is enabled again.
        t = 0;
    }
}

void collisionDetect::onCollisionEnter(engine::Collision& c) {
    if (planeCrash || !c.gameObject) return;
    engine::GameObject& other = *c.gameObject;
    if (other.compareTag("Environment"))
        underWater(c.contact.point) ? waterCrash() : groundCrash();
    else if (other.compareTag("Water"))
        waterCrash();
    else if (Game_Manager::isFailed)
        return; // a failed mission is over: no rescue, no cash, no race after it
    else if (other.compareTag("boatMan"))
        rescueMan(other);
    else if (other.compareTag("popup"))
        cashPickup(other);
    else if (other.compareTag("racePlane"))
        racePlanePassed();
    else if (other.compareTag("racePlaneLast"))
        Game_Manager::isComplete = true;
}

// ---- crashes ------------------------------------------------------------------------------

// Water is water at every height. Its sheet is thin: an aircraft that drops onto it from a
// few units up passes the surface and meets the ground beneath within one physics step, and
// the ground's contact can come first. So scenery touched under a sheet of water counts as
// the water; a boat's hull or a shore above the surface stays scenery.
bool collisionDetect::underWater(engine::Vec3 point) const {
    const engine::PhysicsWorld* physics = engine::PhysicsWorld::current();
    if (!physics) return false;
    const engine::GameObject* self = planeObj ? planeObj.get() : &gameObject();
    engine::RaycastHit hit;
    if (!physics->raycast(point + engine::Vec3{0, kAboveContact, 0}, {0, -1, 0}, hit,
                          kAboveContact + kBelowContact, false, self))
        return false;
    const engine::GameObject* first = hit.gameObject();
    return first && first->compareTag("Water");
}

void collisionDetect::gravityOn() {
    // Before setActive has found the body there is nothing to hand to gravity.
    if (engine::Rigidbody* rb = planeRgb.get()) {
        // This has to come before applyForce, because a kinematic body does not respond to gravity
        // or forces.
        rb->setKinematic(false);
        rb->setUseGravity(true);
    }
}

void collisionDetect::crashedOnLand() {
    planeCrash = true;
    game::session.fail(game::Cause::Ground);
    set_failed_true();
    Prefs::setInt(keys::Failed, 1);
    isWaterDetected = false;
    gravityOn();
}

// The ground crash marks the wreck before running the whole sequence, which marks it again.
void collisionDetect::groundCrash() {
    crashedOnLand();
    planeCrashFtn();
}

void collisionDetect::planeCrashFtn() {
    crashedOnLand();
    if (!explodeOnce) return;
    explodeOnce = false;
    if (sF) sF->setEnabled(false);
    applyForce(kGroundPush);
    if (PlaySound* s = sound()) s->PlayCrashSound();
    engine::Haptics::pulse(engine::Haptics::Pulse::Crash);
    show(plane_Shadow, false);
}

void collisionDetect::waterCrash() {
    if (!planeCrash) engine::Haptics::pulse(engine::Haptics::Pulse::Crash);
    planeCrash = true;
    game::session.fail(game::Cause::Water);
    Prefs::setInt(keys::Failed, 1);
    getColliders();
    isWaterDetected = true;
    gravityOn();
    applyForce(kWaterPush);
    if (waterImpact && planeObj) {
        engine::GameObject& splash = engine::instantiate(
            *waterImpact, planeObj->transform().position() + kSplashRaise, transform().rotation());
        // The template waits hidden in the scene; its copy is the one seen.
        splash.setActive(true);
    }
    show(plane_Shadow, false);
}

void collisionDetect::set_failed_true() {
    Game_Manager::isFailed = true;
    // The wreck comes to rest on what it hit instead of sinking through it.
    if (planeObj)
        if (auto* box = planeObj->get<engine::BoxCollider>()) {
            box->isTrigger = false;
            box->refresh();
        }
}

// Undoes only the collider half of set_failed_true; the failed flag stays up until the revive
// clears it separately.
void collisionDetect::set_failed_true_copy() {
    if (planeObj)
        if (auto* box = planeObj->get<engine::BoxCollider>()) {
            box->isTrigger = true;
            box->refresh();
        }
}

// The cast to the base collider type catches boxes and the capsule alike and passes over the
// object's other components.
void collisionDetect::setCameraColliders(bool on) {
    if (cameraHelper)
        for (const auto& comp : cameraHelper->components())
            if (auto* col = dynamic_cast<engine::Collider*>(comp.get())) col->setEnabled(on);
    if (sF) sF->setEnabled(on);
}

void collisionDetect::getColliders() {
    setCameraColliders(false);
}

void collisionDetect::getColliders_copy() {
    setCameraColliders(true);
}

// The flag is spent even when no body has been found, so a later call in the same crash does not
// push either.
void collisionDetect::applyForce(int32_t aplyF) {
    if (!forceAp) return;
    forceAp = false;
    if (engine::Rigidbody* rb = planeRgb.get())
        rb->addForce(engine::Vec3::forward() * static_cast<float>(aplyF));
}

// ---- pickups and the race ----------------------------------------------------------------------

void collisionDetect::rescueMan(engine::GameObject& man) {
    // The mission clock stops first, so time cannot run out during the handover. The banner stays
    // 3 s, the fade from clear to black takes 2.5 s and racingFtn follows 5 s later: the controls
    // hidden here return after about 10.5 s.
    if (plane_activator* clock = plane_activator::instance.get()) clock->isTime_Based = false;
    invoke(&collisionDetect::moveToRace, 3.0f);
    if (level5handler* l5 = level5handler::instance.get()) show(l5->missionCompleteImg, true);
    if (Game_Manager* gm = Game_Manager::instance.get()) {
        show(gm->gamePlay, false);
        show(gm->joyStick, false);
    }
    man.setActive(false);
    if (PlaySound* s = sound()) s->PlayCollectSound();
}

void collisionDetect::moveToRace() {
    level5handler::fadeout = true;
    if (level5handler* l5 = level5handler::instance.get()) show(l5->missionCompleteImg, false);
}

void collisionDetect::cashPickup(engine::GameObject& cash) {
    if (PlaySound* s = sound()) s->PlayCollectSound();
    cash.setActive(false);
    if (level5handler* l5 = level5handler::instance.get()) show(l5->popupImg, true);
    // A tampered cash value near the top must not wrap round to a debt.
    const int64_t total = static_cast<int64_t>(Prefs::getInt(keys::p_Cash)) + kCashPickup;
    // The sum is made in 64 bits and then capped: 2147483600 + 100 gives 2147483700, stored as
    // 2147483647.
    Prefs::setInt(keys::p_Cash,
                  static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max())));
    invoke(&collisionDetect::popupfalse, 1.0f);
}

void collisionDetect::popupfalse() {
    if (level5handler* l5 = level5handler::instance.get()) show(l5->popupImg, false);
}

// Hides the plane the counter points at, not the object touched. As racingFtn shows planes 0 to 5,
// the first pass hides 0 and finds 1 already up; the sixth, with the counter at 5, is the first to
// reveal a new one, number 6. Indexes outside the list are skipped, but the counter still
// advances.
void collisionDetect::racePlanePassed() {
    if (level5handler* l5 = level5handler::instance.get()) {
        const int32_t c = l5->racePlaneCounter;
        auto at = [l5](int32_t i) -> engine::GameObject* {
            if (i < 0 || static_cast<size_t>(i) >= l5->racePlanes.size()) return nullptr;
            return l5->racePlanes[static_cast<size_t>(i)].get();
        };
        if (engine::GameObject* passed = at(c)) passed->setActive(false);
        if (engine::GameObject* next = at(c + 1)) next->setActive(true);
        l5->racePlaneCounter = c + 1;
    }
    if (PlaySound* s = sound()) s->PlayCollectSound();
}

// ---- lists ----------------------------------------------------------------------------------

void collisionDetect::fields(engine::Fields& f) {
    f("planeObj", planeObj);
    f("cameraHelper", cameraHelper);
    f("plane_Shadow", plane_Shadow);
    f("planeRgb", planeRgb);
    f("forceAp", forceAp);
    f("explodeOnce", explodeOnce);
    f("planeCrash", planeCrash);
    f("waterImpact", waterImpact);
    f("sF", sF);
    f("t", t);
}

// The timed steps moveToRace and popupfalse are listed too, so they can be run by name; setActive
// and applyForce are not listed.
void collisionDetect::operations(engine::Operations& o) {
    o("planeCrashFtn", [this] { planeCrashFtn(); });
    o("set_failed_true", [this] { set_failed_true(); });
    o("set_failed_true_copy", [this] { set_failed_true_copy(); });
    o("getColliders", [this] { getColliders(); });
    o("getColliders_copy", [this] { getColliders_copy(); });
    o("moveToRace", [this] { moveToRace(); });
    o("popupfalse", [this] { popupfalse(); });
}

void collisionDetect::staticFields(engine::Fields& f) {
    f("instance", instance);
    f("isWaterDetected", isWaterDetected);
}
