// Frame order, lifecycle, scheduling, routines and handles of the engine core.
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Null outside a fixture test, so hooks that run then write nothing. TearDown clears it before the
// world is destroyed, which keeps the hooks of that last teardown out of the log.
std::vector<std::string>* gLog = nullptr;

void note(const Behaviour& b, const char* hook) {
    if (gLog) gLog->push_back(b.gameObject().name + "." + hook);
}

// Writes one entry such as "a.update" for each hook call, so a test can compare the exact order
// across several objects.
class Probe : public Behaviour {
    ENGINE_COMPONENT(Probe)
public:
    // Switched off where only awake, enable, start and teardown matter, so the per-frame entries
    // do not drown them.
    bool logUpdates = true;
    std::function<void(Probe&)> onUpdate;
    void awake() override { note(*this, "awake"); }
    void onEnable() override { note(*this, "onEnable"); }
    void onDisable() override { note(*this, "onDisable"); }
    void start() override { note(*this, "start"); }
    void update() override {
        if (logUpdates) note(*this, "update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override {
        if (logUpdates) note(*this, "lateUpdate");
    }
    void onDestroy() override { note(*this, "onDestroy"); }
};

// Target for scheduled calls and routines. The counts show how often something ran, which also
// catches a call that comes twice.
class Counter : public Behaviour {
    ENGINE_COMPONENT(Counter)
public:
    int ticks = 0;
    int once = 0;
    std::vector<double> at;
    void tick() {
        ++ticks;
        at.push_back(Time::time);
    }
    void fire() { ++once; }
    // The routine goes on inside this object after the wait, so it must be dropped before the
    // object is freed; otherwise the increment would write to freed memory.
    Routine waitScaled(float s) {
        co_await waitForSeconds(s);
        ++once;
    }
    Routine waitReal(float s) {
        co_await waitForSecondsRealtime(s);
        ++once;
    }
};

struct CoreFixture : ::testing::Test {
    // Declared before the world, so it is destroyed after it and is still there while the world
    // goes down.
    std::vector<std::string> log;
    World world;
    void SetUp() override {
        Time::reset();
        // Points the hooks at this test's own list; each fixture object has a fresh one.
        gLog = &log;
    }
    void TearDown() override { gLog = nullptr; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60.0f);
    }
    // Hands over the entries and leaves the list empty, so each comparison sees just what happened
    // since the one before.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Strings = std::vector<std::string>;

} // namespace

// ---- lifecycle as a table of scenarios ------------------------------------------

struct LifecycleCase {
    const char* name;
    std::function<void(World&)> build;   // before the first frame
    std::function<void(World&)> between; // after the first frame
    Strings expected;                    // log of the frame after `between`
};

// Prints the name of a scenario when a test fails; the test library would otherwise show the
// struct as raw bytes.
void PrintTo(const LifecycleCase& c, std::ostream* os) {
    *os << c.name;
}

class Lifecycle : public CoreFixture, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(Lifecycle, FrameLogMatches) {
    const auto& c = GetParam();
    c.build(world);
    frames(1);
    // Throws away awake, onEnable, start and the first updates, so that a scenario lists only what
    // follows. It stands before the change on purpose: hooks that the change itself calls are part
    // of what is expected.
    take();
    if (c.between) c.between(world);
    frames(1);
    EXPECT_EQ(take(), c.expected) << c.name;
}

