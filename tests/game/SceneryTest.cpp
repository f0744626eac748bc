// The scenery actors: the seagull strike that opens the seagull mission, the chain of
// checkpoint markers and its reward, and the small movers and timers.
#include "TestField.h"

#include "app/scenes/SceneKit.h"
#include "missions/Follow_Checkpoints.h"
#include "missions/LookAt.h"
#include "missions/Test.h"
#include "missions/Translate.h"
#include "missions/animateArrow.h"
#include "missions/destroyThis.h"
#include "missions/destroy_this.h"
#include "missions/moveToMenu.h"
#include "missions/segal_mov.h"
#include "missions/selfrotate.h"
#include "missions/staring_rotation.h"
#include "missions/triggerEnterRing.h"

#include <string>

using namespace gametest;
using engine::GameObject;
using engine::Time;
using engine::Vec3;
namespace kit = app::kit;

namespace {

// ---- the seagull mission's field ---------------------------------------------------------

// The seagull flies down the z axis at height 40; every aircraft number has its own
// point past the ring, so whichever is chosen the bird crosses the ring.
constexpr Vec3 kSeagullStart{0, 40, 60};
// The ring shares x and y with the bird's start and with the target points, and its z of 30 lies
// between 60 and the nearest target at -10. A straight flight therefore goes through its centre.
constexpr Vec3 kRingAt{0, 40, 30};
// This is an offset from the bird, since the view is its child. It moves with the bird until the
// strike detaches it.
constexpr Vec3 kViewOffset{0, 2, 6};
// Point 0 is at z -10 and point 6 at z -16. The differing depths keep the points apart without
// moving the flight path off the axis.
Vec3 targetPoint(int i) {
    return {0, 40, -10.0f - static_cast<float>(i)};
}

void buildSeagullField(engine::World& w) {
    // Ahead of the level flow, so the seagull reads the bars the mission starts with.
    GameObject& bird =
        kit::addMesh(w, {.name = "Seagull", .position = kSeagullStart, .tag = "segull", .collider = true});
    bird.add<engine::Rigidbody>();
    auto& mover = bird.add<segal_mov>();
    // Points are added in order, so target_obj[i] is "target" plus i. Seven entries make 0 to 6
    // the valid aircraft numbers; the tests use -1 and 7 as the values just outside.
    for (int i = 0; i < 7; ++i)
        mover.target_obj.emplace_back(
            &kit::addObject(w, {.name = "target" + std::to_string(i), .position = targetPoint(i)}));
    // Two spellings matter here: the bird's object is named "Seagull" and the view's "segull",
    // while "segull" is also the bird's tag. Lookups by name and by tag therefore reach different
    // objects.
    GameObject& view = kit::addObject(w, {.name = "segull", .parent = &bird, .position = kViewOffset});
    view.setActive(false);
    GameObject& smoke = kit::addObject(w, {.name = "SmokeTrail", .active = false});

    // The bird must exist before this call, but the ring has to wait until after it, because the
    // ring borrows its camera and controls from the Game_Manager built here.
    buildTestField(w);

    auto& gm = *w.findAny("Game_Manager")->get<Game_Manager>();
    // Set while the scene is still being built, so the level flow already finds it on when it
    // picks its intro in the first frames.
    gm.isSegull_level = true;
    gm.segull = &view;
    auto& ring =
        kit::addVolume(w, {.name = "Ring", .position = kRingAt, .size = {4, 4, 4}}).add<triggerEnterRing>();
    ring.activate_SmokeTrail = &smoke;
    ring.segull_obj = &view;
    ring.main_camera = gm.main_Camera;
    ring.game_play = gm.gamePlay;
    ring.joystick = gm.joyStick;
}

class SceneryTest : public FieldTest {
protected:
    // Only the build step of the Level1 entry is replaced. The rest of the list, including the
    // Menu scene that other flows load, stays as the base fixture made it.
    std::vector<engine::SceneEntry> sceneList() override {
        auto list = FieldTest::sceneList();
        list[kLevel1].build = buildSeagullField;
        return list;
    }

