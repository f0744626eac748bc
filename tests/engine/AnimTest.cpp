/*
 * Drives clip playback through whole world frames and checks the values that end up in transforms,
 * images, texts and active flags. The fixture resets the clock and gives its world an animation
 * system; a test then adds clips to a player, sets speed or time on the clip's state, calls play
 * and lets frames pass. State writes come before play, because play decides from time and speed
 * whether to carry on or start over. Most curves are straight lines over one second, so an
 * expected value is the end value times the clip time.
 */
#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Fixed step for the tests that advance time, so a quarter of a second is 15 frames and a second
// is 60.
constexpr float kFrame = 1.0f / 60.0f;

// Two keys joined by a straight line: line(PositionX, 0, 100) gives 25 at 0.25 s. The length here
// is that of the curve alone, so under a longer clip the value stays at v1 once the last key has
// passed.
AnimCurve line(AnimProperty p, float v0, float v1, float length = 1, std::string path = "") {
    return AnimCurve{std::move(path), p, {{0, v0}, {length, v1}}};
}

// The clip's length is stored apart from its key times and has to be passed again if a curve is
// longer or shorter than one second. The shared pointer lets a test keep the clip for itself after
// handing it to a player.
ClipPtr makeClip(std::string name, WrapMode wrap, std::vector<AnimCurve> curves, float length = 1) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->wrap = wrap;
    c->curves = std::move(curves);
    return c;
}

struct AnimFixture : ::testing::Test {
    World world;
    AnimationSystem* system = nullptr;
    void SetUp() override {
        // The clock is static and outlives a fixture, so without this a test would start at the
        // time and frame count its predecessor left.
        Time::reset();
        Log::setEcho(false);
        // The world owns the system; the plain pointer is kept to ask for liveCount() and is good
        // for as long as the world is.
        system = &world.addSystem(std::make_unique<AnimationSystem>());
    }
    // Rounds to the nearest whole frame instead of cutting off, since a quotient such as 0.9 /
    // kFrame may land just below 54 and would lose a frame.
    void run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) world.frame(kFrame);
    }
};

// Counts the hooks so a test can tell one switch from several; the active flag alone would not
// show a repeated call.
struct EnableProbe : Behaviour {
    ENGINE_COMPONENT(EnableProbe)
public:
    int enables = 0, disables = 0;
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
};

} // namespace

TEST(AnimCurve, InterpolatesLinearlyAndClampsAtTheEnds) {
    // The first key sits at 0.5, so times -1 and 0.5 both give 10. Between keys the value is
    // proportional: 0.75 is halfway from 10 to 20 and gives 15, 1.5 is halfway from 20 to 0 and
    // gives 10.
    AnimCurve c{"", AnimProperty::PositionX, {{0.5f, 10}, {1.0f, 20}, {2.0f, 0}}};
    struct Case {
        float t, want;
    } cases[] = {{-1, 10}, {0.5f, 10}, {0.75f, 15}, {1.0f, 20}, {1.5f, 10}, {2.0f, 0}, {9, 0}};
    for (const auto& k : cases) EXPECT_FLOAT_EQ(c.evaluate(k.t), k.want) << "t=" << k.t;
    // A curve without keys has nothing to clamp to and reads 0.
    EXPECT_EQ(AnimCurve{}.evaluate(3), 0);
}

// The menus close a screen by playing its opening clip backwards from the end, then set
// the speed back to 1 so the next opening plays forwards.
TEST_F(AnimFixture, ForwardThenBackwardFromTheEndThenForwardAgain) {
    GameObject& panel = world.create("menu");
    auto& anim = panel.add<Animation>();
    anim.addClip(makeClip("menu_anim", WrapMode::Once, {line(AnimProperty::PositionY, 0, 100)}));

    ASSERT_TRUE(anim.play("menu_anim"));
    run(0.5f);
    EXPECT_NEAR(panel.transform().localPosition.get().y, 50, 0.01f);
    // Now 1.25 s have passed on a clip of 1 s: the player stops, and time is held at 1, not left
    // at 1.25.
    run(0.75f);
    EXPECT_FALSE(anim.isPlaying("menu_anim"));
    EXPECT_FLOAT_EQ(anim["menu_anim"].time, 1);
    EXPECT_FLOAT_EQ(panel.transform().localPosition.get().y, 100) << "holds the last sample";

    anim["menu_anim"].speed = -1;
    anim["menu_anim"].time = anim["menu_anim"].length();
    anim.play("menu_anim");
    // Time runs from 1 down to 0.75, hence 75.
    run(0.25f);
    EXPECT_TRUE(anim.isPlaying());
    EXPECT_NEAR(panel.transform().localPosition.get().y, 75, 0.01f);
    // 1.15 s backwards in all passes the start, so time is held at 0 and the clip counts as
    // finished.
    run(0.9f);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FLOAT_EQ(anim["menu_anim"].time, 0);
    EXPECT_FLOAT_EQ(panel.transform().localPosition.get().y, 0);

    // Only the speed is put back. Time already stands at 0 from the backward run, which is where a
    // forward run has to begin.
    anim["menu_anim"].speed = 1;
    anim.play("menu_anim");
    run(0.25f);
    EXPECT_NEAR(panel.transform().localPosition.get().y, 25, 0.01f) << "plays forwards from 0 again";
}

