#include "missions/level5handler.h"

#include "aircraft/HeliController.h"
#include "aircraft/plane_activator.h"
#include "audio/PlaySound.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "frontend/gamePlayPurcheHandler.h"
#include "game/Session.h"
#include "missions/Game_Manager.h"
#include "missions/collisionDetect.h"
#include "missions/getPosition.h"

#include <cstddef>

using engine::show;
using engine::showAt;
using engine::Time;

namespace {

// The fade picture goes from clear to black (and back) in 2.5 s.
constexpr float kFadeRate = 0.4f;
// The race begins this long after the screen has gone black.
constexpr float kRaceDelay = 5;
// A race held by a revive on offer looks again this often.
constexpr float kRaceRetry = 0.5f;
// The rescue's clock.
constexpr float kRescueTime = 120;
// The boat's instruction comes up within this distance of it.
constexpr float kBoatNear = 300;
// A countdown text at or below this alpha has faded out.
constexpr float kFadedAlpha = 0.1f;
constexpr std::ptrdiff_t kCountdownFirst = 3;
constexpr std::ptrdiff_t kRacePlanesShown = 6;

void enable(const engine::Handle<engine::Camera>& c, bool on) {
    if (c) c->setEnabled(on);
}

// The rival's speed by the waypoint it is heading for; false at the waypoints (0, 6, 12,
// 24, 36) where it keeps the speed it has.
bool rivalSpeedAt(int p, float& speed) {
    if (p >= 1 && p <= 5)
        speed = 7;
    else if (p >= 7 && p <= 11)
        speed = 10;
    else if (p >= 13 && p <= 23)
        speed = static_cast<float>(p) / 1.5f;
    else if ((p >= 25 && p <= 35) || p >= 37)
        speed = static_cast<float>(p) * 0.5f;
    else
        return false;
    return true;
}

// The mission has failed, or is failing while its revive is offered or on its way: the way
// to the race waits for the revive, and a failed mission never gets there.
bool failing() {
    const getPosition* revive = getPosition::instance1.get();
    const collisionDetect* crash = collisionDetect::instance.get();
    return game::session.isFailed || (revive && revive->isCounter) || (crash && crash->planeCrash);
}

engine::Text* textAt(const std::vector<engine::ObjectRef>& list, std::ptrdiff_t i) {
    if (i < 0 || static_cast<size_t>(i) >= list.size()) return nullptr;
    engine::GameObject* o = list[static_cast<size_t>(i)].get();
    return o ? o->get<engine::Text>() : nullptr;
}

// A countdown text has had its turn once it is up and its own fade has taken it out.
bool faded(const std::vector<engine::ObjectRef>& list, std::ptrdiff_t i) {
    engine::Text* t = textAt(list, i);
    return t && t->gameObject().activeSelf() && t->color.a <= kFadedAlpha;
}

// The faded text goes away ready for another turn, and the next one comes up.
void handOn(const std::vector<engine::ObjectRef>& list, std::ptrdiff_t from, std::ptrdiff_t to) {
    if (engine::Text* t = textAt(list, from)) t->color.a = 1;
    showAt(list, from, false);
    showAt(list, to, true);
}

} // namespace

// ---- start-up -------------------------------------------------------------------------

void level5handler::start() {
    show(greenPointer, true);
    show(purplePointer, false);
    fadein = false;
    fadeout = false;
    instance = this;
    racePlaneCounter = 0;
}

// ---- the rescue ----------------------------------------------------------------------------

void level5handler::GotItFtn() {
    rescueStarted_ = true;
    show(cylinder, true);
    show(greenPointer, false);
    show(xbtn1, true);
    show(arrowcube, false);
    show(rescueBoatText, false);

    Game_Manager* gm = Game_Manager::instance.get();
    if (gm) {
        show(gm->gamePlay, true);
        show(gm->joyStick, true);
    }
    // Still timed: the rescue has its own two minutes.
    if (plane_activator* clock = plane_activator::instance.get()) clock->missionTime = kRescueTime;
    Time::timeScale = 1;
    // The timed landing's completion paused the aircraft's loops; the rescue flies on, so
    // they come back as after a pause.
    if (PlaySound* s = PlaySound::instance.get()) {
        s->PlaneSoundCheck();
        s->flySoundCheck();
    }

    HeliController* h = HeliController::instance.get();
    if (h) {
        h->islanded_Success = false;
        enable(h->mCameraObj, true);
        enable(h->cockpitCamera, false);
        enable(h->missionCompleteCamera, false);
        // The landing camera rides along from now on, ready for the next landing.
        if (h->missionCompleteCamera)
            if (engine::GameObject* player = gameObject().world().findWithTag("Player"))
                h->missionCompleteCamera->transform().setParent(&player->transform());
    }

    // The timed landing's complete flag has done its work; the rescue starts clean.
    game::session.isComplete = false;
    game::session.isFailed = false;

    if (h) {
        h->mov_status = false;
        if (h->Throttle) h->Throttle->value = 0;
        h->speed = 0;
        h->isNatureLines = true;
        // The hint to slow down belonged to the landing just made; left up, it would sit
        // over the rescue and the race countdown.
        show(h->landingtext, false);
    }
    // The completion took the 2x button's looks away; the mission goes on at normal speed,
    // so the button comes back showing 1x.
    if (gamePlayPurcheHandler* boost = gamePlayPurcheHandler::instance.get()) {
        show(boost->Btn1X, true);
        show(boost->Btn2X, false);
    }
}