    segal_mov& seagull() { return *object("Seagull").get<segal_mov>(); }
    engine::Camera& mainCamera() { return *object("main_Camera").get<engine::Camera>(); }
    bool following() { return object("main_Camera").get<SmoothFollow>()->enabled(); }
    /// Run frames until `done` holds, at most `limit` seconds.
    template <class F> void until(F done, float limit) {
        // A second is counted as 60 frames, so a limit of 10 allows 600. The condition is tested
        // before each frame, so nothing runs if it already holds. Reaching the limit is not
        // reported, so the caller has to check the result itself.
        for (int n = 0; !done() && n < static_cast<int>(limit * 60); ++n) frames(1);
    }
};

struct SeagullCase {
    int32_t savedBars;
    int planeNumber;
    const char* target; ///< the chosen point, or "" for none
    bool flies;
};

TEST_F(SceneryTest, TheSeagullFliesAtTheChosenAircraftsPointOnlyWithEnergyLeft) {
    // The bars and the aircraft number are varied separately: one bar is the least that still
    // flies, 0 and -1 keep the bird still, and -1 and 7 are numbers with no point of their own.
    const SeagullCase cases[] = {
        {5, 0, "target0", true},   {1, 3, "target3", true}, {5, 6, "target6", true}, {0, 2, "target2", false},
        {-1, 2, "target2", false}, {5, -1, "", false},      {5, 7, "", false},
    };
    for (const SeagullCase& c : cases) {
        SCOPED_TRACE("bars " + std::to_string(c.savedBars) + ", aircraft " + std::to_string(c.planeNumber));
        // The value must be saved before load(), because the bird reads it at the start of the
        // mission.
        engine::Prefs::setInt(keys::health_Index, c.savedBars);
        load(c.planeNumber);
        frames(1);
        // The flag and the target do not depend on each other. With 5 bars and aircraft 7 the flag
        // is on but there is no target, so the bird stays put; with 0 bars it has target2 and
        // still does not move.
        EXPECT_EQ(seagull().mov, c.savedBars > 0);
        EXPECT_EQ(seagull().target ? seagull().target->name : std::string(), c.target);
        seconds(1);
        const float moved = distance(object("Seagull").transform().position(), kSeagullStart);
        if (c.flies)
            EXPECT_NEAR(moved, 5, 0.1f) << "5 units a second, straight at the point";
        else
            EXPECT_EQ(moved, 0);
    }
}

TEST_F(SceneryTest, TheStrikeHitsOnceSlowedDownThenGivesTheFlightBack) {
    engine::Prefs::setInt(keys::health_Index, 5);
    loadHeldAt({0, 20, 0});
    // Handles are used because the ring and the view are both destroyed before the test ends. A
    // handle then tests false, where a plain reference would dangle.
    const engine::Handle<triggerEnterRing> ring = object("Ring").get<triggerEnterRing>();
    const engine::ObjectRef view = &object("segull");

    // The level flow's intro: the seagull's view takes over, then time runs at half speed.
    seconds(2.1f);
    EXPECT_TRUE(view->activeInHierarchy());
    EXPECT_FALSE(mainCamera().enabled());
    EXPECT_FALSE(following());
    seconds(2.5f);
    EXPECT_EQ(Time::timeScale, 0.5f);
    EXPECT_FALSE(shown("gamePlay"));
    // The flag is true until the hit and false afterwards, so true here means that the ring can
    // still be struck.
    EXPECT_TRUE(ring->collide_once);

    Vec3 viewBefore{};
    // The position is stored on each check that still finds the ring unstruck, so viewBefore ends
    // up as the view's place just before the hit. That cannot be read later, when the bird is
    // already gone.
    until(
        [&] {
            if (!ring->collide_once) return true;
            viewBefore = view->transform().position();
            return false;
        },
        10);
    ASSERT_FALSE(ring->collide_once) << "the seagull never reached the ring";
    EXPECT_EQ(world().findAny("Seagull"), nullptr);
    ASSERT_TRUE(view) << "the view outlives the seagull";
    // The view must leave its parent before the bird is destroyed, or it would go with it. It must
    // also keep its world position: keeping only the local offset would put it at (0, 2, 6), far
    // from where the camera was looking.
    EXPECT_EQ(view->transform().parent(), nullptr);
    EXPECT_NEAR(distance(view->transform().position(), viewBefore), 0, 1e-4f);
    EXPECT_TRUE(shown("SmokeTrail"));
    EXPECT_TRUE(HeliController::isPlane_hitted) << "held still, the aircraft has not taken the jolt yet";
    EXPECT_EQ(Time::timeScale, 0.5f);

    // A second bird through the ring before it goes: no second hit.
    HeliController::isPlane_hitted = false;
    // This bird has the tag, the collider and the body of the first and sits in the middle of the
    // ring, so the spent collide_once is what must stop a second hit.
    GameObject& late =
        kit::addMesh(world(), {.name = "lateBird", .position = kRingAt, .tag = "segull", .collider = true});
    late.add<engine::Rigidbody>();
    frames(3);
    // A bird that scores a hit is destroyed, so finding this one still there is a further sign
    // that the ring ignored it.
    EXPECT_NE(world().findAny("lateBird"), nullptr);
    EXPECT_FALSE(HeliController::isPlane_hitted);

    // 0.5 scaled seconds at half speed: one second on the clock.
    seconds(0.85f);
    // Three frames and 0.85 seconds make 0.9 real seconds, or 0.45 scaled, just short of the 0.5
    // wait. The next 0.15 brings the total to 1.05 real seconds, just past it.
    EXPECT_EQ(Time::timeScale, 0.5f);
    EXPECT_FALSE(shown("gamePlay"));
    seconds(0.15f);
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(shown("gamePlay"));
    EXPECT_TRUE(shown("joyStick"));
    EXPECT_FALSE(mainCamera().enabled());

    // The main camera is back 0.8 scaled seconds after the hit; the rest went at full speed.
    seconds(0.35f);
    // The first 0.5 scaled seconds took one real second and the remaining 0.3 run at full speed,
    // so the camera is due 1.3 real seconds after the hit. The check is made at 1.4.
    EXPECT_TRUE(mainCamera().enabled());
    EXPECT_TRUE(following());
    EXPECT_FALSE(view);
    EXPECT_FALSE(ring);
    EXPECT_EQ(Time::timeScale, 1);
}

// ---- checkpoint markers -------------------------------------------------------------------

constexpr Vec3 kHome{0, 20, 0};
// The markers stand at z 50, 100, 150 and 200 and are 6 units across, so the aircraft touches at
// most one at a time, and none at home.
Vec3 markerAt(int i) {
    return {0, 20, 50.0f + 50.0f * static_cast<float>(i)};
}

class MarkerTest : public FieldTest {
protected:
    /// Markers 0 to 3 along the route, 0 and 1 shown, and their chain.
    void ready() {
        // Each call loads the scene afresh, so a test can call ready() inside a loop and get back
        // markers that an earlier round collected or destroyed.
        loadHeldAt(kHome);
        auto& chain = world().create("Follow_Checkpoints").add<Follow_Checkpoints>();
        for (int i = 0; i < 4; ++i) {
            GameObject& m = kit::addMesh(world(), {.name = "marker" + std::to_string(i),
                                                   .position = markerAt(i),
                                                   .size = {6, 6, 6},
                                                   .color = engine::Color::white(),
                                                   .collider = true,
                                                   .trigger = true,
                                                   .active = i < 2});
            // The number must equal the marker's index in the chain's list, because a collected
            // marker reports itself by this number and the chain searches onwards from there.
            m.add<destroy_this>().this_number = i;
            chain.checkpoints.emplace_back(&m);
        }
        // This frame lets the new components start; the tests use Chk_instance straight after
        // ready().
        frames(1);
    }
    // Hidden markers are found as well, and a destroyed one gives an empty reference. That is how
    // the tests tell "hidden" from "gone".
    engine::ObjectRef marker(int i) { return world().findAny("marker" + std::to_string(i)); }
    bool markerShown(int i) {
        engine::ObjectRef m = marker(i);
        return m && m->activeSelf();
    }
    std::string states() {
        std::string s;
        // Being gone is tested first, since an empty reference cannot be asked whether it is
        // active. With markers 0 and 1 shown and the others hidden the result is "sshh".
        for (int i = 0; i < 4; ++i) s += !marker(i) ? 'g' : (marker(i)->activeSelf() ? 's' : 'h');
        return s;
    }
    void flyInto(int i) {
        placeAt(markerAt(i));
        frames(2);
    }
    void goHome() {
        // Leaving the marker matters: the trigger reports an entry, so the next flyInto() of the
        // same marker counts as a new touch only after the aircraft has been outside it.
        placeAt(kHome);
        frames(2);
    }
};

TEST_F(MarkerTest, OnlyThePlayerCollectsAndTheChainRevealsTheNextHiddenMarker) {
    ready();
    ASSERT_EQ(Follow_Checkpoints::Chk_instance.get(),
              world().findAny("Follow_Checkpoints")->get<Follow_Checkpoints>());

    // The lower-case "player" shows that the tag must match exactly, including its case.
    for (const char* tag : {"Untagged", "Environment", "segull", "player"}) {
        SCOPED_TRACE(tag);
        aircraft().tag = tag;
        flyInto(0);
        EXPECT_EQ(Game_Manager::sprite_obj_count, 0);
        // A touch by the wrong tag must not use the marker up: its flag stays on and its collider
        // keeps working, so the real player can still collect it afterwards.
        EXPECT_TRUE(marker(0)->get<destroy_this>()->play_once);
        EXPECT_TRUE(marker(0)->get<engine::BoxCollider>()->enabled());
        EXPECT_FALSE(markerShown(2));
        goHome();
    }
    aircraft().tag = "Player";
    EXPECT_EQ(oneShots("collectSound"), 0);

    // Marker 0 reveals 2; 1 finds 2 already shown and reveals 3; 2 and 3 find nothing
    // hidden. The states of markers 0 to 3 once the collected one has gone: g gone,
    // s shown, h hidden.
    const char* after[] = {"gssh", "ggss", "gggs", "gggg"};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE("marker " + std::to_string(n));
        // The reference is taken before the marker is touched and kept through the checks. For
        // markers 2 and 3 the assertion below also proves that an earlier collection revealed
        // them, as both started hidden.
        engine::ObjectRef m = marker(n);
        ASSERT_TRUE(m && m->activeInHierarchy());
        flyInto(n);
        EXPECT_EQ(Game_Manager::sprite_obj_count, n + 1);
        EXPECT_EQ(oneShots("collectSound"), n + 1);
        // The collider goes off at once, although the marker stays visible for a moment, so flying
        // about inside it cannot collect it again.
        EXPECT_FALSE(m->get<engine::BoxCollider>()->enabled());
        EXPECT_EQ(m->get<engine::MeshRenderer>()->color, (engine::Color{0, 1, 0, 1}));
        EXPECT_TRUE(m->activeSelf()) << "it waits a moment before it goes";
        seconds(0.15f);
        EXPECT_EQ(states(), after[n]);
    }

