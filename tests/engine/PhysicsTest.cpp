#include "engine/physics/Physics.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

/// Logs every physics event as "<frame> <object> <hook> <other object>".
class Probe : public Behaviour {
    ENGINE_COMPONENT(Probe)
public:
    // May stay null: the probe then logs nothing but still runs its handlers and keeps its last
    // collision.
    Lines* log = nullptr;
    // Runs after the event has been logged, so a handler may destroy or disable objects without
    // losing the line that triggered it.
    std::function<void(Probe&, Collider&)> onEnter;
    std::function<void(Probe&, Collider&)> onStay;
    // A copy of the latest contact, overwritten by the next one. It refers to the other side's
    // collider and body, so read it while those objects still exist.
    Collision lastCollision{};

    void onTriggerEnter(Collider& o) override {
        note("enter", o);
        if (onEnter) onEnter(*this, o);
    }
    void onTriggerStay(Collider& o) override {
        note("stay", o);
        if (onStay) onStay(*this, o);
    }
    void onTriggerExit(Collider& o) override { note("exit", o); }
    void onCollisionEnter(Collision& c) override {
        note("contact", *c.collider);
        lastCollision = c;
    }

private:
    // Stamps the line with the frame in which the event is delivered, which need not be a frame
    // with a physics step: an Exit handed over while a frame ends carries that frame's number.
    void note(const char* hook, Collider& other) {
        if (log)
            log->push_back(std::to_string(Time::frameCount) + " " + gameObject().name + " " + hook + " " +
                           other.gameObject().name);
    }
};

// Gives a test a fresh world, physics system and log. The world must be declared before the
// system, because the reference is initialised by a call on the world.
class PhysicsTest : public ::testing::Test {
protected:
    // The frame counter is static and would otherwise run on from the previous test, while the
    // expected logs count from 1.
    PhysicsTest() { Time::reset(); }

    World w;
    PhysicsWorld& phys = w.addSystem(std::make_unique<PhysicsWorld>());
    Lines log;

    // The probe keeps the address of the fixture's log, so objects in one test write into a single
    // list and the order between them can be checked.
    Probe& probe(GameObject& o) {
        auto& p = o.add<Probe>();
        p.log = &log;
        return p;
    }
    /// Static scenery (or a trigger volume) with a probe.
    GameObject& box(const char* name, Vec3 pos, Vec3 size, bool trigger, const char* tag = "Untagged") {
        GameObject& o = w.create(name);
        o.tag = tag;
        o.transform().localPosition = pos;
        // The size is the full extent and the zero vector is the centre's offset from the object:
        // a box of size 2 at x = 3 spans 2 to 4.
        o.add<BoxCollider>(size, Vec3{}, trigger);
        probe(o);
        return o;
    }
    /// A kinematic body with a unit box, moved through its transform like the aircraft.
    GameObject& plane(bool trigger, Vec3 pos = {}) {
        // Tests look this object up again by its name, so there should be one plane in a test.
        GameObject& o = w.create("plane");
        o.tag = "Player";
        o.transform().localPosition = pos;
        // The body is kinematic as added; tests that want a dynamic one call setKinematic(false)
        // themselves.
        o.add<Rigidbody>();
        o.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, trigger);
        probe(o);
        return o;
    }
    // The step length also enters the expected velocities: moving 0.6 in one frame means 0.6 /
    // 0.02 = 30 units a second.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) w.frame(0.02f); // one physics step per frame
    }
    // Swaps the contents out instead of replacing the log, so the pointers held by the probes stay
    // valid and later events start an empty list.
    Lines take() {
        Lines l;
        l.swap(log);
        return l;
    }
};

// ---- a kinematic body moved by its transform -------------------------------------------

struct PassCase {
    // Used as the suffix of the test's name, so it must be unique in its table and hold just
    // letters, digits and underscores.
    const char* name;
    bool planeTrigger;
    bool targetTrigger;
    // Compared line by line with the log, so the order matters as much as the contents.
    Lines expected;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in
// failures instead of the bytes of the struct.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the fixture with a parameter, so that each case runs in a world and log of its own.
class KinematicPass : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

// The plane moves 0.4 a frame along x through a unit box at x = 3: its shapes overlap on
// frames 6 to 10 (x = 2.2 .. 3.8) and have parted on frame 11.
TEST_P(KinematicPass, ReportsEachPhaseOnBothSides) {
    const PassCase& c = GetParam();
    GameObject& p = plane(c.planeTrigger, {0.2f, 0, 0});
    box("target", {3, 0, 0}, {1, 1, 1}, c.targetTrigger, "Environment");
    // Fourteen frames run past the parting on frame 11, so an Exit repeated on frames 12 to 14
    // would show up in the log.
    for (int i = 0; i < 14; ++i) {
        // The loop counts from 0 and the frames from 1, so frame f stands at 0.2 + 0.4 (f - 1).
        // Frame 5 is at 1.8, which is 1.2 from the target and apart; frame 6 is at 2.2, which is
        // 0.8 away and less than the two half sizes together.
        p.transform().localPosition = {0.2f + 0.4f * float(i), 0, 0};
        frame();
    }
    EXPECT_EQ(log, c.expected);
}

// One trigger on either side is enough to turn the whole pass into trigger events, so the three
// cases with a trigger share this list: Enter on frame 6, Stay on 7 to 10 and Exit on 11, with the
// plane heard first each time.
Lines triggerPass() {
    Lines l = {"6 plane enter target", "6 target enter plane"};
    for (int f = 7; f <= 10; ++f) {
        l.push_back(std::to_string(f) + " plane stay target");
        l.push_back(std::to_string(f) + " target stay plane");
    }
    l.push_back("11 plane exit target");
    l.push_back("11 target exit plane");
    return l;
}

// Two solid shapes give a contact line on each side and nothing later, since the probe has no hook
// for a contact that lasts or ends. The other three cases must give the same trigger events
// whichever side is the trigger.
INSTANTIATE_TEST_SUITE_P(Physics, KinematicPass,
                         ::testing::Values(PassCase{"SolidThroughScenery",
                                                    false,
                                                    false,
                                                    {"6 plane contact target", "6 target contact plane"}},
                                           PassCase{"SolidThroughTrigger", false, true, triggerPass()},
                                           PassCase{"TriggerThroughScenery", true, false, triggerPass()},
                                           PassCase{"TriggerThroughTrigger", true, true, triggerPass()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the same contact from both sides: what one side receives as the other's tag, body and
// normal must be mirrored for its partner.
TEST_F(PhysicsTest, ContactCarriesTheOtherSideTagNormalAndVelocity) {
    GameObject& p = plane(false, {1.0f, 0, 0});
    // Spans x = 2 to 4. The plane at x = 1 ends at 1.5, and at x = 1.6 it reaches 2.1, so it is
    // 0.1 inside.
    box("ground", {3, 0, 0}, {2, 1, 1}, false, "Environment");
    frame(); // x = 1, apart
    p.transform().localPosition = {1.6f, 0, 0};
    frame(); // 0.6 in one 0.02 s step: 30 units a second into the box
    ASSERT_EQ(log, (Lines{"2 plane contact ground", "2 ground contact plane"}));
    Collision& hit = p.get<Probe>()->lastCollision;
    EXPECT_EQ(hit.tag(), "Environment");
    // The ground has a collider but no body, which is reported as null; the opposite direction
    // below names the plane's body.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.contact.normal.x, -1.0f, 1e-3f); // from the ground towards the plane
    // The other side's velocity minus the listener's own: the ground's 0 minus the plane's 30
    // gives -30.
    EXPECT_NEAR(hit.relativeVelocity.x, -30.0f, 1e-2f);
    Collision& back = w.find("ground")->get<Probe>()->lastCollision;
    EXPECT_EQ(back.tag(), "Player");
    EXPECT_EQ(back.rigidbody, p.get<Rigidbody>());
    EXPECT_NEAR(back.contact.normal.x, 1.0f, 1e-3f);
}

// The flight controller holds the aircraft at a fixed height over the runway; rounding
// and the gear make it hover a few millimetres up and down. That is one touch, not many.
TEST_F(PhysicsTest, HoveringJustAboveTheGroundIsOneTouch) {
    GameObject& p = plane(false, {0, 5, 0});
    // Stands at the plane's starting height, far above the ground, for the second half of the
    // test. The plane is moved down before the first frame, so the starting place itself is not
    // tested.
    box("zone", {3, 5, 0}, {1, 1, 1}, true);
    box("ground", {0, 0, 0}, {20, 1, 20}, false, "Environment"); // top at y = 0.5
    // Gaps between the plane's underside and the ground. The largest, 0.012, must still count as
    // touching, so the tolerance for ending a touch is wider than the one that a first touch at
    // gap 0 needs.
    const float gaps[] = {0.0f, 0.01f, 0.0005f, 0.012f, 0.0f, 0.008f};
    for (int round = 0; round < 2; ++round) {
        for (float gap : gaps) {
            p.transform().localPosition = {0, 1.0f + gap, 0};
            frame();
        }
        // A gap of 0.1 must end the touch. Six hovering frames and this one make seven, so the
        // second round begins on frame 8, and that is where the second contact is expected.
        p.transform().localPosition = {0, 1.1f, 0}; // clearly up
        frame();
    }
    EXPECT_EQ(log, (Lines{"1 plane contact ground", "1 ground contact plane", "8 plane contact ground",
                          "8 ground contact plane"}));
    // The same for a trigger volume touched from the side.
    log.clear();
    // The plane's right face is at 2.0 + 0.5 = 2.5, exactly the zone's left face at 3 - 0.5: bare
    // contact of the faces already counts as entering. Two rounds of seven frames came before, so
    // this is frame 15.
    p.transform().localPosition = {2.0f, 5, 0};
    frame();
    p.transform().localPosition = {1.99f, 5, 0}; // backs off by a centimetre
    frame();
    // Coming back is a Stay and not a second Enter, since the gap of 0.01 in between did not end
    // the pair.
    p.transform().localPosition = {2.0f, 5, 0};
    frame();
    EXPECT_EQ(log, (Lines{"15 plane enter zone", "15 zone enter plane", "16 plane stay zone",
                          "16 zone stay plane", "17 plane stay zone", "17 zone stay plane"}));
}

TEST_F(PhysicsTest, PairsNeedABodyAndPartsOfOneBodyNeverMeet) {
    // The plane's body is ten units away, so an event between these two could come from nothing
    // but their own overlap.
    box("a", {0, 0, 0}, {2, 2, 2}, false);
    box("b", {0.5f, 0, 0}, {2, 2, 2}, true); // overlapping static scenery: nobody moves
    GameObject& body = plane(false, {10, 0, 0});
    GameObject& wing = w.create("wing", &body);
    wing.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, true); // overlaps the body's own box
    probe(wing);
    frame(3);
    // The streamed text is evaluated just when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(PhysicsTest, ChildCollidersReportToTheirObjectAndTheBodyObject) {
    GameObject& body = plane(false, {0, 0, 0});
    GameObject& wing = w.create("wing", &body);
    wing.transform().localPosition = {0, 0, 3};
    wing.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, true);
    probe(wing);
    // Reaches from z = 5.5 to 6.5. In the first frame the wing ends at 3.5; once the body stands
    // at z = 3, the wing's local offset of 3 puts it exactly on the zone.
    box("zone", {0, 0, 6}, {1, 1, 1}, true);
    frame();
    body.transform().localPosition = {0, 0, 3}; // the wing (at z = 6) is in the zone, the body is not
    frame();
    // An event of a child collider goes to the child's object and to the object that holds the
    // body, while the zone hears once and is told of the wing, not of the plane.
    EXPECT_EQ(log, (Lines{"2 wing enter zone", "2 plane enter zone", "2 zone enter wing"}));
}

TEST_F(PhysicsTest, BodiesAndCollidersMadeBeforeTheSystemAreFound) {
    // A second world whose objects exist before its physics system does; adding the system must
    // pick up what is already there.
    World other;
    GameObject& p = other.create("plane");
    p.add<Rigidbody>();
    p.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, false);
    Probe& pp = p.add<Probe>();
    pp.log = &log;
    GameObject& g = other.create("ground");
    // Unit boxes 0.9 apart overlap by 0.1, so the first step has to report the touch. The ground
    // has no probe, which is why one line is expected and not two.
    g.transform().localPosition = {0, 0.9f, 0};
    g.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, false);
    other.addSystem(std::make_unique<PhysicsWorld>());
    other.frame(0.02f);
    EXPECT_EQ(log, (Lines{"1 plane contact ground"}));
    // Hands the role of current world back to the fixture's world before the local one goes out of
    // scope.
    w.makeCurrent();
}