// The object is owned by the world; the reference is good until the object is destroyed.
static Probe& probe(World& w, const char* name, GameObject* parent = nullptr) {
    auto& p = w.create(name, parent).add<Probe>();
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Core, Lifecycle,
    ::testing::Values(LifecycleCase{"steady frame",
                                    [](World& w) {
                                        // Objects run in the order they were made, and all updates
                                        // come before the first lateUpdate.
                                        probe(w, "a");
                                        probe(w, "b");
                                    },
                                    nullptr,
                                    {"a.update", "b.update", "a.lateUpdate", "b.lateUpdate"}},
                      LifecycleCase{"spawned during update starts next frame",
                                    [](World& w) {
                                        probe(w, "a").onUpdate = [&w](Probe& p) {
                                            if (Time::frameCount == 2) probe(w, "spawn");
                                            p.onUpdate = nullptr;
                                        };
                                    },
                                    [](World&) {},
                                    {"a.update", "a.lateUpdate"}},
                      LifecycleCase{"destroyed object gets onDisable and onDestroy at the end of the frame",
                                    [](World& w) {
                                        // The object is marked before the frame and gets no update
                                        // in it, yet its teardown hooks come last, after the other
                                        // object's lateUpdate.
                                        probe(w, "a");
                                        probe(w, "b");
                                    },
                                    [](World& w) { w.destroy(*w.find("a")); },
                                    {"b.update", "b.lateUpdate", "a.onDisable", "a.onDestroy"}},
                      LifecycleCase{"hidden at creation: awake when first shown",
                                    [](World& w) { probe(w, "h").gameObject().setActive(false); },
                                    [](World& w) { w.findAny("h")->setActive(true); },
                                    {"h.awake", "h.onEnable", "h.start", "h.update", "h.lateUpdate"}},
                      LifecycleCase{"child follows parent's activation",
                                    [](World& w) {
                                        // Switching the parent off calls the hooks at once, parent
                                        // first and then child. The frame after it adds nothing,
                                        // since both are inactive.
                                        auto& p = probe(w, "p");
                                        probe(w, "c", &p.gameObject());
                                    },
                                    [](World& w) { w.find("p")->setActive(false); },
                                    {"p.onDisable", "c.onDisable"}},
                      LifecycleCase{"disabled behaviour gets no per-frame hooks",
                                    [](World& w) {
                                        // Disabling one behaviour logs its onDisable immediately
                                        // and leaves the other object's hooks as they were.
                                        probe(w, "a");
                                        probe(w, "b");
                                    },
                                    [](World& w) { w.find("a")->get<Probe>()->setEnabled(false); },
                                    {"a.onDisable", "b.update", "b.lateUpdate"}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "steady frame" becomes
        // "steady_frame". Two scenario names must not turn into the same text, as the test library
        // needs each to be unique.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(CoreFixture, FirstFrameRunsAwakeEnableThenStartBeforeUpdate) {
    probe(world, "a");
    probe(world, "b");
    frames(1);
    // Awake and onEnable run as a pair for one object before the next object is touched, while
    // start is a pass of its own. In start an object can therefore rely on the others having been
    // through awake.
    EXPECT_EQ(take(), (Strings{"a.awake", "a.onEnable", "b.awake", "b.onEnable", "a.start", "b.start",
                               "a.update", "b.update", "a.lateUpdate", "b.lateUpdate"}));
}

TEST_F(CoreFixture, HiddenObjectRunsAwakeAndStartWhenShown) {
    auto& h = probe(world, "h");
    h.logUpdates = false;
    h.gameObject().setActive(false);
    // Two frames pass to show that a hidden object is not merely late: even its awake waits until
    // it is shown.
    frames(2);
    EXPECT_EQ(take(), Strings{});
    h.gameObject().setActive(true);
    // Showing the object runs awake and onEnable inside the call itself, but start is left to the
    // next frame.
    EXPECT_EQ(take(), (Strings{"h.awake", "h.onEnable"}));
    frames(1);
    EXPECT_EQ(take(), Strings{"h.start"});
    h.gameObject().setActive(false);
    h.gameObject().setActive(true);
    EXPECT_EQ(take(), (Strings{"h.onDisable", "h.onEnable"})); // awake and start only once
}

TEST_F(CoreFixture, DisabledBehaviourAwakesButDoesNotStart) {
    auto& p = probe(world, "a");
    p.logUpdates = false;
    p.setEnabled(false);
    frames(1);
    // A behaviour's own switch differs from hiding its object: a disabled behaviour on an active
    // object still gets awake, and only onEnable and start wait.
    EXPECT_EQ(take(), Strings{"a.awake"});
    p.setEnabled(true);
    frames(1);
    EXPECT_EQ(take(), (Strings{"a.onEnable", "a.start"}));
}

TEST_F(CoreFixture, SceneUnloadKeepsPersistentObjects) {
    probe(world, "kept").logUpdates = false;
    probe(world, "gone").logUpdates = false;
    world.dontDestroyOnLoad(*world.find("kept"));
    frames(1);
    take();
    world.unloadScene();
    // Unloading tears objects down inside the call. Here no frame is needed, unlike after destroy.
    EXPECT_EQ(take(), (Strings{"gone.onDisable", "gone.onDestroy"}));
    EXPECT_NE(world.find("kept"), nullptr);
    EXPECT_EQ(world.find("gone"), nullptr);
}

// ---- handles -----------------------------------------------------------------------

TEST_F(CoreFixture, HandlesReadEmptyOnceTheTargetIsDestroyed) {
    auto& p = probe(world, "a");
    Handle<Probe> h(&p);
    ObjectRef o(&p.gameObject());
    frames(1);
    EXPECT_EQ(h.get(), &p);
    // After the next frame p refers to an object that is gone, so from there on only the handles
    // may be asked.
    world.destroy(p.gameObject());
    EXPECT_TRUE(h); // still there until the end of the frame
    frames(1);
    EXPECT_FALSE(h);
    EXPECT_FALSE(o);
    // A new object reusing the slot must not revive old handles.
    probe(world, "b");
    EXPECT_FALSE(h);
}

// ---- scheduled calls and routines across time scales ---------------------------------

struct ScaleCase {
    float scale;
    int framesToOnce; // frames until a 0.5 s invoke fires (-1: never within 120)
    int repeatsIn60;  // repeats of a 0.2 s/0.2 s invokeRepeating within 60 frames
};

class Scheduling : public CoreFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(Scheduling, ScaledCallsFollowTheTimeScale) {
    auto [scale, framesToOnce, repeats] = GetParam();
    auto& c = world.create("c").add<Counter>();
    // Lets the behaviour go through awake and start at normal speed first, so that the counted
    // frames begin after the scale is set.
    frames(1);
    Time::timeScale = scale;
    c.invoke(&Counter::fire, 0.5f);
    c.invokeRepeating(&Counter::tick, 0.2f, 0.2f);
    int firedAt = -1;
    for (int f = 1; f <= 120; ++f) {
        frames(1);
        // Counted after exactly 60 frames. At scale 1 a second has passed, with repeats at 0.2,
        // 0.4, 0.6, 0.8 and 1.0, which is 5. At scale 0.5 only 0.4 fits as the last one, which is
        // 2.
        if (f == 60) {
            EXPECT_EQ(c.ticks, repeats) << "scale " << scale;
        }
        // Keeps the first frame in which the call had fired; later frames must not overwrite it.
        if (firedAt < 0 && c.once) firedAt = f;
    }
    EXPECT_EQ(firedAt, framesToOnce) << "scale " << scale;
}

INSTANTIATE_TEST_SUITE_P(Core, Scheduling,
                         ::testing::Values(ScaleCase{1, 30, 5}, ScaleCase{0, -1, 0}, ScaleCase{0.5f, 60, 2},
                                           ScaleCase{2, 15, 10}, ScaleCase{0.002f, -1, 0}));

TEST_F(CoreFixture, CancelAndIsInvoking) {
    auto& c = world.create("c").add<Counter>();
    frames(1);
    c.invokeRepeating(&Counter::tick, 0.1f, 0.1f);
    c.invoke(&Counter::fire, 0.1f);
    EXPECT_TRUE(c.isInvoking(&Counter::tick));
    // Calls are told apart by the method they name, so cancelling one must leave the other in
    // place.
    c.cancelInvoke(&Counter::tick);
    EXPECT_FALSE(c.isInvoking(&Counter::tick));
    EXPECT_TRUE(c.isInvoking(&Counter::fire));
    // Half a second, in which the cancelled call would have come round several times and the
    // remaining one fires once.
    frames(30);
    EXPECT_EQ(c.ticks, 0);
    EXPECT_EQ(c.once, 1);
}

TEST_F(CoreFixture, CallsAndRoutinesDieWithTheirBehaviour) {
    auto& c = world.create("c").add<Counter>();
    frames(1);
    c.invoke(&Counter::fire, 0.1f);
    // Calling the method only makes the routine; startCoroutine hands it to the world, which then
    // counts it.
    c.startCoroutine(c.waitScaled(0.1f));
    EXPECT_EQ(world.routineCount(), 1u);
    world.destroy(c.gameObject());
    frames(30); // nothing may touch the freed behaviour (ASan checks)
    // Both lists must be empty as well: an entry left behind for a dead behaviour would pile up in
    // a long game even if it never ran.
    EXPECT_EQ(world.scheduledCount(), 0u);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(CoreFixture, ScheduledCallsKeepRunningWhileDisabled) {
    auto& c = world.create("c").add<Counter>();
    frames(1);
    c.invoke(&Counter::fire, 0.1f);
    // Disabling the behaviour does not cancel what it has scheduled. The call is due after 6
    // frames, well within the 10.
    c.setEnabled(false);
    frames(10);
    EXPECT_EQ(c.once, 1);
}

TEST_F(CoreFixture, RealtimeWaitsRunWhilePausedScaledWaitsDoNot) {
    auto& c = world.create("c").add<Counter>();
    frames(1);
    Time::timeScale = 0;
    c.startCoroutine(c.waitReal(0.5f));
    c.startCoroutine(c.waitScaled(0.5f));
    // 29 frames are about 0.483 s of real time, just short of the wait; the thirtieth reaches 0.5.
    frames(29);
    EXPECT_EQ(c.once, 0);
    frames(1);
    EXPECT_EQ(c.once, 1); // the real-time one
    // Two more real seconds at scale 0 must not shorten the scaled wait at all.
    frames(120);
    EXPECT_EQ(c.once, 1);
    Time::timeScale = 1;
    // The full 0.5 s is still to be waited, which takes 30 frames at scale 1.
    frames(30);
    EXPECT_EQ(c.once, 2);
}

TEST_F(CoreFixture, RoutinesStopWhenTheObjectIsSwitchedOff) {
    auto& c = world.create("c").add<Counter>();
    frames(1);
    c.startCoroutine(c.waitScaled(0.1f));
    // Switching off the object ends the routine for good. Showing it again does not resume it, so
    // a behaviour that needs the routine has to start it anew.
    c.gameObject().setActive(false);
    frames(30);
    c.gameObject().setActive(true);
    frames(30);
    EXPECT_EQ(c.once, 0);
}

TEST_F(CoreFixture, DeltaTimeIsCappedAndScaled) {
    world.create("c").add<Counter>();
    // A frame of a whole second is cut to a third, so one long hitch cannot push the game forward
    // in a single large step.
    world.frame(1.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.0f / 3.0f);
    Time::timeScale = 0.5f;
    // Below the cap the frame passes unchanged and only the scale applies: 0.1 * 0.5 = 0.05.
    world.frame(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.05f);
    Time::timeScale = 0;
    world.frame(0.1f);
    EXPECT_EQ(Time::deltaTime, 0.0f);
}

// ---- transforms, finding, cloning ------------------------------------------------------

TEST_F(CoreFixture, DetachingKeepsTheWorldPose) {
    auto& parent = world.create("parent");
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().setLocalEulerAngles({0, 90, 0});
    auto& child = world.create("child", &parent);
    child.transform().localPosition = {0, 0, 5}; // 5 ahead of a parent facing +x
    // The heading of 90 turns the child's offset of 5 from +z to +x, so it stands at 10 + 5 = 15.
    Vec3 before = child.transform().position();
    EXPECT_NEAR(before.x, 15, 1e-4);
    // By default the world pose is kept and the local values are rewritten, so the child now holds
    // the position 15 and the heading of 90 itself.
    child.transform().setParent(nullptr);
    Vec3 after = child.transform().position();
    EXPECT_NEAR(after.x, 15, 1e-4);
    EXPECT_NEAR(after.z, 0, 1e-4);
    EXPECT_NEAR(child.transform().eulerAngles().y, 90, 1e-3);
}

// Whatever is worked out from a chain of transforms (the physics' static scenery) is kept
// while no transform of the chain has been stamped since: a write that does not stamp
// leaves something standing in the old place.
TEST_F(CoreFixture, EveryWriteOfAPoseStampsItsTransformAndReadsDoNot) {
    // The rows below all write the same transform, one after the other, so each starts from the
    // pose and parent the row before left.
    auto& other = world.create("other");
    auto& parent = world.create("parent");
    auto& t = world.create("t", &parent).transform();
    struct Write {
        const char* name;
        void (*write)(Transform& t, Transform& other);
        // Tells whether the count of parent changes must move as well; writing a pose alone may
        // not touch it.
        bool reparents;
    };
    const Write writes[] = {
        {"localPosition",
         [](Transform& t, Transform&) {
             t.localPosition = {1, 2, 3};
         },
         false},
        {"localRotation", [](Transform& t, Transform&) { t.localRotation = Quat::euler(0, 30, 0); }, false},
        {"localScale",
         [](Transform& t, Transform&) {
             t.localScale = {2, 2, 2};
         },
         false},
        {"+=",
         [](Transform& t, Transform&) {
             t.localPosition += Vec3{0, 1, 0};
         },
         false},
        {"-=",
         [](Transform& t, Transform&) {
             t.localPosition -= Vec3{0, 1, 0};
         },
         false},
        {"copied from another", [](Transform& t, Transform& o) { t.localScale = o.localScale; }, false},
        {"setPosition",
         [](Transform& t, Transform&) {
             t.setPosition({5, 0, 0});
         },
         false},
        {"setRotation", [](Transform& t, Transform&) { t.setRotation(Quat::euler(10, 0, 0)); }, false},
        {"setLocalEulerAngles",
         [](Transform& t, Transform&) {
             t.setLocalEulerAngles({0, 0, 5});
         },
         false},
        {"setEulerAngles",
         [](Transform& t, Transform&) {
             t.setEulerAngles({0, 45, 0});
         },
         false},
        {"translate",
         [](Transform& t, Transform&) {
             t.translate({0, 0, 1});
         },
         false},
        {"rotate",
         [](Transform& t, Transform&) {
             t.rotate({0, 5, 0});
         },
         false},
        {"rotateAround",
         [](Transform& t, Transform&) {
             t.rotateAround({}, {0, 1, 0}, 10);
         },
         false},
        {"lookAt",
         [](Transform& t, Transform&) {
             t.lookAt({100, 3, 7});
         },
         false},
        {"setParent", [](Transform& t, Transform& o) { t.setParent(&o, false); }, true},
        {"setParent keeping the world pose", [](Transform& t, Transform&) { t.setParent(nullptr); }, true},
    };
    for (const Write& wr : writes) {
        SCOPED_TRACE(wr.name);
        // Stamps only have to grow, so the checks compare with the value just before the write and
        // do not expect a certain step.
        const uint64_t before = t.changedAt();
        const uint64_t parents = ParentStamp::now();
        const uint64_t parentStamp = parent.transform().changedAt();
        wr.write(t, other.transform());
        EXPECT_GT(t.changedAt(), before);
        // Compares two yes-or-no answers, so it fails both when a new parent is not noted and when
        // a plain write is noted as one.
        EXPECT_EQ(ParentStamp::now() != parents, wr.reparents);
        EXPECT_EQ(parent.transform().changedAt(), parentStamp); // a child's write is its own
    }

    // Reads, and a reparenting to the parent it already has, change nothing.
    t.setParent(&parent.transform());
    // Taken after t has been put back under its parent, which is itself a write; from here on
    // nothing may move.
    const uint64_t before = t.changedAt();
    const uint64_t parents = ParentStamp::now();
    // This count covers all transforms, so it also shows a read that stamps some other object,
    // such as the parent.
    const uint64_t count = PoseStamp::now();
    Vec3 sum = t.position() + t.lossyScale() + t.eulerAngles() + t.localPosition + t.forward();
    sum = sum + t.transformPoint({1, 1, 1}) + t.inverseTransformPoint({1, 1, 1}) + t.localEulerAngles();
    // Makes use of the sum, so the reads above it have a result that counts.
    EXPECT_TRUE(std::isfinite(sum.x));
    t.setParent(&parent.transform());
    EXPECT_EQ(t.changedAt(), before);
    EXPECT_EQ(ParentStamp::now(), parents);
    EXPECT_EQ(PoseStamp::now(), count);
    // A transform made later counts as changed after everything before it.
    EXPECT_GT(world.create("new").transform().changedAt(), before);
}

// World positions and rotations are kept between changes: after any write, at any depth, a
// read must give bit for bit what composing the chain afresh gives.
TEST_F(CoreFixture, KeptWorldPosesFollowEveryWrite) {
    // Four links, each the parent of the next, so a write can be tried at the root, in the middle
    // and at the leaf.
    Transform* chain[4];
    GameObject* at = nullptr;
    for (int i = 0; i < 4; ++i) {
        at = &world.create("link" + std::to_string(i), at);
        chain[i] = &at->transform();
        chain[i]->localPosition = {float(i) + 1, 2, -float(i)};
        chain[i]->localRotation = Quat::euler(10.0f * float(i), 20, 5);
        // Uneven scales together with turns make the order of the steps matter; with plain values
        // a skipped or swapped step could still give the right place.
        chain[i]->localScale = {1.5f, 1, 0.5f};
    }
    Transform& other = world.create("other").transform();
    other.localPosition = {-7, 3, 9};
    // The same steps as rotation(): the parent's world rotation times the local one.
    std::function<Quat(const Transform&)> freshRotation = [&](const Transform& t) -> Quat {
        return t.parent() ? (freshRotation(*t.parent()) * t.localRotation.get()).normalized()
                          : t.localRotation.get();
    };
    // Compares the bits, so even a rounding difference or 0 against -0 fails. That is why the
    // fresh values must be worked out with the same operations in the same order.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        // Runs from root to leaf, so a link that hangs under the one before it builds on a parent
        // that has just been checked.
        for (const Transform* t : chain) {
            const Vec3 fresh =
                t->parent() ? t->parent()->transformPoint(t->localPosition) : t->localPosition.get();
            EXPECT_TRUE(same(t->position(), fresh)) << t->gameObject().name;
            EXPECT_TRUE(same(t->rotation(), freshRotation(*t))) << t->gameObject().name;
        }
    };
    // Reads all the poses once before the first write. Without it there would be no kept value
    // that could be out of date.
    check("made");
    struct Write {
        const char* name;
        void (*write)(Transform* chain[4], Transform& other);
    };
    // The order matters: moving the other object reaches links 2 and 3 only while link 2 hangs
    // under it, between the two rows that change its parent. Those rows show that a kept pose
    // follows the current parent and not the former one.
    const Write writes[] = {
        {"root moved",
         [](Transform* c[4], Transform&) {
             c[0]->localPosition = {4, 5, 6};
         }},
        {"root turned", [](Transform* c[4], Transform&) { c[0]->localRotation = Quat::euler(0, 75, 0); }},
        {"root scaled",
         [](Transform* c[4], Transform&) {
             c[0]->localScale = {2, 3, 4};
         }},
        {"middle turned",
         [](Transform* c[4], Transform&) {
             c[1]->rotate({0, 0, 30});
         }},
        {"middle scaled",
         [](Transform* c[4], Transform&) {
             c[2]->localScale = {0.25f, 1, 1};
         }},
        {"leaf turned only",
         [](Transform* c[4], Transform&) {
             c[3]->rotate({15, 0, 0});
         }},
        {"leaf moved only",
         [](Transform* c[4], Transform&) {
             c[3]->translate({0, 0, 2});
         }},
        {"leaf placed in the world",
         [](Transform* c[4], Transform&) {
             c[3]->setPosition({1, 1, 1});
         }},
        {"middle put under another", [](Transform* c[4], Transform& o) { c[2]->setParent(&o, false); }},
        {"that other moved",
         [](Transform* [4], Transform& o) {
             o.localPosition = {0, -3, 0};
         }},
        {"that other turned", [](Transform* [4], Transform& o) { o.localRotation = Quat::euler(0, 0, 40); }},
        {"middle back, world pose kept", [](Transform* c[4], Transform&) { c[2]->setParent(c[1]); }},
        {"root looks away",
         [](Transform* c[4], Transform&) {
             c[0]->lookAt({100, 20, -50});
         }},
        {"same value again",
         [](Transform* c[4], Transform&) { c[1]->localPosition = c[1]->localPosition.get(); }},
    };
    // Rows are not undone, so each check covers the sum of the writes so far.
    for (const Write& wr : writes) {
        wr.write(chain, other);
        check(wr.name);
        check(wr.name); // read twice: the kept answer
    }
}

TEST_F(CoreFixture, EulerAnglesFollowTheGameAxes) {
    auto& o = world.create("o");
    o.transform().setLocalEulerAngles({90, 0, 0});
    // Unturned, forward is +z. A pitch of 90 sends it straight down to -y.
    Vec3 f = o.transform().forward();
    EXPECT_NEAR(f.y, -1, 1e-5) << "positive pitch lowers the nose";
    o.transform().setLocalEulerAngles({0, 90, 0});
    f = o.transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-5) << "positive heading turns right";
    o.transform().setLocalEulerAngles({0, 0, 90});
    Vec3 r = o.transform().right();
    EXPECT_NEAR(r.y, 1, 1e-5) << "positive bank lifts the right wing";
    // Three turns at once check that angles come back from the rotation as they went in. They are
    // read between 0 and 360, so -25 returns as 335.
    o.transform().setLocalEulerAngles({10, 140, -25});
    Vec3 e = o.transform().localEulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 140, 1e-3);
    EXPECT_NEAR(e.z, 335, 1e-3);
}