    // Four markers: the top reward.
    Game_Manager::isComplete = true;
    // The count of 4 is turned into a score by the game manager in a frame after completion, so
    // one frame has to run before the score is read.
    frames(1);
    EXPECT_EQ(gm().current_score, 5000);
}

TEST_F(MarkerTest, AMarkerCountsOnceAndItsGreenGoesToTheChildThatDrawsIt) {
    ready();
    // A marker drawn by a child: the object itself has no renderer.
    GameObject& ring =
        kit::addVolume(world(), {.name = "ringMarker", .position = {0, 20, -60}, .size = {6, 6, 6}});
    // The parent is a bare volume with a collider, so the search for something to colour has to go
    // down to this child.
    kit::addMesh(world(), {.name = "ringLook", .parent = &ring});
    auto& counted = ring.add<destroy_this>();
    frames(1);

    // The handler is called directly, twice, with no frame between. No physics is involved, so it
    // is the marker's own state, not its disabled collider, that must refuse the second call.
    engine::Collider& hull = *aircraft().get<engine::CapsuleCollider>();
    counted.onTriggerEnter(hull);
    counted.onTriggerEnter(hull);
    EXPECT_EQ(Game_Manager::sprite_obj_count, 1);
    EXPECT_EQ(oneShots("collectSound"), 1);
    EXPECT_EQ(world().findAny("ringLook")->get<engine::MeshRenderer>()->color, (engine::Color{0, 1, 0, 1}));
    EXPECT_FALSE(ring.get<engine::BoxCollider>()->enabled());

    // Still there and touched again before it goes: nothing more.
    placeAt({0, 20, -60});
    frames(3);
    EXPECT_EQ(Game_Manager::sprite_obj_count, 1);
    EXPECT_EQ(oneShots("collectSound"), 1);
    // Together with the three frames above this makes 0.15 seconds, the same wait after which the
    // chain's markers are gone.
    seconds(0.1f);
    EXPECT_EQ(world().findAny("ringMarker"), nullptr);
}

