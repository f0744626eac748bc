#include "missions/getPosition.h"

#include "ads/GoogleAdMobController.h"
#include "aircraft/HeliController.h"
#include "cameras/SmoothFollow.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "game/SavedKeys.h"
#include "game/Session.h"
#include "missions/Game_Manager.h"
#include "missions/collisionDetect.h"
#include "missions/level5handler.h"

using engine::Vec3;

namespace {

// A full ring lasts 1 / 0.3, about 3.3 seconds of scaled time.
constexpr float kRingPerSecond = 0.3f;
// The landing may trigger again this long after the video starts.
constexpr float kLandingRearm = 5;
constexpr float kReviveSpeed = 0.4f;

struct Checkpoint {
    float from, to; // local z range, bounds included
    Vec3 position;
};

constexpr float kLow = -1e30f;
constexpr float kHigh = 1e30f;

// Each route's checkpoints by local z, tested in this order, the first match winning:
// the aircraft goes back to the last one it passed, or the first if it passed none.
constexpr Checkpoint kLevel1[] = {
    {87, 327, {0.21f, 9.3f, 87}},
    {327, 438, {-2, -21, 327}},
    {438, kHigh, {2, -28, 438}},
    {kLow, 87, {0.21f, 9.3f, 87}},
};
constexpr Checkpoint kLevel2[] = {
    {171, 537, {-4, -21, 171}},
    {537, 843, {-27, -56, 537}},
    {843, kHigh, {-80, -79, 843}},
    {kLow, 171, {-4, -21, 171}},
};
constexpr Checkpoint kLevel3[] = {
    {161, 594, {-1, -22, 161}},
    {594, 1043, {-3, -52, 594}},
    {1043, kHigh, {47, -85, 1043}},
    {kLow, 161, {-1, -22, 161}},
};
constexpr Checkpoint kLevel45[] = {
    {-335, 121, {-786, 16, -335}},
    {121, kHigh, {-644, 47, 121}},
    {kLow, -335, {-786, 16, -335}},
};

// The rescue of "Level5" flies from the coastal runway (z 280 to 660) straight out along
// x -644, heading 0, to the man in the sea at z 1100. A revive there goes back to the last
// of these points on that way the aircraft had passed (over the runway's start if none),
// at a height to fly on from: the timed flight's checkpoints lie 1000 units back, most of
// the rescue's two minutes away.
constexpr Checkpoint kRescue[] = {
    {300, 500, {-644, 20, 300}},   {500, 700, {-644, 20, 500}},  {700, 900, {-644, 18, 700}},
    {900, kHigh, {-644, 16, 900}}, {kLow, 300, {-644, 20, 300}},
};

bool holds(const Checkpoint& c, float z) {
    // "Below" and "above" are strict; the closed ranges take their bounds. Not a number
    // lies in no range.
    if (c.from == kLow) return z < c.to;
    if (c.to == kHigh) return z > c.from;
    return z >= c.from && z <= c.to;
}

template <size_t N> std::optional<Vec3> match(const Checkpoint (&route)[N], float z) {
    for (const Checkpoint& c : route)
        if (holds(c, z)) return c.position;
    return std::nullopt;
}

engine::GameObject* reviveDialogue() {
    Game_Manager* gm = Game_Manager::instance.get();
    return gm ? gm->reviveDlg.get() : nullptr;
}

} // namespace

getPosition& getPosition::classDefault() {
    static getPosition fallback;
    return fallback;
}

getPosition& getPosition::freshDefault() {
    getPosition& d = classDefault();
    d.isRevive = false;
    d.isCounter = false;
    return d;
}

std::optional<Vec3> getPosition::revivePoint(std::string_view scene, float z) {
    if (scene == "Level1") return match(kLevel1, z);
    if (scene == "Level2") return match(kLevel2, z);
    if (scene == "Level3") return match(kLevel3, z);
    if (scene == "Level4" || scene == "Level5") return match(kLevel45, z);
    return std::nullopt;
}

Vec3 getPosition::rescueRevivePoint(float z) {
    // Not a number falls through to the first point.
    return match(kRescue, z).value_or(kRescue[0].position);
}

void getPosition::start() {
    instance1 = this;
}

void getPosition::onDestroy() {
    // A link to a destroyed revive reads as the class default again, not as nothing.
    if (instance1.get() == this) instance1 = &classDefault();
}

void getPosition::setCounterFill(float fill) {
    if (counterImg)
        if (auto* img = counterImg->get<engine::Image>()) img->fillAmount = fill;
}