TEST_F(CoreFixture, FindByNameAndTagSkipHiddenObjects) {
    auto& a = world.create("a");
    a.tag = "Player";
    auto& b = world.create("b");
    b.tag = "Player";
    // The object made first is hidden, so a lookup by tag that ignored the active flag would
    // return it and not the second one.
    a.setActive(false);
    EXPECT_EQ(world.find("a"), nullptr);
    EXPECT_EQ(world.findAny("a"), &a);
    EXPECT_EQ(world.findWithTag("Player"), &b);
}

// The kept answers of the tag and component lookups follow every change that can alter
// them: after each step they equal a fresh look through the whole world.
TEST_F(CoreFixture, KeptLookupsFollowTheScene) {
    // The yardstick: a plain walk over the objects in the world's own order. The lists are
    // compared as they stand, so the kept answers must have the same order too.
    auto scan = [this](std::string_view tag) {
        std::vector<GameObject*> v;
        for (auto& o : world.objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->tag == tag) v.push_back(o.get());
        return v;
    };
    auto& parent = world.create("parent");
    // Objects with odd numbers hang under the parent, those with even numbers are roots, so hiding
    // the parent hides t1 and t3 through the hierarchy alone.
    for (int i = 0; i < 4; ++i) world.create("t" + std::to_string(i), i % 2 ? &parent : nullptr).tag = "mark";
    struct Step {
        const char* name;
        void (*change)(World& w);
    };
    // Each step builds on those before. Starting from t0 to t3, the first switch leaves t1, t2 and
    // t3, and hiding the parent leaves only t2.
    const Step steps[] = {
        {"nothing", [](World&) {}},
        {"one switched off", [](World& w) { w.findAny("t0")->setActive(false); }},
        {"its parent switched off", [](World& w) { w.findAny("parent")->setActive(false); }},
        {"both back on",
         [](World& w) {
             w.findAny("t0")->setActive(true);
             w.findAny("parent")->setActive(true);
         }},
        {"a tag written away", [](World& w) { w.findAny("t2")->tag = "other"; }},
        {"a tag written to it", [](World& w) { w.findAny("parent")->tag = "mark"; }},
        {"one made", [](World& w) { w.create("late").tag = "mark"; }},
        {"one made untagged", [](World& w) { w.create("plain"); }},
        {"one cloned", [](World& w) { w.instantiate(*w.findAny("t1"), nullptr); }},
        {"one destroyed", [](World& w) { w.destroy(*w.findAny("t3")); }},
        {"the frame ends", [](World& w) { w.frame(0.02f); }},
    };
    // Used again for each call without being cleared, so a lookup must replace the contents and
    // not add to them.
    std::vector<GameObject*> found;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        st.change(world);
        world.findAllWithTag("mark", found);
        EXPECT_EQ(found, scan("mark"));
        // The single lookup gives the first match in the same order, or null if there is none.
        EXPECT_EQ(world.findWithTag("mark"), scan("mark").empty() ? nullptr : scan("mark").front());
        world.findAllWithTag("mark", found); // the kept answer
        EXPECT_EQ(found, scan("mark"));
        world.findAllWithTag("Untagged", found); // what a new object carries unwritten
        EXPECT_EQ(found, scan("Untagged"));
    }

    // Components: the last two asked for on an object, also across a change.
    auto& o = world.create("o");
    // Asked for before they exist, so that the answer "not there" is the kept one; adding the
    // component must then replace it.
    EXPECT_EQ(o.get<Counter>(), nullptr);
    EXPECT_EQ(o.get<Probe>(), nullptr);
    auto& counter = o.add<Counter>();
    EXPECT_EQ(o.get<Counter>(), &counter);
    EXPECT_EQ(o.get<Probe>(), nullptr);
    auto& probe = o.add<Probe>();
    EXPECT_EQ(o.get<Probe>(), &probe);
    EXPECT_EQ(o.get<Counter>(), &counter);
    // Asking for the base type gives the component that was added first.
    EXPECT_EQ(o.get<Component>(), &counter);
    world.destroy(counter);
    // A component, like an object, goes at the end of the frame. After it the base type lookup has
    // to move on to the one that is left.
    world.frame(0.02f);
    EXPECT_EQ(o.get<Counter>(), nullptr);
    EXPECT_EQ(o.get<Component>(), &probe);
}