// Markers 0 and 1 are shown in each case, so the outcome depends on j and on the state of markers
// 2 and 3 before the call.
struct RevealCase {
    int32_t j;
    const char* m2; ///< "hidden", "shown" or "gone" before the call
    const char* m3;
    bool shows2, shows3;
};

TEST_F(MarkerTest, TheRevealSkipsMarkersShownOrGone) {
    // The search starts after j and stops at the first hidden marker. With j 0 and both hidden
    // only 2 appears; with j 2 a hidden marker 2 is left behind and 3 appears. Number 3 has
    // nothing after it, and -1 changes nothing, although a search starting from 0 would have
    // reached marker 2.
    const RevealCase cases[] = {
        {0, "hidden", "hidden", true, false},  {1, "shown", "hidden", true, true},
        {0, "gone", "hidden", false, true},    {1, "gone", "gone", false, false},
        {2, "hidden", "hidden", false, true},  {2, "shown", "shown", true, true},
        {3, "hidden", "hidden", false, false}, {-1, "hidden", "hidden", false, false},
    };
    for (const RevealCase& c : cases) {
        SCOPED_TRACE("j " + std::to_string(c.j) + ", marker 2 " + c.m2 + ", marker 3 " + c.m3);
        ready();
        // "hidden" needs no action, because ready() already leaves markers 2 and 3 that way. The
        // frame after the loop lets a destroyed marker go before the chain is called.
        for (auto [i, state] : {std::pair{2, c.m2}, std::pair{3, c.m3}}) {
            if (std::string(state) == "shown") marker(i)->setActive(true);
            if (std::string(state) == "gone") engine::destroy(*marker(i));
        }
        frames(1);
        Follow_Checkpoints::Chk_instance->activate_checkpoint(c.j);
        EXPECT_EQ(markerShown(2), c.shows2);
        EXPECT_EQ(markerShown(3), c.shows3);
    }
}