void getPosition::lateUpdate() {
    engine::GameObject* dlg = reviveDialogue();
    if (isCounter) {
        auto* img = counterImg ? counterImg->get<engine::Image>() : nullptr;
        if (!img) return;
        img->fillAmount += engine::Time::deltaTime * -kRingPerSecond;
        if (img->fillAmount <= 0) {
            // Nobody answered: the failure goes ahead, and the level flow's failed
            // dialogue follows now that the offer is gone.
            if (dlg) dlg->setActive(false);
            Game_Manager::isFailed = true;
        }
    } else if (dlg && dlg->activeSelf()) {
        setCounterFill(1);
        dlg->setActive(false);
    }
}

void getPosition::playVideo() {
    invoke(&getPosition::makiFalse, kLandingRearm);
    isCounter = false;
    const engine::PlatformKind kind = engine::Platform::kind();
    if (GoogleAdMobController* ad = GoogleAdMobController::_instance.get()) {
        // The revive is the rewarded video's reward; closing it early lets the failure go ahead.
        engine::Handle<getPosition> self(this);
        ad->watchRewarded(
            [self] {
                if (getPosition* p = self.get()) p->videoWatched();
            },
            [self] {
                if (getPosition* p = self.get()) p->videonotWatchedTest();
            });
    } else if (kind == engine::PlatformKind::Desktop || kind == engine::PlatformKind::Editor) {
        // A mission built without the ad controller (a scene tried on its own): granted at once.
        videoWatched();
    } else {
        // On the phone this button alone grants nothing; the rewarded video's reward
        // is what calls videoWatched.
        Game_Manager::isFailed = true;
    }
}

void getPosition::videonotWatchedTest() {
    if (engine::GameObject* dlg = reviveDialogue()) dlg->setActive(false);
    Game_Manager::isFailed = true;
}

void getPosition::videoWatched() {
    HeliController::count_down = 10;

    Game_Manager::isFailed = false;
    // Flying again: the next failure has its own cause.
    game::session.cause = game::Cause::None;
    if (engine::GameObject* dlg = reviveDialogue()) dlg->setActive(false);
    setCounterFill(1);

    if (collisionDetect* crash = collisionDetect::instance.get()) {
        crash->set_failed_true_copy();
        crash->getColliders_copy();
        crash->planeCrash = false;
        crash->explodeOnce = true;
        crash->forceAp = true;
    }

    engine::Prefs::setInt(keys::Failed, 0);

    HeliController* h = heliCtrl.get();
    if (h) {
        if (h->Throttle) h->Throttle->value = kReviveSpeed;
        h->speed = kReviveSpeed;
        h->isGravity = false;
    }

    if (auto* body = gameObject().get<engine::Rigidbody>()) {
        body->setKinematic(true);
        body->setUseGravity(false);
        body->setVelocity({});
        body->setAngularVelocity({});
    }

    revivePosSet();
    transform().setLocalEulerAngles({0, 0, 0});
    if (h) h->rot = {0, 0, 0};

    if (mainCamera)
        if (auto* follow = mainCamera->get<SmoothFollow>()) follow->setEnabled(true);

    if (h) h->isNatureLines = true;
    isRevive = false;
}

void getPosition::makiFalse() {
    // Past the timed flight of "Level5" there is no landing left to make: the rescue ends at
    // the man and the race at its finish. A landing opened again here would raise a complete
    // flag that nothing takes up, and that would then stand in for the end of the race.
    if (const level5handler* l5 = level5handler::instance.get(); l5 && l5->timedFlightDone()) return;
    if (HeliController* h = heliCtrl.get()) h->islanded_Success = true;
}

void getPosition::revivePosSet() {
    engine::Transform& t = transform();
    const float z = t.localPosition.get().z;
    const std::string_view scene = engine::SceneManager::activeSceneName();
    const level5handler* l5 = level5handler::instance.get();
    if (scene == "Level5" && l5 && l5->rescueUnderway())
        t.localPosition = rescueRevivePoint(z);
    else if (auto p = revivePoint(scene, z))
        t.localPosition = *p;
}

void getPosition::fields(engine::Fields& f) {
    f("isRevive", isRevive);
    f("mainCamera", mainCamera);
    f("counterImg", counterImg);
    f("isCounter", isCounter);
    f("heliCtrl", heliCtrl);
}

void getPosition::operations(engine::Operations& o) {
    o("playVideo", [this] { playVideo(); });
    o("videonotWatchedTest", [this] { videonotWatchedTest(); });
    o("videoWatched", [this] { videoWatched(); });
}

void getPosition::staticFields(engine::Fields& f) {
    f("instance1", instance1);
}