TEST_F(CoreFixture, CloneCopiesComponentsChildrenAndFieldsAndStartsNextFrame) {
    auto& tpl = world.create("tpl");
    auto& c = tpl.add<Counter>();
    c.ticks = 7;
    world.create("child", &tpl).add<Probe>().logUpdates = false;
    // Hidden and then run for a frame, so the template itself adds nothing to the log and what
    // appears later comes from the copy.
    tpl.setActive(false);
    frames(1);
    take();
    GameObject& copy = world.instantiate(tpl, Vec3{1, 2, 3}, Quat{});
    EXPECT_EQ(copy.name, "tpl(Clone)");
    // Field values are copied as they stand at that moment, not reset to their defaults.
    EXPECT_EQ(copy.get<Counter>()->ticks, 7);
    ASSERT_NE(copy.transform().find("child"), nullptr);
    copy.setActive(true);
    // Showing an older hidden object runs awake at once, but an object made since the last frame
    // waits for the next one even if it is switched on.
    EXPECT_EQ(take(), Strings{}); // not before the next frame
    frames(1);
    // The missing update entries show that the child's logUpdates setting was copied as well. The
    // Counter on the copy writes no entries.
    EXPECT_EQ(take(), (Strings{"child.awake", "child.onEnable", "child.start"}));
    EXPECT_EQ(copy.transform().position(), (Vec3{1, 2, 3}));
}