// ---- movers and timers -------------------------------------------------------------------------

class ActorTest : public FieldTest {
protected:
    GameObject& spawn(const char* name, Vec3 at = {}) {
        return kit::addObject(world(), {.name = name, .position = at});
    }
};

// At full speed selfrotate turns 0.5 degrees a frame, so 30 frames give 15 degrees, half that at
// scale 0.5 and none at scale 0.
struct PaceCase {
    float timeScale;
    float selfrotateDegrees; ///< after 30 frames
};

TEST_F(ActorTest, TranslateStepsPerFrameWhileSelfrotateFollowsScaledTime) {
    for (const PaceCase& c : {PaceCase{1, 15}, PaceCase{0.5f, 7.5f}, PaceCase{0, 0}}) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale));
        // The reload also has to bring the time scale back to 1: the last case follows one that
        // ran at 0.5, yet still expects a full 0.5 degrees from its first frame.
        loadHeldAt(kHome);
        auto& drift = spawn("drift", {10, 5, 0}).add<Translate>();
        drift.RotationSpeedZ = 2;
        drift.TranslationSpeedZ = 0.5f;
        // One quarter turn then a step forward: the step follows the new heading.
        auto& corner = spawn("corner").add<Translate>();
        corner.RotationSpeedY = 90;
        corner.TranslationSpeedZ = 1;
        auto& spin = spawn("spin").add<selfrotate>();
        frames(1);
        // Switched off after a single frame, so exactly one turn and one step are left to measure.
        corner.setEnabled(false);
        Time::timeScale = c.timeScale;
        frames(30);

        EXPECT_NEAR(drift.transform().localEulerAngles().z, 62, 1e-2f) << "31 frames of 2 degrees";
        // 31 steps of 0.5 make 15.5, even at time scale 0, since the step goes by frames. The turn
        // is about z, so it does not bend the path along z.
        EXPECT_NEAR(distance(drift.transform().position(), {10, 5, 15.5f}), 0, 1e-3f);
        EXPECT_NEAR(corner.transform().localEulerAngles().y, 90, 1e-3f);
        // After the quarter turn forward is world x, hence (1, 0, 0). Stepping before turning
        // would have ended at (0, 0, 1).
        EXPECT_NEAR(distance(corner.transform().position(), {1, 0, 0}), 0, 1e-4f);
        const float z = spin.transform().localEulerAngles().z;
        EXPECT_NEAR(z, 0.5f + c.selfrotateDegrees, 1e-2f) << "first frame at full speed, then scaled";
    }
}