TEST_F(AnimFixture, PlayOnAFinishedClipRestartsFromItsStartInEitherDirection) {
    GameObject& o = world.create("o");
    auto& anim = o.add<Animation>();
    anim.addClip(makeClip("a", WrapMode::Once, {line(AnimProperty::PositionX, 0, 10)}));
    anim.play("a");
    run(1.5f);
    ASSERT_FALSE(anim.isPlaying());
    anim.play("a"); // finished forwards: from 0
    run(0.5f);
    EXPECT_NEAR(o.transform().localPosition.get().x, 5, 0.01f);
    // Takes the second run to 1.5 s so that it has ended before the direction is turned round;
    // play on a clip still running would not restart it.
    run(1);
    anim["a"].speed = -1;
    anim["a"].time = 0; // finished backwards when time is 0: from the end
    anim.play("a");
    run(0.25f);
    EXPECT_NEAR(o.transform().localPosition.get().x, 7.5f, 0.01f);

    // Play while playing carries on instead of rewinding.
    anim.play("a");
    // From 0.75 down to 0.5 gives 5. Had the second play rewound to the end, x would be 7.5 again.
    run(0.25f);
    EXPECT_NEAR(o.transform().localPosition.get().x, 5, 0.01f);
}

TEST_F(AnimFixture, WrapModes) {
    // The wanted x is 100 times the wrapped clip time. Loop after 1.25 s is at 0.25 and gives 25;
    // Loop backwards from 1 reaches -0.25, which wraps to 0.75 and gives 75. Once and ClampForever
    // hold the same end value, but only ClampForever still reports playing.
    struct Case {
        WrapMode wrap;
        float speed, startTime, run;
        float wantX;
        bool wantPlaying;
    } cases[] = {
        {WrapMode::Once, 1, 0, 1.5f, 100, false},     {WrapMode::Loop, 1, 0, 1.25f, 25, true},
        {WrapMode::Loop, 1, 0, 2.5f, 50, true},       {WrapMode::Loop, -1, 1, 1.25f, 75, true},
        {WrapMode::ClampForever, 1, 0, 3, 100, true}, {WrapMode::Once, -1, 1, 2, 0, false},
        {WrapMode::Once, 2, 0, 0.25f, 50, true},      {WrapMode::Once, 0.5f, 0, 1, 50, true},
    };
    for (const auto& k : cases) {
        GameObject& o = world.create("o");
        auto& anim = o.add<Animation>();
        anim.addClip(makeClip("c", k.wrap, {line(AnimProperty::PositionX, 0, 100)}));
        anim["c"].speed = k.speed;
        anim["c"].time = k.startTime;
        anim.play("c");
        run(k.run);
        EXPECT_NEAR(o.transform().localPosition.get().x, k.wantX, 0.05f)
            << "wrap " << static_cast<int>(k.wrap) << " speed " << k.speed << " after " << k.run;
        EXPECT_EQ(anim.isPlaying("c"), k.wantPlaying)
            << "wrap " << static_cast<int>(k.wrap) << " speed " << k.speed << " after " << k.run;
        // Destruction waits for the end of a frame, so a frame of zero length clears the object
        // away without moving time before the next row makes another of the same name.
        world.destroy(o);
        world.frame(0);
    }
}