TEST_F(CoreFixture, DelayedDestroyWaitsInScaledTime) {
    auto& o = world.create("o");
    // 29 frames make about 0.483 s and the object is still there; the thirtieth reaches the half
    // second.
    world.destroy(o, 0.5f);
    frames(29);
    EXPECT_NE(world.findAny("o"), nullptr);
    frames(1);
    EXPECT_EQ(world.findAny("o"), nullptr);
}

// ---- shared helpers -------------------------------------------------------------------

TEST(SharedHelpers, RoundingHalvesGoToTheEvenNeighbour) {
    struct Case {
        float in;
        int out;
    };
    // The halves are exact in a float, so they are true ties: 1.5 and 2.5 both go to 2, where
    // rounding up would give 2 and 3. Values off the half go to the nearest number.
    const Case cases[] = {{0.5f, 0},   {1.5f, 2}, {2.5f, 2},  {3.5f, 4},
                          {-5.5f, -6}, {0.4f, 0}, {-0.5f, 0}, {2.6f, 3}};
    for (auto c : cases) {
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
    }
}

TEST(SharedHelpers, NumberFormats) {
    EXPECT_EQ(format00(5), "05");
    EXPECT_EQ(format00(0), "00");
    // The width is a minimum, and longer numbers are not cut.
    EXPECT_EQ(format00(123), "123");
    // A tie again: 2.5 goes to the even 2 before it is padded.
    EXPECT_EQ(format00(2.5f), "02");
    EXPECT_EQ(format000(7), "007");
    EXPECT_EQ(format000(252), "252");
    EXPECT_EQ(format0_000(1.35f), "1.350");
    EXPECT_EQ(format0_000(0), "0.000");
    // The padded forms read as printf's, rounding halves to even, negatives included.
    const float values[] = {0,        -0.0f,  0.5f,   -0.5f,    1.5f,     -1.5f,  9.49f,   -9.5f,
                            99.5f,    -99.5f, 999.5f, 1000,     -1000.4f, 123456, -7.6f,   4.2e9f,
                            -6.1e11f, 1e15f,  -3e16f, 65535.5f, 0.49f,    -0.51f, 2.5e14f, -8.9e14f};
    for (float v : values) {
        for (int digits : {2, 3}) {
            char want[64];
            // Under the default rounding mode this also sends halves to the even neighbour. The
            // result is a whole number, so -0.5 becomes a plain 0 and prints without a sign.
            const long long n = static_cast<long long>(std::nearbyint(static_cast<double>(v)));
            // The width counts digits without the sign: -1.5 rounds to -2 and reads "-02", while
            // printf with width 2 would count the minus and give "-2".
            if (n < 0)
                std::snprintf(want, sizeof want, "-%0*lld", digits, -n);
            else
                std::snprintf(want, sizeof want, "%0*lld", digits, n);
            EXPECT_EQ(digits == 2 ? format00(v) : format000(v), want) << v;
        }
    }
    // A broken read-out (no number at all, or beyond any) still reads as digits.
    EXPECT_EQ(format000(std::numeric_limits<float>::quiet_NaN()), "000");
    // Only the leading digits are checked; they are those of the largest signed 64-bit number, and
    // the negative case has the sign in front.
    EXPECT_EQ(format00(std::numeric_limits<float>::infinity()).substr(0, 2), "92");
    EXPECT_EQ(format00(-std::numeric_limits<float>::infinity()).substr(0, 3), "-92");
}