TEST_F(ActorTest, StaringMovementTurnsAgainstTheStickAndMovesAlongItsOwnZ) {
    loadHeldAt(kHome);
    auto& follower = spawn("follower").add<staring_rotation>();
    follower.transform().setLocalEulerAngles({0, 90, 0});
    // The stick's x is taken off the roll, so 10 gives -10, read back as 350. Its y is the
    // distance moved, so 2 gives two units along the object's own z.
    Aircraft_Handle::position = {10, 2};
    // The finder is given a name and offered the component's operations; fn is filled in when one
    // matches. The test therefore also covers the name under which the operation can be reached.
    engine::OperationFinder op("staring_movement");
    follower.operations(op);
    ASSERT_TRUE(op.fn);
    // Called once by hand, without running a frame, so the whole stick value is applied in this
    // single step.
    op.fn();
    EXPECT_NEAR(follower.transform().localEulerAngles().z, 350, 1e-3f);
    EXPECT_NEAR(distance(follower.transform().position(), {2, 0, 0}), 0, 1e-4f)
        << "own z points along world x";
}

TEST_F(ActorTest, TheArrowSwapsFramesEveryPointSevenSeconds) {
    loadHeldAt(kHome);
    GameObject& arrows = spawn("arrows");
    auto& a1 = *kit::addMesh(world(), {.name = "Arrow1", .parent = &arrows}).get<engine::MeshRenderer>();
    auto& a2 = *kit::addMesh(world(), {.name = "Arrow2", .parent = &arrows}).get<engine::MeshRenderer>();
    // The second arrow starts off, so the two renderers are already opposite and each swap keeps
    // exactly one visible.
    a2.setEnabled(false);
    auto& blink = arrows.add<animateArrow>();
    blink.Arrow1 = &a1;
    blink.Arrow2 = &a2;
    frames(1); // it starts here
    struct At {
        float seconds;
        bool arrow1;
    };
    float now = 0;
    // The swaps fall at 0.7, 1.4 and 2.1 seconds. Each sample lies 0.05 seconds before or after
    // one of them, so a period that is slightly off shows up.
    for (const At& at :
         {At{0.65f, true}, At{0.75f, false}, At{1.35f, false}, At{1.45f, true}, At{2.15f, false}}) {
        // The table holds times since the start, so only the difference from the previous sample
        // is run.
        seconds(at.seconds - now);
        now = at.seconds;
        SCOPED_TRACE(now);
        EXPECT_EQ(a1.enabled(), at.arrow1);
        EXPECT_EQ(a2.enabled(), !at.arrow1);
        EXPECT_EQ(blink.isActive, at.arrow1);
    }
}