// Paths are relative to the player's object, with an empty path for the object itself and slashes
// between levels. The last curve names a child that does not exist and must be passed over without
// disturbing the others.
TEST_F(AnimFixture, WritesEveryKindOfProperty) {
    GameObject& root = world.create("root");
    GameObject& child = world.create("child", &root);
    GameObject& label = world.create("label", &child);
    auto& img = child.add<Image>();
    auto& txt = label.add<Text>("x");
    auto& anim = root.add<Animation>();
    auto clip = makeClip("all", WrapMode::Once,
                         {
                             line(AnimProperty::PositionX, 0, 10),
                             line(AnimProperty::PositionY, 0, 20),
                             line(AnimProperty::PositionZ, 0, 30),
                             line(AnimProperty::RotationZ, 0, 90, 1, "child"),
                             line(AnimProperty::RotationY, 0, 40, 1, "child"),
                             line(AnimProperty::Scale, 1, 3, 1, "child"),
                             line(AnimProperty::ScaleY, 1, 5),
                             line(AnimProperty::ColorAlpha, 1, 0, 1, "child"),
                             line(AnimProperty::ColorAlpha, 1, 0, 1, "child/label"),
                             line(AnimProperty::FillAmount, 0, 1, 1, "child"),
                             line(AnimProperty::PositionX, 0, 1, 1, "no/such/child"),
                         });
    anim.addClip(clip);
    // A state filled in by hand and sampled directly writes the pose with no play and no frame. At
    // 0.5 each line is halfway: Scale from 1 to 3 gives 2 on all three axes, while ScaleY from 1
    // to 5 gives 3 and leaves x at 1.
    AnimationState s;
    s.clip = clip;
    s.time = 0.5f;
    anim.sample(s);
    const Transform& r = root.transform();
    EXPECT_FLOAT_EQ(r.localPosition.get().x, 5);
    EXPECT_FLOAT_EQ(r.localPosition.get().y, 10);
    EXPECT_FLOAT_EQ(r.localPosition.get().z, 15);
    EXPECT_FLOAT_EQ(r.localScale.get().y, 3);
    EXPECT_FLOAT_EQ(r.localScale.get().x, 1);
    // The Y and Z turns come from separate curves on one child and must combine; writing one may
    // not reset the other.
    Vec3 e = child.transform().localEulerAngles();
    EXPECT_NEAR(e.z, 45, 1e-3f);
    EXPECT_NEAR(e.y, 20, 1e-3f);
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_EQ(child.transform().localScale, (Vec3{2, 2, 2}));
    EXPECT_FLOAT_EQ(img.color.a, 0.5f);
    EXPECT_FLOAT_EQ(txt.color.a, 0.5f);
    EXPECT_FLOAT_EQ(img.fillAmount, 0.5f);
}

TEST_F(AnimFixture, ActiveCurveSwitchesAChildAndItsBehaviours) {
    GameObject& root = world.create("dialog");
    GameObject& star = world.create("star", &root);
    auto& probe = star.add<EnableProbe>();
    // Hidden before any frame has run, so the single onEnable counted later can only come from the
    // clip.
    star.setActive(false);
    auto& anim = root.add<Animation>();
    // Keys at 0.49 and 0.5 turn the straight line into a near step: the value is still 0 after 0.3
    // s and 1 after 0.6 s.
    anim.addClip(
        makeClip("stars", WrapMode::Once,
                 {AnimCurve{"star", AnimProperty::Active, {{0, 0}, {0.49f, 0}, {0.5f, 1}, {1, 1}}}}));
    anim.play("stars");
    run(0.3f);
    EXPECT_FALSE(star.activeSelf());
    run(0.3f);
    EXPECT_TRUE(star.activeSelf());
    // The curve has held 1 for several frames by now; writing an active flag that is already set
    // must not call onEnable again.
    world.frame(kFrame);
    EXPECT_EQ(probe.enables, 1);

    // Played backwards the curve hides it again.
    anim["stars"].speed = -1;
    anim["stars"].time = anim["stars"].length();
    anim.play("stars");
    run(1.1f);
    EXPECT_FALSE(star.activeSelf());
    EXPECT_EQ(probe.disables, 1);
}

TEST_F(AnimFixture, StopAllStopsTheOthersAndStopRewinds) {
    GameObject& o = world.create("gear");
    auto& anim = o.add<Animation>();
    // Six seconds keep both clips from ending by themselves, so a clip that is not playing was
    // stopped by a call.
    anim.addClip(makeClip("GearRaise", WrapMode::Once, {line(AnimProperty::PositionX, 0, 1)}, 6));
    anim.addClip(makeClip("ladingGear", WrapMode::Once, {line(AnimProperty::PositionY, 0, 1)}, 6));
    anim.play("GearRaise");
    anim.play("ladingGear");
    // The default play mode leaves other clips of the same player running.
    EXPECT_TRUE(anim.isPlaying("GearRaise"));
    anim.play("GearRaise", PlayMode::StopAll);
    EXPECT_TRUE(anim.isPlaying("GearRaise"));
    EXPECT_FALSE(anim.isPlaying("ladingGear"));
    run(1);
    anim.stop();
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FLOAT_EQ(anim["GearRaise"].time, 0);
}