// ---- colliders that stop taking part -------------------------------------------------------

struct StopCase {
    const char* name;
    // Runs between frames 2 and 3 and finds its objects by name, so the names must match those the
    // test creates.
    std::function<void(World&)> stop;
    Lines expected; // after the plane has been resting in the zone for two frames
};
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopTakingPart : public PhysicsTest, public ::testing::WithParamInterface<StopCase> {};

// The plane rests inside the zone without moving, so whatever ends the pair is the change made by
// the case and not a motion.
TEST_P(StopTakingPart, GivesExitOnceAndNothingAfter) {
    plane(true);
    box("zone", {0.5f, 0, 0}, {2, 2, 2}, true, "landstay");
    frame(2);
    // Empties the log as well, so the case's expected list begins with the first event after its
    // change.
    ASSERT_EQ(take(),
              (Lines{"1 plane enter zone", "1 zone enter plane", "2 plane stay zone", "2 zone stay plane"}));
    GetParam().stop(w);
    // The first of these frames may deliver the Exit; the others must stay silent.
    frame(3);
    EXPECT_EQ(log, GetParam().expected);
}

// The events of frame 3 tell when a change takes hold. Disabling a collider or switching off an
// object acts before that step, which gives an Exit and no Stay. Destroying acts at the end of the
// frame, so those still listening get the step's Stay first and the Exit after it.
INSTANTIATE_TEST_SUITE_P(
    Physics, StopTakingPart,
    ::testing::Values(
        StopCase{"ZoneColliderDisabled",
                 [](World& w) { w.find("zone")->get<BoxCollider>()->setEnabled(false); },
                 {"3 plane exit zone", "3 zone exit plane"}},
        StopCase{"PlaneColliderDisabled",
                 [](World& w) { w.find("plane")->get<BoxCollider>()->setEnabled(false); },
                 {"3 plane exit zone", "3 zone exit plane"}},
        // A switched-off object hears nothing; the other side still learns the pair is over.
        StopCase{
            "ZoneSwitchedOff", [](World& w) { w.find("zone")->setActive(false); }, {"3 plane exit zone"}},
        StopCase{
            "PlaneSwitchedOff", [](World& w) { w.find("plane")->setActive(false); }, {"3 zone exit plane"}},
        // Destroyed at the end of frame 3: the Exit comes as it goes.
        // A destroyed object hears nothing more, though its collider lives to the end of the frame.
        StopCase{"ZoneDestroyed",
                 [](World& w) { w.destroy(*w.find("zone")); },
                 {"3 plane stay zone", "3 plane exit zone"}},
        StopCase{"ZoneColliderDestroyed",
                 [](World& w) { w.destroy(*w.find("zone")->get<BoxCollider>()); },
                 {"3 plane stay zone", "3 zone stay plane", "3 plane exit zone", "3 zone exit plane"}},
        // Disabled, then destroyed before the next step: the queued Exit is handed over in time.
        StopCase{"ZoneDisabledThenDestroyed",
                 [](World& w) {
                     // Disabling alone would leave the Exit to be delivered by step 3. The
                     // zero-length frame below runs no step, yet the plane must still hear the
                     // Exit, and it is numbered 3 because this frame counts. The zone, already
                     // destroyed, hears nothing.
                     w.find("zone")->get<BoxCollider>()->setEnabled(false);
                     w.destroy(*w.find("zone"));
                     w.frame(0.0f); // ends the frame without a physics step
                 },
                 {"3 plane exit zone"}},
        StopCase{"TurnedSolid",
                 [](World& w) {
                     auto* c = w.find("zone")->get<BoxCollider>();
                     // Writing the flag is followed by refresh() so that the physics takes the new
                     // value.
                     c->isTrigger = false;
                     c->refresh();
                     // Both sides have to turn solid, since one remaining trigger would keep it a
                     // trigger pair. The old trigger pair then ends and a contact begins in the
                     // same step, with the Exits reported first.
                     w.find("plane")->get<BoxCollider>()->isTrigger = false;
                     w.find("plane")->get<BoxCollider>()->refresh();
                 },
                 {"3 plane exit zone", "3 zone exit plane", "3 plane contact zone", "3 zone contact plane"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing moves here, so the Enter in frame 3 shows that a disabled collider's pairs are
// forgotten: a remembered pair would have given a Stay.
TEST_F(PhysicsTest, ReenabledColliderEntersAgain) {
    plane(true);
    GameObject& zone = box("zone", {0.5f, 0, 0}, {2, 2, 2}, true);
    frame();
    zone.get<BoxCollider>()->setEnabled(false);
    frame();
    zone.get<BoxCollider>()->setEnabled(true);
    frame();
    EXPECT_EQ(log, (Lines{"1 plane enter zone", "1 zone enter plane", "2 plane exit zone",
                          "2 zone exit plane", "3 plane enter zone", "3 zone enter plane"}));
}

// ---- handlers that change the scene -----------------------------------------------------

struct HandlerCase {
    const char* name;
    // The value "zone" selects the zone's probe and any other value the plane's.
    const char* who; // the probe whose Enter handler acts
    // Installed as the Enter handler, so it runs for each Enter of that probe. The plane meets two
    // triggers in one step, and its handlers therefore check which one they were given.
    std::function<void(Probe&, Collider&)> act;
    Lines expected;
};
void PrintTo(const HandlerCase& c, std::ostream* os) {
    *os << c.name;
}

class ActInsideHandler : public PhysicsTest, public ::testing::WithParamInterface<HandlerCase> {};

// Events of one step are delivered while a handler changes the scene, so the test pins which of
// the remaining events still arrive, to whom and in which order.
TEST_P(ActInsideHandler, KeepsEventsConsistent) {
    const HandlerCase& c = GetParam();
    // Starts clear of both triggers, so frame 1 gives no events and both Enters fall into frame 2.
    plane(true, {-5, 0, 0});
    GameObject& zone = box("zone", {0, 0, 0}, {2, 2, 2}, true);
    // Shares the zone's place, so the step that reports the zone must also report this one. It
    // shows whether events after the handler's change are kept.
    box("ring", {0, 0, 0}, {1, 1, 1}, true); // a second trigger at the same spot
    (std::string(c.who) == "zone" ? zone.get<Probe>() : w.find("plane")->get<Probe>())->onEnter = c.act;
    frame();
    w.find("plane")->transform().localPosition = {0, 0, 0};
    frame(3);
    EXPECT_EQ(log, c.expected);
}

// A handler that destroys or disables the zone must not cost the ring its events. The zone's Exit
// comes after the ring's Enter, still in frame 2, and frames 3 and 4 mention the ring alone.
INSTANTIATE_TEST_SUITE_P(
    Physics, ActInsideHandler,
    ::testing::Values(
        // The seagull ring: a trigger destroys its own object when something enters it.
        HandlerCase{"TriggerDestroysItself",
                    "zone",
                    [](Probe& p, Collider&) { p.gameObject().world().destroy(p.gameObject()); },
                    {"2 plane enter zone", "2 zone enter plane", "2 plane enter ring", "2 ring enter plane",
                     "2 plane exit zone", "3 plane stay ring", "3 ring stay plane", "4 plane stay ring",
                     "4 ring stay plane"}},
        HandlerCase{"EnteringSideDestroysTheTrigger",
                    "plane",
                    [](Probe& p, Collider& other) {
                        // The plane hears the Enter first, so the zone is already destroyed when
                        // its own turn comes. That is why its Enter line is missing here, while it
                        // is present when the zone destroys itself.
                        if (other.gameObject().name == "zone")
                            p.gameObject().world().destroy(other.gameObject());
                    },
                    {"2 plane enter zone", "2 plane enter ring", "2 ring enter plane", "2 plane exit zone",
                     "3 plane stay ring", "3 ring stay plane", "4 plane stay ring", "4 ring stay plane"}},
        // The checkpoint marker: a trigger disables its own collider; the Exit follows this
        // step's other events and nothing names it after.
        HandlerCase{"TriggerDisablesItsCollider",
                    "zone",
                    [](Probe& p, Collider&) { p.gameObject().get<BoxCollider>()->setEnabled(false); },
                    {"2 plane enter zone", "2 zone enter plane", "2 plane enter ring", "2 ring enter plane",
                     "2 plane exit zone", "2 zone exit plane", "3 plane stay ring", "3 ring stay plane",
                     "4 plane stay ring", "4 ring stay plane"}},
        // The scene goes at once, inside a handler, with the aircraft kept: it hears the zone
        // leave at once; the ring, whose Enter it never got, just goes.
        HandlerCase{"SceneUnloadedInHandler",
                    "plane",
                    [](Probe& p, Collider& other) {
                        // Lets the handler act once at most, on the zone.
                        if (other.gameObject().name != "zone") return;
                        World& w = p.gameObject().world();
                        // Must come before unloading: it keeps the plane, whose handler is running
                        // at this moment, out of what is removed with the scene.
                        w.dontDestroyOnLoad(p.gameObject());
                        // Removes the zone and the ring before returning, so the rest of this
                        // step's events have nobody left to name. Nothing is expected in frames 3
                        // and 4.
                        w.unloadScene();
                    },
                    {"2 plane enter zone", "2 plane exit zone"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ray casts ---------------------------------------------------------------------------

struct RayCase {
    const char* name;
    Vec3 origin;
    // Need not have unit length. One case uses a direction of length 2 and still expects its
    // distance in world units.
    Vec3 direction;
    float maxDistance;
    bool hitTriggers;
    // Name of the object to skip together with its children's colliders, or null to skip nothing.
    const char* ignore;
    const char* expectHit; // nullptr: a miss
    // Like the normal, not looked at when a miss is expected.
    float distance;
    Vec3 normal;
};
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

class Raycast : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

// Builds one fixed scene for the whole table, so a new case has to be worked out against these
// five boxes, and moving one of them changes the numbers of several cases.
TEST_P(Raycast, FindsTheFirstColliderAlongTheRay) {
    const RayCase& c = GetParam();
    box("ground", {0, 0, 0}, {10, 1, 10}, false, "Water"); // top at y = 0.5
    box("mist", {0, 3, 0}, {10, 1, 10}, true);             // a trigger volume, y 2.5 .. 3.5
    GameObject& p = plane(false, {4, 6, 4});               // kinematic body, y 5.5 .. 6.5
    // Has no body of its own and belongs to the plane's, but a hit must name this child object.
    GameObject& wing = w.create("wing", &p);
    wing.transform().localPosition = {-8, 0, 0}; // a child collider at (-4, 6, 4)
    wing.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, false);
    GameObject& tilted = box("tilted", {-20, 0, 0}, {1, 1, 1}, false);
    tilted.transform().localRotation = Quat::euler(0, 0, 45); // a corner points up, at y = 0.7071
    frame();

    RaycastHit hit;
    bool got = phys.raycast(c.origin, c.direction, hit, c.maxDistance, c.hitTriggers,
                            c.ignore ? w.find(c.ignore) : nullptr);
    // A miss ends the test here, since nothing is assumed about what the hit then contains.
    if (!c.expectHit) {
        EXPECT_FALSE(got);
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.gameObject()->name, c.expectHit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // Normalising matters for the direction of length 2: without it, a distance of 9.5 would put
    // the expected point 19 units down.
    Vec3 expectPoint = c.origin + c.direction.normalized() * c.distance;
    EXPECT_NEAR(distance(hit.point, expectPoint), 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f);
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f);
}

// Downward distances are the start height minus the top face: 10 - 0.5 = 9.5 for the ground, 10 -
// 3.5 = 6.5 for the mist and 10 - 6.5 = 3.5 for the plane. The tilted box is bounded by |x + 20| +
// |y| = 0.7071: at y = 0.2 its left side is at x = -20.5071, which is 979.4929 from -1000, and at
// x = -20.2 its surface is at y = 0.5071, which is 9.4929 below 10.
INSTANTIATE_TEST_SUITE_P(
    Physics, Raycast,
    ::testing::Values(
        RayCase{
            "DownPastTheTrigger", {0, 10, 0}, {0, -2, 0}, 1e6f, false, nullptr, "ground", 9.5f, {0, 1, 0}},
        RayCase{"TriggersOnRequest", {0, 10, 0}, {0, -1, 0}, 1e6f, true, nullptr, "mist", 6.5f, {0, 1, 0}},
        RayCase{"MissBesideEverything", {30, 10, 0}, {0, -1, 0}, 1e6f, false, nullptr, nullptr, 0, {}},
        RayCase{"MissUpwards", {0, 10, 0}, {0, 1, 0}, 1e6f, false, nullptr, nullptr, 0, {}},
        RayCase{"TooShort", {0, 10, 0}, {0, -1, 0}, 9.0f, false, nullptr, nullptr, 0, {}},
        RayCase{"HitsABody", {4, 10, 4}, {0, -1, 0}, 1e6f, false, nullptr, "plane", 3.5f, {0, 1, 0}},
        RayCase{"IgnoresAnObject", {4, 10, 4}, {0, -1, 0}, 1e6f, false, "plane", "ground", 9.5f, {0, 1, 0}},
        RayCase{
            "NamesTheChildOfABody", {-4, 10, 4}, {0, -1, 0}, 1e6f, false, nullptr, "wing", 3.5f, {0, 1, 0}},
        RayCase{"IgnoringTheBodySkipsItsChildren",
                {-4, 10, 4},
                {0, -1, 0},
                1e6f,
                false,
                "plane",
                "ground",
                9.5f,
                {0, 1, 0}},
        RayCase{"FromInsideAColliderSkipsIt",
                {4, 6, 4},
                {0, -1, 0},
                1e6f,
                false,
                nullptr,
                "ground",
                5.5f,
                {0, 1, 0}},
        // A ray of a million units keeps its precision.
        RayCase{"SidewaysFromFarAway",
                {-1000, 0.2f, 0},
                {1, 0, 0},
                1e6f,
                false,
                nullptr,
                "tilted",
                979.4929f,
                {-0.7071f, 0.7071f, 0}},
        RayCase{"OntoARotatedBox",
                {-20.2f, 10, 0},
                {0, -1, 0},
                1e6f,
                false,
                nullptr,
                "tilted",
                9.4929f,
                {-0.7071f, 0.7071f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// In a heap of boxes (some moved after the first step, some made after it), each ray finds
// the nearest one, as worked out by hand: the walk that skips what lies beyond the nearest
// hit so far must never skip a nearer box.
TEST_F(PhysicsTest, RaysFindTheNearestBoxInAHeap) {
    // The test's own record of a box in world space. It is updated by hand along with the object,
    // so the expected hit does not depend on the physics.
    struct Box {
        GameObject* obj;
        Vec3 lo, hi;
    };
    std::vector<Box> boxes;
    // A fixed seed makes the same heap and the same rays on each run, so a failure can be
    // repeated.
    uint32_t seed = 12345;
    auto rnd = [&seed](float lo, float hi) {
        // Unsigned arithmetic wraps around by definition. The shift below leaves 24 bits, which a
        // float holds exactly, and dividing by 2^24 gives a fraction from 0 up to but not
        // including 1.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    auto make = [&](int i) {
        // Braced initialisers are evaluated from left to right, so the random draws are taken in
        // the same order with any compiler.
        const Vec3 at{rnd(-20, 20), rnd(-5, 60), rnd(-20, 20)};
        const Vec3 size{rnd(0.5f, 12), rnd(0.2f, 6), rnd(0.5f, 12)};
        GameObject& o = w.create("box" + std::to_string(i));
        o.transform().localPosition = at;
        o.add<BoxCollider>(size, Vec3{}, false);
        // These corners are right because no box is turned, scaled or given a parent.
        boxes.push_back({&o, at - size * 0.5f, at + size * 0.5f});
    };
    for (int i = 0; i < 60; ++i) make(i);
    frame();
    for (int i = 0; i < 10; ++i) { // moved since the step
        // Takes every fifth box, from 0 to 45. No frame follows, so the rays have to notice the
        // moves themselves.
        Box& b = boxes[size_t(i) * 5];
        const Vec3 d{rnd(-10, 10), rnd(-10, 10), rnd(-10, 10)};
        b.obj->transform().localPosition = b.obj->transform().localPosition + d;
        b.lo = b.lo + d;
        b.hi = b.hi + d;
    }
    for (int i = 60; i < 70; ++i) make(i); // made since the step
    // Strict on both sides: a ray exactly along an edge counts as passing by.
    auto inside = [](float v, float lo, float hi) { return v > lo && v < hi; };
    for (int k = 0; k < 200; ++k) {
        const bool down = k % 2 == 0;
        // Rays start outside the heap, so none begins within a box. The highest top possible is 60
        // + 10 + 3 = 73, below 100, and the lowest x is -20 - 10 - 6 = -36, beyond -100.
        const Vec3 from =
            down ? Vec3{rnd(-25, 25), 100, rnd(-25, 25)} : Vec3{-100, rnd(-5, 60), rnd(-25, 25)};
        const GameObject* want = nullptr;
        float wantDistance = 0;
        for (const Box& b : boxes) {
            const bool crosses = down ? inside(from.x, b.lo.x, b.hi.x) && inside(from.z, b.lo.z, b.hi.z)
                                      : inside(from.y, b.lo.y, b.hi.y) && inside(from.z, b.lo.z, b.hi.z);
            if (!crosses) continue;
            // The ray enters through the face turned towards it: the top when going down, the low
            // x side when going along x.
            const float d = down ? from.y - b.hi.y : b.lo.x - from.x;
            if (!want || d < wantDistance) {
                want = b.obj;
                wantDistance = d;
            }
        }
        RaycastHit hit;
        const bool found = Physics::raycast(from, down ? Vec3{0, -1, 0} : Vec3{1, 0, 0}, hit);
        // Adds the ray's number to the failure messages of this round, so it has to stand before
        // the checks.
        SCOPED_TRACE(k);
        // Ends the whole test on a mismatch, so the lines below read the hit just when there was
        // one.
        ASSERT_EQ(found, want != nullptr);
        if (!want) continue;
        EXPECT_EQ(hit.gameObject(), want);
        EXPECT_NEAR(hit.distance, wantDistance, 1e-3f);
    }
}

TEST_F(PhysicsTest, RaycastSeesObjectsMovedAndMadeSinceTheLastStep) {
    GameObject& g = box("ground", {0, 0, 0}, {2, 1, 2}, false);
    frame();
    // Uncovers the box made next, which lies lower at the old place. If the ground were still
    // remembered at x = 0, the second ray would stop on it and not on the late box.
    g.transform().localPosition = {10, 0, 0};
    box("late", {0, -5, 0}, {2, 1, 2}, false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({10, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), &g);
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name, "late");
}

// A query meets what moved since the last step where it is now, and leaves placing it in
// Bullet (its bounds, the search for its pairs) to the next step: moved scenery, a body
// moved by its transform and a collider moved within a body, with and without triggers.
TEST_F(PhysicsTest, RaysMeetWhatMovedWithoutPlacingIt) {
    box("ground", {0, -0.5f, 0}, {100, 1, 100}, false);
    GameObject& shed = box("shed", {0, 2, 0}, {2, 4, 2}, false);
    GameObject& gate = box("gate", {20, 5, 0}, {4, 4, 4}, true);
    GameObject& p = plane(false, {-20, 10, 0});
    GameObject& wing = w.create("wing", &p);
    wing.transform().localPosition = {3, 0, 0};
    wing.add<BoxCollider>(Vec3{2, 0.2f, 1});
    frame();

    shed.transform().localPosition = {40, 2, 0};
    gate.transform().localPosition = {-40, 5, 0};
    p.transform().localPosition = {10, 10, 30};
    wing.transform().localPosition = {0, 0, 5};
    const PhysicsWorld::Counts before = phys.counts();
    struct Ray {
        const char* what;
        Vec3 from;
        bool triggers;
        const GameObject* ignore;
        const char* hits; // the object, or "" for none
        float distance;
    };
    const Ray rays[] = {
        {"moved scenery, at its new place", {40, 10, 0}, false, nullptr, "shed", 6},
        {"moved scenery, gone from its old place", {0, 10, 0}, false, nullptr, "ground", 10},
        {"a moved trigger volume", {-40, 10, 0}, true, nullptr, "gate", 3},
        {"a moved trigger volume, not seen without triggers", {-40, 10, 0}, false, nullptr, "ground", 10},
        {"a moved trigger volume, gone from its old place", {20, 10, 0}, true, nullptr, "ground", 10},
        {"a moved body", {10, 20, 30}, false, nullptr, "plane", 9.5f},
        {"a moved body, gone from its old place", {-20, 20, 0}, false, nullptr, "ground", 20},
        {"a collider moved within the moved body", {10, 20, 35}, false, nullptr, "wing", 9.9f},
        {"the moved body ignored", {10, 20, 35}, false, &p, "ground", 20},
        {"a ray from below the scene's old bounds", {10, 20, 35}, false, &wing, "ground", 20},
    };
    for (const Ray& r : rays) {
        SCOPED_TRACE(r.what);
        RaycastHit hit;
        const bool found = phys.raycast(r.from, {0, -1, 0}, hit, 1e6f, r.triggers, r.ignore);
        ASSERT_EQ(found, *r.hits != 0);
        if (!found) continue;
        EXPECT_EQ(hit.gameObject()->name, r.hits);
        EXPECT_NEAR(hit.distance, r.distance, 1e-4f);
        EXPECT_EQ(phys.counts().placed, before.placed);
        EXPECT_EQ(phys.counts().boundsRefreshed, before.boundsRefreshed);
    }
    // A ray far outside where the scene stood at the last step still finds what moved there.
    p.transform().localPosition = {500, 10, 500};
    RaycastHit far;
    ASSERT_TRUE(phys.raycast({500, 20, 500}, {0, -1, 0}, far));
    EXPECT_EQ(far.gameObject(), &p);
    EXPECT_EQ(phys.counts().boundsRefreshed, before.boundsRefreshed);

    frame();
    EXPECT_EQ(phys.counts().steps, before.steps + 1);
    EXPECT_EQ(phys.counts().placed, before.placed + 2); // the shed and the gate
    RaycastHit hit;
    ASSERT_TRUE(phys.raycast({40, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), &shed);
}

// What the steps do does not depend on the rays cast between them: the same events, the
// same simulated poses bit for bit, the same work in Bullet. The world moves its scenery,
// its body and a collider within the body every frame, at 60 frames a second (some frames
// take no step), and moves them again after the rays, before the step.
struct StepsRun {
    Lines log;
    std::vector<Vec3> crate;
    PhysicsWorld::Counts counts;
};
StepsRun playWithRays(bool rays) {
    Time::reset();
    World w;
    PhysicsWorld& phys = w.addSystem(std::make_unique<PhysicsWorld>());
    StepsRun run;
    auto logged = [&](GameObject& o) { o.add<Probe>().log = &run.log; };
    auto scenery = [&](const char* name, Vec3 at, Vec3 size, bool trigger) -> GameObject& {
        GameObject& o = w.create(name);
        o.transform().localPosition = at;
        o.add<BoxCollider>(size, Vec3{}, trigger);
        logged(o);
        return o;
    };
    scenery("ground", {0, -0.5f, 0}, {200, 1, 200}, false);
    scenery("left", {-0.6f, 0.5f, 0}, {1, 1, 4}, false);
    scenery("right", {0.6f, 0.5f, 0}, {1, 1, 4}, false);
    GameObject& sweeper = scenery("sweeper", {0, 2, 10}, {6, 0.5f, 0.5f}, false);
    GameObject& gate = scenery("gate", {0, 3, -10}, {3, 3, 3}, true);
    GameObject& crate = w.create("crate");
    crate.transform().localPosition = {0.1f, 4, 0.2f};
    auto& rb = crate.add<Rigidbody>();
    rb.setKinematic(false);
    rb.setUseGravity(true);
    crate.add<BoxCollider>(Vec3{1, 1, 1});
    logged(crate);
    GameObject& plane = w.create("plane");
    plane.add<Rigidbody>();
    plane.add<BoxCollider>(Vec3{2, 1, 3}, Vec3{}, true);
    logged(plane);
    GameObject& wing = w.create("wing", &plane);
    wing.add<BoxCollider>(Vec3{4, 0.2f, 1});
    logged(wing);
    w.frame(0.02f); // built at a step (a query builds what is new as well)
    for (int i = 0; i < 240; ++i) {
        const float t = float(i) / 60.0f;
        auto move = [&](float k) {
            plane.transform().localPosition =
                Vec3{std::sin(t * k) * 12, 2.5f + std::cos(t * 2) * 1.5f, t * 8 - 16};
            plane.transform().localRotation = Quat::euler(0, t * 40 * k, 0);
            wing.transform().localPosition = {0, std::sin(t * 9 * k) * 0.3f, 0.5f};
            sweeper.transform().localRotation = Quat::euler(0, t * 90 * k, 0);
            gate.transform().localPosition = {std::cos(t * k) * 2, 3, -10 + t};
        };
        move(1);
        if (rays)
            for (int k = 0; k < 5; ++k) {
                RaycastHit hit;
                const Vec3 from{float(k) - 2, 10, t * 8 - 16};
                phys.raycast(from, {0, -1, 0}, hit, 1e6f, k % 2 == 0, k == 4 ? &plane : nullptr);
                phys.raycast({-30, 2.5f, float(k) * 3 - 6}, {1, 0, 0}, hit, 1e6f, k == 1);
            }
        move(1.001f);
        w.frame(1.0f / 60.0f);
        run.crate.push_back(crate.transform().position());
    }
    run.counts = phys.counts();
    return run;
}

TEST(PhysicsSteps, DoNotDependOnTheRaysCastBetweenThem) {
    const StepsRun quiet = playWithRays(false);
    const StepsRun probed = playWithRays(true);
    ASSERT_FALSE(quiet.log.empty());
    EXPECT_EQ(probed.log, quiet.log);
    ASSERT_EQ(probed.crate.size(), quiet.crate.size());
    for (size_t i = 0; i < quiet.crate.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&probed.crate[i], &quiet.crate[i], sizeof(Vec3)), 0);
    }
    EXPECT_EQ(probed.counts.steps, quiet.counts.steps);
    EXPECT_EQ(probed.counts.placed, quiet.counts.placed);
    EXPECT_EQ(probed.counts.boundsRefreshed, quiet.counts.boundsRefreshed);
}

// Moving scenery and trigger volumes are not searched against the objects at rest while those
// can only be scenery, which never pairs with them; the steps must go exactly as with Bullet's
// own search every time: the same events, poses bit for bit and pairs in the broadphase after
// every step (its clean-up of pairs gone stale is paced by the overlaps the search counts).
// A field of posts stands along the way; a camera-like trigger volume follows the aircraft,
// a rotor of scenery sweeps through the posts, and a crate falls, comes to rest and goes to
// sleep, which puts a body among the objects at rest, where a broom of scenery then meets it.
struct PairSearchRun {
    Lines log;
    std::vector<Vec3> crate;
    std::vector<uint64_t> pairs;
    PhysicsWorld::Counts counts;
};
PairSearchRun playPairSearch(bool full) {
    Time::reset();
    World w;
    PhysicsWorld& phys = w.addSystem(std::make_unique<PhysicsWorld>());
    phys.fullPairSearch = full;
    PairSearchRun run;
    auto logged = [&](GameObject& o) { o.add<Probe>().log = &run.log; };
    auto scenery = [&](std::string name, Vec3 at, Vec3 size, bool trigger) -> GameObject& {
        GameObject& o = w.create(std::move(name));
        o.transform().localPosition = at;
        o.add<BoxCollider>(size, Vec3{}, trigger);
        logged(o);
        return o;
    };
    scenery("ground", {0, -0.5f, 0}, {200, 1, 200}, false);
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 12; ++k)
            scenery("post" + std::to_string(i * 12 + k), {float(i) * 2.5f - 14, 1, float(k) * 2.5f - 14},
                    {0.4f, 2, 0.4f}, (i + k) % 5 == 0);
    GameObject& rotor = scenery("rotor", {0, 1.5f, 0}, {9, 0.3f, 0.3f}, false);
    GameObject& follower = scenery("follower", {0, 3, -20}, {1.2f, 0.8f, 1.2f}, true);
    GameObject& broom = scenery("broom", {20, 0.5f, 32}, {2, 0.5f, 0.5f}, false);
    GameObject& crate = w.create("crate");
    crate.transform().localPosition = {20, 3, 20};
    auto& rb = crate.add<Rigidbody>();
    rb.setKinematic(false);
    rb.setUseGravity(true);
    crate.add<BoxCollider>(Vec3{1, 1, 1});
    logged(crate);
    GameObject& plane = w.create("plane");
    plane.add<Rigidbody>();
    plane.add<BoxCollider>(Vec3{2, 0.6f, 3});
    logged(plane);
    w.frame(0.02f);
    for (int i = 0; i < 330; ++i) {
        const float t = float(i) / 60.0f;
        const Vec3 at{std::sin(t * 1.3f) * 13, 1.2f + std::cos(t * 2.1f) * 0.9f, std::cos(t * 0.7f) * 13};
        plane.transform().localPosition = at;
        plane.transform().localRotation = Quat::euler(0, t * 75, 0);
        follower.transform().localPosition = at + Vec3{std::sin(t * 3) * 2.5f, 0.6f, -2.5f};
        rotor.transform().localRotation = Quat::euler(0, t * 140, 0);
        rotor.transform().localPosition = {std::sin(t) * 6, 1.5f, std::cos(t * 0.5f) * 6};
        // Reaches the crate once it sleeps.
        broom.transform().localPosition = {20, 0.5f, 32 - t * 2.6f};
        w.frame(1.0f / 60.0f);
        run.crate.push_back(crate.transform().position());
        run.pairs.push_back(phys.counts().pairs);
    }
    run.counts = phys.counts();
    return run;
}

TEST(PhysicsSteps, GoAsBulletsFullSearchForPairsWould) {
    const PairSearchRun full = playPairSearch(true);
    const PairSearchRun lean = playPairSearch(false);
    ASSERT_FALSE(full.log.empty());
    EXPECT_EQ(full.counts.restingSearchesSkipped, 0u);
    // Both ways of the search were taken: skipped, and searched again with the crate asleep;
    // and the count of overlaps was made up at least once.
    EXPECT_GT(lean.counts.restingSearchesSkipped, 100u);
    EXPECT_LT(lean.counts.restingSearchesSkipped, lean.counts.boundsRefreshed);
    EXPECT_GT(lean.counts.restingOverlapsCounted, 0u);
    EXPECT_EQ(lean.log, full.log);
    EXPECT_EQ(lean.pairs, full.pairs);
    ASSERT_EQ(lean.crate.size(), full.crate.size());
    for (size_t i = 0; i < full.crate.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&lean.crate[i], &full.crate[i], sizeof(Vec3)), 0);
    }
    EXPECT_EQ(lean.counts.boundsRefreshed, full.counts.boundsRefreshed);
}

// Scenery is placed again only when a transform above it (or its own) was written since it
// was last placed, or its centre was. Each way of moving a grandparent, a parent or the
// collider itself must carry the collider along, for the next ray as for the next step,
// also when other colliders come and go meanwhile (which rebuilds the world's lists).
struct AncestorMove {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and reach the
    // world through the transforms they are given.
    void (*move)(Transform& grandparent, Transform& parent, Transform& collider, Transform& elsewhere);
    // The centre of the box; the test looks for its top half a unit higher.
    Vec3 expectAt; // where the unit box stands afterwards
};
void PrintTo(const AncestorMove& c, std::ostream* os) {
    *os << c.name;
}

class SceneryFollows : public PhysicsTest, public ::testing::WithParamInterface<AncestorMove> {};

// Puts the box two levels below the object that most cases move, with each transform of that chain
// at the origin, so the expected place follows from the case's own numbers.
TEST_P(SceneryFollows, WhateverMovesAboveIt) {
    const AncestorMove& c = GetParam();
    GameObject& grandparent = w.create("grandparent");
    GameObject& parent = w.create("parent", &grandparent);
    GameObject& elsewhere = w.create("elsewhere");
    // The new parent for the reparenting cases: a box attached here with an unchanged local
    // position lands at z = 40.
    elsewhere.transform().localPosition = {0, 0, 40};
    GameObject& box = w.create("box", &parent);
    box.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, false);
    // Far from every place the box is looked for.
    GameObject& bystander = w.create("bystander", &elsewhere);
    bystander.transform().localPosition = {60, 0, 0};
    bystander.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, false);
    // True if a ray from 10 above the place hits this very box with its top 0.5 above the centre.
    // Since a hit on another collider counts as false, the bystander must stay away from the
    // places tried.
    auto hitsAt = [&](Vec3 at) {
        RaycastHit hit;
        return Physics::raycast(at + Vec3{0, 10, 0}, {0, -1, 0}, hit) && hit.gameObject() == &box &&
               std::fabs(hit.point.y - (at.y + 0.5f)) < 1e-3f;
    };
    frame();
    ASSERT_TRUE(hitsAt({0, 0, 0}));
    // The second ray covers the case in which nothing is waiting to be placed; it must not lose or
    // shift the box.
    ASSERT_TRUE(hitsAt({0, 0, 0})); // placed, and nothing moved in between

    c.move(grandparent.transform(), parent.transform(), box.transform(), elsewhere.transform());
    // Asked before a step has run, so the ray itself must bring the box up to date; the same
    // question after the frame below checks the step.
    EXPECT_TRUE(hitsAt(c.expectAt));
    // In the case that turns the grandparent, this ray starts at y = 10, right in the centre of
    // the moved box. It still misses, because a ray skips a collider that it starts inside.
    EXPECT_FALSE(hitsAt({0, 0, 0}));
    frame();
    EXPECT_TRUE(hitsAt(c.expectAt));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, SceneryFollows,
    ::testing::Values(AncestorMove{"GrandparentField",
                                   [](Transform& g, Transform&, Transform&, Transform&) {
                                       g.localPosition = {20, 0, 0};
                                   },
                                   {20, 0, 0}},
                      AncestorMove{"GrandparentAddedTo",
                                   [](Transform& g, Transform&, Transform&, Transform&) {
                                       // Adding in place has to be noticed as a write just as a
                                       // plain assignment is.
                                       g.localPosition += Vec3{0, 0, 20};
                                   },
                                   {0, 0, 20}},
                      AncestorMove{"GrandparentTurned",
                                   [](Transform& g, Transform& p, Transform&, Transform&) {
                                       // With everything at the origin a turn would leave the box
                                       // in place, so the parent is moved out first to give the
                                       // turn something to swing.
                                       p.localPosition = {10, 0, 0};
                                       g.rotate({0, 0, 90}); // x turns up: the box goes 10 up
                                   },
                                   {0, 10, 0}},
                      AncestorMove{"GrandparentScaled",
                                   [](Transform& g, Transform& p, Transform&, Transform&) {
                                       p.localPosition = {10, 0, 0};
                                       // Scaling multiplies the offset, 10 x 2 = 20. The test
                                       // still looks for the top half a unit above the centre, so
                                       // the collider itself is expected to keep its size.
                                       g.localScale = {2, 2, 2};
                                   },
                                   {20, 0, 0}},
                      AncestorMove{"ParentSetPosition",
                                   [](Transform&, Transform& p, Transform&, Transform&) {
                                       // Sets the world position, which equals the local one here
                                       // because the grandparent is at the origin.
                                       p.setPosition({-15, 0, 5});
                                   },
                                   {-15, 0, 5}},
                      AncestorMove{"OwnTranslate",
                                   [](Transform&, Transform&, Transform& b, Transform&) {
                                       b.translate({0, 0, -12});
                                   },
                                   {0, 0, -12}},
                      AncestorMove{
                          "ParentReparented",
                          [](Transform&, Transform& p, Transform&, Transform& e) { p.setParent(&e, false); },
                          {0, 0, 40}},
                      AncestorMove{
                          "GrandparentPutUnderAnother",
                          [](Transform& g, Transform&, Transform&, Transform& e) { g.setParent(&e, false); },
                          {0, 0, 40}},
                      AncestorMove{"NewParentMovedAfterReparenting",
                                   [](Transform&, Transform&, Transform& b, Transform& e) {
                                       // Passing false keeps the local position, so the box jumps
                                       // to where its new parent stands instead of staying put in
                                       // the world.
                                       b.setParent(&e, false);
                                       e.localPosition = {0, 0, -30};
                                   },
                                   {0, 0, -30}},
                      AncestorMove{"NewParentMovedAfterARayPlacedTheBox",
                                   [](Transform&, Transform&, Transform& b, Transform&) {
                                       // A parent that did not exist when the box was last placed,
                                       // so a later write to it is noticed just if the box's new
                                       // ancestry is known.
                                       Transform& fresh = b.gameObject().world().create("fresh").transform();
                                       fresh.localPosition = {0, 0, 40};
                                       b.setParent(&fresh, false);
                                       RaycastHit hit;
                                       Physics::raycast({0, 10, 40}, {0, -1, 0}, hit); // places the box there
                                       fresh.localPosition = {0, 0, -30};
                                   },
                                   {0, 0, -30}},
                      AncestorMove{"OldParentMovedAfterReparenting",
                                   [](Transform&, Transform& p, Transform& b, Transform& e) {
                                       b.setParent(&e, false);
                                       p.localPosition = {0, 0, -30}; // no longer carries the box
                                   },
                                   {0, 0, 40}},
                      AncestorMove{"ParentPutUnderASiblingOfTheSameRoot",
                                   [](Transform& g, Transform& p, Transform&, Transform&) {
                                       // The parent changes while the root above it stays the
                                       // same, so comparing roots would not reveal the change.
                                       Transform& mid =
                                           g.gameObject().world().create("mid", &g.gameObject()).transform();
                                       mid.localPosition = {0, 0, 25};
                                       p.setParent(&mid, false);
                                   },
                                   {0, 0, 25}},
                      AncestorMove{"SiblingMovedAfterTakingTheParent",
                                   [](Transform& g, Transform& p, Transform&, Transform&) {
                                       Transform& mid =
                                           g.gameObject().world().create("mid", &g.gameObject()).transform();
                                       // Attached first and moved afterwards, the reverse of the
                                       // case before: the write happens on an object that has only
                                       // just become an ancestor.
                                       p.setParent(&mid, false);
                                       mid.localPosition = {0, 0, 25};
                                   },
                                   {0, 0, 25}},
                      AncestorMove{"UnderADeepChainMovedAtTheTop",
                                   [](Transform& g, Transform& p, Transform&, Transform&) {
                                       // Builds twelve nested links and hangs the parent below the
                                       // last, which puts the box fourteen steps under the
                                       // transform that is written. A move must be carried down
                                       // however deep the chain is.
                                       GameObject* at = &g.gameObject();
                                       for (int i = 0; i < 12; ++i)
                                           at = &g.gameObject().world().create("link", at);
                                       p.setParent(&at->transform(), false);
                                       g.localPosition = {0, 0, -20};
                                   },
                                   {0, 0, -20}},
                      AncestorMove{"CentreWritten",
                                   [](Transform&, Transform&, Transform& b,
                                      Transform&) { b.gameObject().get<BoxCollider>()->center = {7, 0, 0}; },
                                   {7, 0, 0}},
                      AncestorMove{"CentreWrittenOnATurnedParent",
                                   [](Transform&, Transform& p, Transform& b, Transform&) {
                                       p.rotate({0, 90, 0}); // local x now points along -z
                                       b.gameObject().get<BoxCollider>()->center = {7, 0, 0};
                                   },
                                   {0, 0, -7}},
                      AncestorMove{
                          "MovedWhileAnotherColliderIsSwitchedOff",
                          [](Transform& g, Transform&, Transform&, Transform& e) {
                              // The move is still waiting to be applied when the line below takes
                              // a collider out of the lists, and it must survive that change.
                              g.localPosition = {20, 0, 0};
                              e.find("bystander")->gameObject().get<BoxCollider>()->setEnabled(false);
                          },
                          {20, 0, 0}},
                      AncestorMove{
                          "MovedWhileAnotherColliderIsMade",
                          [](Transform& g, Transform&, Transform&, Transform& e) {
                              g.localPosition = {20, 0, 0};
                              // Gives the bystander a second collider while the move is still
                              // waiting, so a collider that joins must not make the box's move be
                              // forgotten.
                              e.find("bystander")->gameObject().add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, true);
                          },
                          {20, 0, 0}},
                      AncestorMove{"MovedWhileSwitchedOff",
                                   [](Transform& g, Transform& p, Transform&, Transform&) {
                                       p.gameObject().setActive(false);
                                       // Written while the parent, and with it the box, is
                                       // switched off; the place must be right once it is switched
                                       // on again.
                                       g.localPosition = {20, 0, 0};
                                       p.gameObject().setActive(true);
                                   },
                                   {20, 0, 0}},
                      AncestorMove{"ColliderOffMovedOn",
                                   [](Transform& g, Transform&, Transform& b, Transform&) {
                                       auto* c = b.gameObject().get<BoxCollider>();
                                       // Here the object stays active and just its collider is
                                       // off, so the transform changes while the collider is
                                       // taking no part.
                                       c->setEnabled(false);
                                       g.localPosition = {20, 0, 0};
                                       c->setEnabled(true);
                                   },
                                   {20, 0, 0}},
                      AncestorMove{"TurnedIntoATriggerAndBack",
                                   [](Transform& g, Transform&, Transform& b, Transform&) {
                                       auto* c = b.gameObject().get<BoxCollider>();
                                       c->isTrigger = true;
                                       c->refresh();
                                       // Moved while it is a trigger, so the new place has to
                                       // survive the change back to a solid collider.
                                       g.localPosition = {20, 0, 0};
                                       c->isTrigger = false;
                                       c->refresh();
                                   },
                                   {20, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A moved object destroyed before the next step or ray takes its scenery along, and leaves
// nothing behind that still names it; what moved beside it is still placed.
TEST_F(PhysicsTest, SceneryDestroyedAfterMovingLeavesTheRestPlaced) {
    GameObject& keptParent = w.create("keptParent");
    GameObject& kept = w.create("kept", &keptParent);
    kept.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, false);
    GameObject& goneParent = w.create("goneParent");
    goneParent.transform().localPosition = {0, 0, 10};
    GameObject& gone = w.create("gone", &goneParent);
    gone.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, false);
    // Returns the object under a ray cast from 10 above the place, or null if there is nothing.
    auto hit = [&](Vec3 at) -> GameObject* {
        RaycastHit h;
        return Physics::raycast(at + Vec3{0, 10, 0}, {0, -1, 0}, h) ? h.gameObject() : nullptr;
    };
    frame();
    ASSERT_EQ(hit({0, 0, 10}), &gone);

    goneParent.transform().localPosition = {0, 0, 20}; // queued as moved, then destroyed
    // Had it survived, the box would stand at (1, 0, 20), which is one of the places checked to be
    // empty below.
    gone.transform().localPosition = {1, 0, 0};
    keptParent.transform().localPosition = {-10, 0, 0};
    // Takes the child along. Both have been moved and not yet placed, so their entries must go
    // without disturbing that of the kept box.
    w.destroy(goneParent);
    frame();
    EXPECT_EQ(hit({-10, 0, 0}), &kept);
    EXPECT_EQ(hit({1, 0, 20}), nullptr);
    EXPECT_EQ(hit({0, 0, 10}), nullptr);
    // A second move after the removal checks that the kept box is still followed and was not just
    // placed one last time.
    keptParent.transform().localPosition = {-20, 0, 0};
    frame();
    EXPECT_EQ(hit({-20, 0, 0}), &kept);
}

// A trigger volume on a child of a body is placed with the body, for rays that see triggers.
TEST_F(PhysicsTest, TriggerRidingABodyFollowsIt) {
    GameObject& p = plane(false);
    GameObject& sensor = w.create("sensor", &p);
    sensor.transform().localPosition = {0, 0, 5};
    sensor.add<BoxCollider>(Vec3{1, 1, 1}, Vec3{}, true);
    auto sensorAt = [&](Vec3 at) {
        RaycastHit h;
        // The last argument asks for triggers, without which the ray would pass through the
        // sensor.
        return phys.raycast(at + Vec3{0, 10, 0}, {0, -1, 0}, h, 1e6f, true) && h.gameObject() == &sensor;
    };
    frame();
    ASSERT_TRUE(sensorAt({0, 0, 5}));
    p.transform().localPosition = {30, 0, 0};
    EXPECT_TRUE(sensorAt({30, 0, 5}));
    // The centre is added to the sensor's own offset: 5 + 2 = 7 along z, while x comes from the
    // body. The ray must see the new centre before a step has run.
    sensor.get<BoxCollider>()->center = {0, 0, 2};
    EXPECT_TRUE(sensorAt({30, 0, 7}));
    frame();
    EXPECT_TRUE(sensorAt({30, 0, 7}));
    EXPECT_FALSE(sensorAt({0, 0, 5}));
}

// ---- dynamic bodies ----------------------------------------------------------------------

TEST_F(PhysicsTest, DynamicBodyFallsUnderGravity) {
    GameObject& o = w.create("crate");
    o.transform().localPosition = {0, 100, 0};
    auto& rb = o.add<Rigidbody>();
    rb.setKinematic(false);
    rb.setUseGravity(true);
    o.add<BoxCollider>();
    frame(50); // one second
    // Semi-implicit Euler: v_n = -g dt n, y_n = y0 - g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(rb.velocity().y, -9.81f, 1e-3f);
    // Velocity is updated before position, so the fall is 9.81 x 0.0004 x 1275 = 5.003 and the
    // crate ends near 94.997. The smooth formula g t^2 / 2 would give 4.905, well outside the
    // tolerance.
    EXPECT_NEAR(o.transform().position().y, 100.0f - 9.81f * 0.0004f * 50 * 51 / 2, 2e-3f);
    EXPECT_FLOAT_EQ(o.transform().position().x, 0.0f);
}

TEST_F(PhysicsTest, AddForceActsForOneStep) {
    GameObject& o = w.create("crate");
    auto& rb = o.add<Rigidbody>();
    rb.setKinematic(false);
    rb.mass = 2;
    o.add<BoxCollider>();
    frame(); // built, at rest
    rb.addForce({10, 0, -4});
    rb.addForce({5, 0, 0}); // forces in one step add up
    frame();
    // Velocity gained is force x time / mass: 15 x 0.02 / 2 = 0.15 along x and -4 x 0.02 / 2 =
    // -0.04 along z.
    const Vec3 dv = Vec3{15, 0, -4} * 0.02f / 2.0f;
    EXPECT_FLOAT_EQ(rb.velocity().x, dv.x);
    EXPECT_FLOAT_EQ(rb.velocity().z, dv.z);
    frame(); // no force: the velocity stays
    EXPECT_FLOAT_EQ(rb.velocity().x, dv.x);
    // Two steps were moved at the new speed, since the step that applies the force already uses
    // it: 2 x 0.15 x 0.02 = 0.006.
    EXPECT_NEAR(o.transform().position().x, 2 * dv.x * 0.02f, 1e-6f);
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreForcesAndGravity) {
    GameObject& p = plane(false, {0, 10, 0});
    auto& rb = *p.get<Rigidbody>();
    rb.setUseGravity(true); // gravity on a kinematic body does nothing until it turns dynamic
    // Given while the body is kinematic, this must be dropped and not stored: the check of the x
    // velocity after the body turns dynamic depends on it.
    rb.addForce({15000, 0, 0});
    frame(5);
    EXPECT_EQ(p.transform().position(), (Vec3{0, 10, 0}));
    // The stall: the body turns dynamic and falls; the pushed force was not kept.
    rb.setKinematic(false);
    // Ten steps make 0.2 s, so the fall speed is 9.81 x 0.2 = 1.962.
    frame(10);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.2f, 1e-3f);
    EXPECT_FLOAT_EQ(rb.velocity().x, 0.0f);
    // The controller keeps moving it forward through the transform: the fall goes on.
    p.transform().translate({0, 0, 1});
    // The eleventh step of falling: moving the object by hand must neither reset the speed nor be
    // undone by the simulation.
    frame();
    EXPECT_NEAR(p.transform().position().z, 1.0f, 1e-6f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.22f, 1e-3f);
    // The revive: kinematic again, still, and where it is put.
    rb.setKinematic(true);
    rb.setUseGravity(false);
    // Clears the speed left from the fall before the body's place is compared again.
    rb.setVelocity({});
    Vec3 here = p.transform().position();
    frame(5);
    EXPECT_EQ(p.transform().position(), here);
}

TEST_F(PhysicsTest, LandingTouchesOnceAndRests) {
    box("ground", {0, 0, 0}, {20, 1, 20}, false, "Environment");
    GameObject& o = w.create("crate");
    // The underside starts at 2.5 and the ground's top is at 0.5. Falling those 2 units takes
    // about 0.64 s, which leaves more than two seconds to settle.
    o.transform().localPosition = {0, 3, 0};
    auto& rb = o.add<Rigidbody>();
    rb.setKinematic(false);
    rb.setUseGravity(true);
    rb.freezeRotation = true;
    // Gives the frozen body a spin on purpose; the exact comparison of the rotation at the end
    // shows that freezing wins.
    rb.setAngularVelocity({0, 0, 5});
    o.add<BoxCollider>();
    probe(o);
    frame(150); // three seconds: falls, lands, settles
    // Stops here unless there are exactly two lines, because the next checks index the log. More
    // than two would mean that the crate bounced or lost touch while settling.
    ASSERT_EQ(log.size(), 2u) << ::testing::PrintToString(log);
    // The frame number is left open, since it depends on how the landing works out. The ground was
    // made first here and reports first.
    EXPECT_NE(log[0].find(" ground contact crate"), std::string::npos);
    EXPECT_NE(log[1].find(" crate contact ground"), std::string::npos);
    // The ground's top at 0.5 plus half of the default box, 0.5, with room for a little sinking
    // in.
    EXPECT_NEAR(o.transform().position().y, 1.0f, 0.02f);
    EXPECT_EQ(o.transform().rotation(), Quat{});
}

TEST_F(PhysicsTest, BadTransformsAndSizesDoNotBreakTheWorld) {
    GameObject& p = plane(false);
    // A zero, a negative and an enormous extent in one box; the line below adds a capsule with a
    // negative radius.
    GameObject& odd = box("odd", {3, 0, 0}, {0, -2, 1e30f}, false);
    odd.add<CapsuleCollider>().radius = -1;
    frame();
    // The position is not a number for one whole step, and the finite one written afterwards has
    // to bring the plane back into play.
    p.transform().localPosition = {NAN, 0, 0};
    frame();
    p.transform().localPosition = {3, 0, 0};
    frame();
    RaycastHit hit;
    EXPECT_FALSE(phys.raycast({NAN, 0, 0}, {0, -1, 0}, hit));
    // A zero direction cannot be normalised, so it must be reported as a miss.
    EXPECT_FALSE(phys.raycast({0, 10, 0}, {0, 0, 0}, hit));
    // Asks merely that something was heard, since the exact events of such shapes are not fixed.
    EXPECT_FALSE(log.empty());
}

} // namespace

// ---- ray precision against colliders of any size ----------------------------------------

struct SlabCase {
    const char* name;
    Vec3 slabSize;   // the thin box lying on the ground, centred over the origin
    // May lie above or below slabSize.y: the lake's slab, 0.05 thick with its top at 0.075, floats
    // 0.025 over the ground, while the deep lake reaches 19.8 below it.
    float slabTop;   // its top face
    Vec3 groundSize; // the box under it, top face at y = 0
};
void PrintTo(const SlabCase& c, std::ostream* os) {
    *os << c.name;
}

class RayPrecision : public PhysicsTest, public ::testing::WithParamInterface<SlabCase> {};

// A lake is a thin slab on a ground box thousands of units wide: a ray straight down from
// any height over any point of the slab must stop on the slab's top, to the millimetre.
TEST_P(RayPrecision, DownwardRaysStopOnTheThinSlabOverAHugeGround) {
    const SlabCase& c = GetParam();
    // Both centres are lowered by half the height, which puts the top faces at y = 0 and at
    // slabTop.
    box("ground", {0, -c.groundSize.y * 0.5f, 0}, c.groundSize, false);
    box("slab", {0, c.slabTop - c.slabSize.y * 0.5f, 0}, c.slabSize, false, "Water");
    frame();
    const float heights[] = {0.5f, 1.0f, 2.0f, 2.1f, 3.0f, 10.0f, 40.0f, 300.0f, 5000.0f};
    int misses = 0;
    // Nine heights over a grid of 5 by 5 points give 225 rays. The grid runs from -0.45 to 0.45 of
    // the slab's size, so the outermost points stay short of the edge at 0.5; the small offsets
    // keep rays off the exact centre lines.
    for (float h : heights)
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 5; ++k) {
                // Points spread over the slab, short of its edges.
                const Vec3 from{c.slabSize.x * (0.45f * (float(i) / 2.0f - 1.0f)) + 0.013f, c.slabTop + h,
                                c.slabSize.z * (0.45f * (float(k) / 2.0f - 1.0f)) - 0.007f};
                RaycastHit hit;
                bool got = phys.raycast(from, {0, -1, 0}, hit);
                // The tolerance is half the thickness of the thinnest slab, 0.002, so stopping on
                // the ground below would fail by distance even without the name.
                bool good = got && hit.gameObject()->name == "slab" && std::fabs(hit.distance - h) <= 1e-3f &&
                            std::fabs(hit.point.y - c.slabTop) <= 1e-3f && hit.normal.y > 0.999f;
                if (!good) {
                    ++misses;
                    ADD_FAILURE() << "height " << h << " at (" << from.x << ", " << from.z
                                  << "): " << (got ? hit.gameObject()->name : std::string("no hit"))
                                  << " at distance " << (got ? hit.distance : 0.0f);
                }
                // Gives up after the sixth failure so that a broken ray does not print hundreds of
                // messages.
                if (misses > 5) return;
            }
}

// The gap between the two top faces runs from 0.002 to 0.2, under grounds from 200 to 90000 wide:
// an error that grows with the size of the larger box would show here.
INSTANTIATE_TEST_SUITE_P(
    Physics, RayPrecision,
    ::testing::Values(SlabCase{"Level1Lake", {200, 0.05f, 360}, 0.075f, {6000, 100, 6000}},
                      SlabCase{"PaperThinPond", {20, 0.002f, 20}, 0.002f, {6000, 100, 6000}},
                      SlabCase{"SmallPuddle", {2, 0.05f, 2}, 0.05f, {200, 10, 200}},
                      SlabCase{"WideSea", {8000, 0.1f, 8000}, 0.1f, {20000, 100, 20000}},
                      SlabCase{"DeepLakeOnAHugeIsland", {500, 20, 500}, 0.2f, {90000, 1000, 90000}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoxRayCase {
    const char* name;
    Vec3 size;
    Vec3 centre;
    Quat rotation;
    Vec3 origin;
    Vec3 direction;
    float distance; // along the unit direction
    Vec3 normal;
};
void PrintTo(const BoxRayCase& c, std::ostream* os) {
    *os << c.name;
}

class BoxRay : public PhysicsTest, public ::testing::WithParamInterface<BoxRayCase> {};

// One box, hit from a side or at a slant; small and huge ones alike, also near their
// edges where a rounded margin would show.
TEST_P(BoxRay, HitsTheFaceExactly) {
    const BoxRayCase& c = GetParam();
    GameObject& b = box("b", c.centre, c.size, false);
    // Turned after the collider was added but before the first frame, so the physics must place
    // the box with this rotation.
    b.transform().localRotation = c.rotation;
    frame();
    RaycastHit hit;
    ASSERT_TRUE(phys.raycast(c.origin, c.direction, hit));
    EXPECT_EQ(hit.gameObject(), &b);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(distance(hit.point, c.origin + c.direction.normalized() * c.distance), 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f);
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f);
}

// Worked by hand: the tiny cube's top is at 0.005, so 1 - 0.005 = 0.995. The near-edge ray runs
// 0.0005 inside the edge at 5000, where a rounded corner would change the height or the normal.
// The slanted ray drops 30 at 0.8 per unit, which is 37.5. Turned by 90 degrees, the long box
// reaches z = 500, so the ray at z = 450 meets its top at y = 1.
INSTANTIATE_TEST_SUITE_P(
    Physics, BoxRay,
    ::testing::Values(
        BoxRayCase{
            "TinyCube", {0.01f, 0.01f, 0.01f}, {0, 0, 0}, {}, {0, 1, 0}, {0, -1, 0}, 0.995f, {0, 1, 0}},
        BoxRayCase{"HugeSlabNearItsEdge",
                   {10000, 1, 10000},
                   {0, -0.5f, 0},
                   {},
                   {4999.9995f, 3, 0},
                   {0, -1, 0},
                   3.0f,
                   {0, 1, 0}},
        BoxRayCase{"HugeSlabFromTheSide",
                   {10000, 0.05f, 10000},
                   {0, 0.025f, 0},
                   {},
                   {-6000, 0.04f, 12},
                   {1, 0, 0},
                   1000.0f,
                   {-1, 0, 0}},
        BoxRayCase{"HugeSlabAtASlant",
                   {6000, 100, 6000},
                   {0, -50, 300},
                   {},
                   {100, 30, 100},
                   {0.6f, -0.8f, 0},
                   37.5f,
                   {0, 1, 0}},
        BoxRayCase{"TurnedLongBox",
                   {1000, 2, 2},
                   {0, 0, 0},
                   Quat::euler(0, 90, 0),
                   {0.5f, 10, 450},
                   {0, -1, 0},
                   9.0f,
                   {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A long capsule along z (a fuselage 400 long): its side, its rounded end, and a ray that
// starts inside it.
TEST_F(PhysicsTest, RaysMeetACapsuleExactly) {
    GameObject& c = w.create("tube");
    c.transform().localPosition = {0, 5, 0};
    auto& cap = c.add<CapsuleCollider>();
    cap.radius = 2;
    // The full length with both rounded ends, so the tips lie at z = -200 and 200 and the straight
    // part ends 2 short of them.
    cap.height = 400;
    // Selects the z axis as the long one.
    cap.direction = 2;
    box("ground", {0, -50, 0}, {6000, 100, 6000}, false);
    frame();
    RaycastHit hit;
    ASSERT_TRUE(phys.raycast({1, 20, 150}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), &c);
    // One unit beside the axis, a circle of radius 2 is sqrt(4 - 1) = 1.732 high, so the surface
    // is at 6.732 and the ray from 20 travels 13.268. The normal's x is 1 / 2.
    EXPECT_NEAR(hit.distance, 15 - std::sqrt(3.0f), 1e-3f);
    EXPECT_NEAR(hit.normal.x, 0.5f, 1e-3f);
    ASSERT_TRUE(phys.raycast({0, 5, 300}, {0, 0, -1}, hit)); // onto the end cap's tip at z = 200
    EXPECT_EQ(hit.gameObject(), &c);
    EXPECT_NEAR(hit.distance, 100, 1e-3f);
    EXPECT_NEAR(hit.normal.z, 1, 1e-3f);
    // Starts on the axis at height 5, skips the capsule around it and travels 5 down to the
    // ground's top at y = 0.
    ASSERT_TRUE(phys.raycast({0, 5, 0}, {0, -1, 0}, hit)); // from inside: the ground
    EXPECT_EQ(hit.gameObject()->name, "ground");
    EXPECT_NEAR(hit.distance, 5, 1e-3f);
}