engine::GameObject* level5handler::objective() const {
    if (raceStarted_) {
        if (racePlaneCounter < 0 || static_cast<size_t>(racePlaneCounter) >= racePlanes.size())
            return nullptr;
        const engine::ObjectRef& next = racePlanes[static_cast<size_t>(racePlaneCounter)];
        return engine::shown(next) ? next.get() : nullptr;
    }
    return rescueStarted_ && engine::shown(cylinder) ? cylinder.get() : nullptr;
}

// ---- the race ------------------------------------------------------------------------------

void level5handler::racingFtn() {
    // A failed mission is over; one whose revive is still on offer starts the race once
    // the aircraft is flying again.
    if (game::session.isFailed) return;
    if (failing()) {
        invoke(&level5handler::racingFtn, kRaceRetry);
        return;
    }
    raceDue_ = false;
    raceStarted_ = true;
    showAt(countDown, kCountdownFirst, true);
    showAt(racingPlane, game::session.plane_number, true);
    for (std::ptrdiff_t i = 0; i < kRacePlanesShown; ++i) showAt(racePlanes, i, true);
    if (HeliController* h = HeliController::instance.get()) h->afterBoatRescue();

    Game_Manager* gm = Game_Manager::instance.get();
    plane_activator* clock = plane_activator::instance.get();
    if (gm) show(gm->gamePlay, true);
    // A clock at 0 also means a failure in the race offers no revive.
    if (clock) clock->missionTime = 0;
    fadein = true;
    if (clock) clock->isTime_Based = false;
    if (gm) show(gm->joyStick, true);
}

void level5handler::update() {
    // The end of the race: the level flow's completion handling ran at the timed landing
    // and runs once per scene, so the complete flag of the race's last plane goes to the
    // level flow's race end, which presents the mission's completion once (see
    // Game_Manager::completeRace).
    if (raceStarted_ && game::session.isComplete && !game::session.isFailed && !game::session.isPause)
        if (Game_Manager* gm = Game_Manager::instance.get()) gm->completeRace();
}

// ---- after every update -----------------------------------------------------------------------

void level5handler::lateUpdate() {
    fades();
    boatInstruction();
    countdown();
    rivalSpeed();
}

void level5handler::fades() {
    engine::Image* img = fadingImg ? fadingImg->get<engine::Image>() : nullptr;
    const float dt = Time::deltaTime;
    if (fadein) {
        if (img && img->color.a >= 0) img->color.a += dt * -kFadeRate;
        return;
    }
    if (!fadeout && !raceDue_) return;
    // The failed dialogue and the revive offer are not hidden behind the black: the fade
    // waits where it is, out of sight, until the aircraft flies again.
    if (failing()) {
        show(fadingImg, false);
        return;
    }
    if (!fadeout) {
        show(fadingImg, true);
        return;
    }

    HeliController* h = HeliController::instance.get();
    // Level and still while the screen goes black.
    if (h) h->allowRotation = false;
    show(fadingImg, true);
    if (img && img->color.a <= 1) {
        img->color.a += dt * kFadeRate;
        return;
    }
    // Black (or no picture to fade): the race starts at its start line, gear out.
    if (h && !h->isLandingGear) h->landingDownGear();
    fadeout = false;
    raceDue_ = true;
    invoke(&level5handler::racingFtn, kRaceDelay);
}

void level5handler::boatInstruction() {
    if (!passinginstr || passinginstr->activeSelf() || !boat || Time::timeScale == 0) return;
    engine::GameObject* player = gameObject().world().findWithTag("Player");
    if (player && engine::distance(player->transform().position(), boat->transform().position()) < kBoatNear)
        show(passinginstr, true);
}

void level5handler::countdown() {
    // One step a frame, in this order; each text fades on its own while it is up.
    if (faded(countDown, 2)) {
        handOn(countDown, 2, 1);
    } else if (faded(countDown, 1)) {
        handOn(countDown, 1, 0);
        if (HeliController* h = HeliController::instance.get()) h->allowRotation = true;
    } else if (faded(countDown, 3)) {
        handOn(countDown, 3, 2);
    } else if (faded(countDown, 0)) {
        handOn(countDown, 0, -1);
        if (engine::WaypointMover* rival = engine::WaypointMover::instance.get()) rival->startMoving();
        show(fadingImg, false);
    }
}

void level5handler::rivalSpeed() {
    engine::WaypointMover* rival = engine::WaypointMover::instance.get();
    float s = 0;
    if (rival && rivalSpeedAt(rival->currentWaypoint(), s)) rival->changeSpeed(s);
}

// ---- lists ----------------------------------------------------------------------------------

void level5handler::fields(engine::Fields& f) {
    f("rescueBoatText", rescueBoatText);
    f("cylinder", cylinder);
    f("greenPointer", greenPointer);
    f("purplePointer", purplePointer);
    f("racePlanes", racePlanes);
    f("racePlaneCounter", racePlaneCounter);
    f("fadingImg", fadingImg);
    f("xbtn1", xbtn1);
    f("arrowcube", arrowcube);
    f("racingPlane", racingPlane);
    f("popupImg", popupImg);
    f("boat", boat);
    f("passinginstr", passinginstr);
    f("countDown", countDown);
    f("missionCompleteImg", missionCompleteImg);
}

void level5handler::operations(engine::Operations& o) {
    o("GotItFtn", [this] { GotItFtn(); });
    o("racingFtn", [this] { racingFtn(); });
}

void level5handler::staticFields(engine::Fields& f) {
    f("instance", instance);
    f("fadein", fadein);
    f("fadeout", fadeout);
}