// The waits are 6 and 4 scaled seconds, so at half speed they last 12 and 8 real ones.
struct TimerCase {
    float timeScale;
    float destroyAfter, menuAfter; ///< real seconds
};

TEST_F(ActorTest, DestroyThisAndMoveToMenuWaitScaledSeconds) {
    for (const TimerCase& c : {TimerCase{1, 6, 4}, TimerCase{0.5f, 12, 8}}) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale));
        loadHeldAt(kHome);
        const engine::ObjectRef puff = &spawn("puff");
        puff->add<destroyThis>();
        frames(1);
        Time::timeScale = c.timeScale;
        // The check brackets the moment: 0.1 seconds before it the object is still there, and 0.1
        // seconds after it the object is gone.
        seconds(c.destroyAfter - 0.1f);
        EXPECT_TRUE(puff);
        seconds(0.2f);
        EXPECT_FALSE(puff);

        // A fresh field keeps the two timers apart. The load at the top of the loop likewise
        // brings the second case back from the menu, where the first one ended.
        loadHeldAt(kHome);
        spawn("menuTimer").add<moveToMenu>();
        frames(1);
        Time::timeScale = c.timeScale;
        seconds(c.menuAfter - 0.1f);
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "Level1");
        seconds(0.2f);
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    }
}

TEST_F(ActorTest, LookAtFacesWhicheverObjectIsThePlayerNow) {
    loadHeldAt(kHome);
    auto& watcher = spawn("watcher", {50, 20, 0}).add<LookAt>();
    auto facing = [&](Vec3 p) {
        const Vec3 want = (p - watcher.transform().position()).normalized();
        // Both vectors have length 1, so the dot product is 1 when they point the same way. A
        // margin of 1e-4 allows an error of about 0.8 degrees.
        return dot(watcher.transform().forward(), want);
    };
    frames(2);
    EXPECT_NEAR(facing(kHome), 1, 1e-4f);

    placeAt({50, 20, 80});
    frames(2);
    EXPECT_NEAR(facing({50, 20, 80}), 1, 1e-4f);

    // The aircraft stands down and another object takes the tag: the watcher turns to it.
    aircraft().setActive(false);
    spawn("standIn", {50, 60, 0}).tag = "Player";
    frames(2);
    EXPECT_NEAR(facing({50, 60, 0}), 1, 1e-4f);

    // Nothing tagged at all: it keeps its last heading.
    world().findAny("standIn")->setActive(false);
    frames(2);
    EXPECT_NEAR(facing({50, 60, 0}), 1, 1e-4f);
}

TEST_F(ActorTest, TestLogsTheThreeAxesEveryFrame) {
    loadHeldAt(kHome);
    spawn("probe").add<::Test>(); // the base fixture is also a Test
    engine::TouchInput::holdAxis("Horizontal", 1);
    engine::TouchInput::holdAxis("Vertical", -0.5f);
    frames(1);
    // The first frame lets the probe start and may log lines of its own. Clearing here leaves
    // exactly two frames of output to compare.
    engine::Log::clear();
    frames(2);
    std::vector<std::string> mine;
    // The rest of the field may log too, so only lines that begin with one of the three prefixes
    // are kept; rfind with position 0 matches at the start of the line alone.
    for (const std::string& l : engine::Log::lines())
        if (l.rfind("Muse X : ", 0) == 0 || l.rfind("V : ", 0) == 0 || l.rfind("H : ", 0) == 0)
            mine.push_back(l);
    // Order counts as well as content: each frame logs the three lines in this sequence. The first
    // axis was never held, so it reads 0.
    const std::vector<std::string> want = {"Muse X : 0", "V : -0.5", "H : 1",
                                           "Muse X : 0", "V : -0.5", "H : 1"};
    EXPECT_EQ(mine, want);
}

} // namespace