TEST(SharedHelpers, VectorTextIntoABuffer) {
    const Vec3 v{640.5f, -2, 1e-3f};
    char buf[64];
    // The returned length leaves out the terminator, so the text is built from exactly n
    // characters.
    const size_t n = toChars(v, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), toString(v));
    EXPECT_EQ(toString(v), "640.5 -2 0.001");
    // Room for five characters and the terminator, which happens to end just after the first
    // number.
    char small[6];
    EXPECT_EQ(toChars(v, small, sizeof small), 5u); // cut to fit, still terminated
    EXPECT_STREQ(small, "640.5");
    // With no room at all nothing is written, not even a terminator, so a null buffer is accepted.
    EXPECT_EQ(toChars(v, nullptr, 0), 0u);
}

TEST(LogStore, KeepsTheNewestLinesInOrderPastItsLimit) {
    Log::setEcho(false);
    Log::clear();
    // Far past the limit, so the store sheds its older half several times.
    const int total = 4096 * 3 + 17;
    // 12305 lines, each with its own number, so that a gap, a repeat or a swap in what is kept can
    // be seen.
    for (int i = 0; i < total; ++i) Log::info("line " + std::to_string(i));
    const auto& lines = Log::lines();
    ASSERT_FALSE(lines.empty());
    ASSERT_LE(lines.size(), 4096u);
    EXPECT_EQ(lines.back(), "line " + std::to_string(total - 1));
    // How many lines are kept is left open up to 4096, so the first number is worked out from the
    // count: with 3000 lines kept it would be 9305. From there the numbers must run on without a
    // break to the newest.
    const int first = total - static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], "line " + std::to_string(first + static_cast<int>(i)));
    // Recycled buffers carry nothing of their old lines.
    Log::clear();
    // Shorter than the lines before it, so leftover characters would show.
    Log::info("x");
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(Log::lines()[0], "x");
    Log::clear();
}