TEST_F(AnimFixture, MissingClipGivesASharedDummyAndOneLogLine) {
    GameObject& o = world.create("panel");
    auto& anim = o.add<Animation>();
    Log::clear();
    // Looking up an unknown name still returns a state that can be written to, so callers need no
    // null check. The next lookup reads speed 1 again, which keeps one caller's writes from
    // reaching another.
    anim["nope_anim"].speed = -1;
    anim["nope_anim"].time = 3;
    EXPECT_FLOAT_EQ(anim["nope_anim"].speed, 1) << "writes to the dummy do not stick";
    EXPECT_FALSE(anim.play("nope_anim"));
    EXPECT_FALSE(anim.isPlaying("nope_anim"));
    int lines = 0;
    for (const auto& l : Log::lines()) lines += l.find("nope_anim") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(anim.play()) << "no clips at all";
}

TEST_F(AnimFixture, HiddenPlayersStandStillAndPlayAutomaticallyWhenShown) {
    GameObject& screen = world.create("store_obj");
    auto& anim = screen.add<Animation>();
    // Set before the first frame, since that is when the new player is enabled and looks at the
    // flag.
    anim.playAutomatically = true;
    anim.addClip(makeClip("store_anim", WrapMode::Once, {line(AnimProperty::ScaleX, 0, 1)}));
    run(0.5f);
    // The tolerance of 0.02 leaves room for one frame, about 0.017, in when playback begins.
    EXPECT_NEAR(screen.transform().localScale.get().x, 0.5f, 0.02f) << "plays at the first frame";
    screen.setActive(false);
    EXPECT_FALSE(anim.isPlaying());
    // Hiding takes the player out of the system at once, without waiting for a frame.
    EXPECT_EQ(system->liveCount(), 0u);
    run(1);
    EXPECT_NEAR(screen.transform().localScale.get().x, 0.5f, 0.02f);
    screen.setActive(true);
    run(0.25f);
    EXPECT_NEAR(screen.transform().localScale.get().x, 0.25f, 0.02f) << "opens from the start each time";
}

TEST_F(AnimFixture, DestroyedPlayersLeaveTheSystem) {
    GameObject& a = world.create("a");
    a.add<Animation>();
    GameObject& b = world.create("b");
    b.add<Animation>();
    EXPECT_EQ(system->liveCount(), 2u);
    world.destroy(a);
    // The count drops only after this frame, because destroy takes effect at its end.
    world.frame(kFrame);
    EXPECT_EQ(system->liveCount(), 1u);
}

// A clip that hides its own object (the last key of a closing clip) stops its player
// inside the system's pass without upsetting the others.
TEST_F(AnimFixture, PlayerSwitchingItselfOffDuringTheFrame) {
    // This player is made before the other and leaves the system while the pass is running, so a
    // slip in the pass would show as the second one standing still or being dropped.
    GameObject& a = world.create("a");
    auto& animA = a.add<Animation>();
    animA.addClip(
        makeClip("hide", WrapMode::Once, {AnimCurve{"", AnimProperty::Active, {{0, 1}, {0.1f, 0}}}}));
    GameObject& b = world.create("b");
    auto& animB = b.add<Animation>();
    animB.addClip(makeClip("move", WrapMode::Once, {line(AnimProperty::PositionX, 0, 10)}));
    animA.play("hide");
    animB.play("move");
    run(0.5f);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_NEAR(b.transform().localPosition.get().x, 5, 0.01f);
    EXPECT_EQ(system->liveCount(), 1u);
}

TEST_F(AnimFixture, AnimatorPlaysTheClipOfItsStateOnTriggers) {
    GameObject& jet = world.create("jet");
    auto& anim = jet.add<Animation>();
    anim.addClip(makeClip("idle", WrapMode::Loop, {line(AnimProperty::PositionX, 0, 1)}));
    anim.addClip(makeClip("roll", WrapMode::Once, {line(AnimProperty::RotationZ, 0, 360)}));
    auto& animator = jet.add<Animator>();
    // The trigger name leads to a state, and the state's name is also the name of the clip to
    // play. The change happens inside setTrigger, with no frame between, and stops the clip of the
    // state before.
    animator.addTransition("Roll", "roll");
    animator.play("idle");
    EXPECT_TRUE(anim.isPlaying("idle"));
    animator.setTrigger("Roll");
    EXPECT_EQ(animator.currentState(), "roll");
    EXPECT_TRUE(anim.isPlaying("roll"));
    EXPECT_FALSE(anim.isPlaying("idle"));
    animator.setBool("fast", true);
    animator.setFloat("speed", 0.25f);
    EXPECT_TRUE(animator.getBool("fast"));
    EXPECT_FLOAT_EQ(animator.getFloat("speed"), 0.25f);
    EXPECT_FLOAT_EQ(animator.getFloat("unknown"), 0);
}