TEST(SharedHelpers, LerpClampsAndLerpAngleTakesTheShortArc) {
    // The fraction is held between 0 and 1, so 2 gives the end and -1 gives the start.
    EXPECT_FLOAT_EQ(Lerp(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(Lerp(0, 10, -1), 0);
    EXPECT_FLOAT_EQ(Lerp(0, 10, 0.25f), 2.5f);
    // The result is the start plus the short difference and is not brought back under 360, hence
    // 361 and not 1.
    EXPECT_NEAR(LerpAngle(359, 1, 1), 361, 1e-4); // 2 degrees forward, not 358 back
    // From 10 to 350 the short way is -20, and half of that from 10 is 0.
    EXPECT_NEAR(LerpAngle(10, 350, 0.5f), 0, 1e-4);
    EXPECT_NEAR(DeltaAngle(180, -180), 0, 1e-4);
}

TEST(ClassRegistryTest, FindsRegisteredStaticFields) {
    // Static because the registry keeps the function after this test has returned; a local
    // variable would be gone by the time the function was used.
    static int32_t counter = 3;
    ClassRegistry::add("Thing", [](Fields& f) { f("counter", counter); });
    EXPECT_NE(ClassRegistry::find("Thing"), nullptr);
    EXPECT_EQ(ClassRegistry::find("Nothing"), nullptr);
}

namespace {
// Destroys another object from inside its own teardown, which adds to the work while the world is
// still doing it.
class Chain : public Behaviour {
    ENGINE_COMPONENT(Chain)
public:
    // A handle and not a pointer, so it reads empty if the other object has gone first.
    Handle<GameObject> other;
    void onDestroy() override {
        if (GameObject* o = other.get()) engine::world().destroy(*o);
    }
};
} // namespace

TEST_F(CoreFixture, ObjectsDestroyedDuringTeardownAreTornDownToo) {
    auto& first = probe(world, "first");
    first.logUpdates = false;
    auto& second = probe(world, "second");
    second.logUpdates = false;
    second.gameObject().add<Chain>().other = &first.gameObject();
    frames(1);
    take();
    world.destroy(second.gameObject());
    // Only one frame is run: an object destroyed during the teardown must be torn down in the same
    // frame, after the one that asked for it, and not be left for the next.
    frames(1);
    EXPECT_EQ(take(),
              (Strings{"second.onDisable", "second.onDestroy", "first.onDisable", "first.onDestroy"}));
    EXPECT_EQ(world.findAny("first"), nullptr);
}
