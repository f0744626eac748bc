// The splash and the loading screens: the splash timer, the asynchronous loader that
// outlives its scene, its percentage label, and the counting label of the overlays.
#include "Level1Fixture.h"

#include "engine/platform/Ads.h"
#include "frontend/LoadingCircle.h"
#include "frontend/SplashLoadScene.h"
#include "frontend/SplashManager.h"
#include "frontend/sliderMgr.h"

using namespace gametest;

namespace {

TEST(SplashPercent, RoundsHalvesToEvenAndAddsThePercentSign) {
    const struct {
        float progress;
        const char* text;
    } cases[] = {
        {0, "0%"},       {0.125f, "12%"}, {0.375f, "38%"},  {0.5f, "50%"}, {0.005f, "0%"},
        {0.625f, "62%"}, {0.875f, "88%"}, {0.999f, "100%"}, {1, "100%"},
    };
    for (const auto& c : cases) EXPECT_EQ(SplashManager::percentText(c.progress), c.text) << c.progress;
}

// Two trivial scenes: 0 holds whatever a test builds, 1 is where the loader goes.
class LoaderTest : public MissionTest {
protected:
    std::vector<engine::SceneEntry> sceneList() override {
        return {{"Start", [this](engine::World& w) { buildStart(w); }},
                {"Menu", [](engine::World& w) { w.create("menu marker"); }}};
    }
    void SetUp() override {
        engine::Time::timeScale = 1;
        MissionTest::SetUp();
    }
    void TearDown() override {
        engine::Time::timeScale = 1;
        MissionTest::TearDown();
    }

    std::function<void(engine::World&)> buildStart = [](engine::World&) {};
    engine::Handle<engine::Text> label;

    void withLoader() {
        buildStart = [this](engine::World& w) {
            engine::GameObject& o = w.create("loader");
            label = &o.add<engine::Text>("");
            o.add<SplashManager>().loading_Text = label;
        };
    }
    bool exists(const char* name) { return world().findAny(name) != nullptr; }
};

TEST_F(LoaderTest, LoadsSceneOneAndLeavesOnceItIsIn) {
    withLoader();
    game->loadFirstScene(0);
    frames(1);
    ASSERT_TRUE(exists("loader"));
    // The label follows the progress with a frame's delay.
    EXPECT_EQ(label->text, "0%");
    frames(1);
    EXPECT_EQ(label->text, "3%"); // one frame of a half-second load
    int guard = 0;
    while (engine::SceneManager::activeSceneName() != "Menu" && guard++ < 120) frames(1);
    ASSERT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    // It came along into the new scene, and goes as soon as it sees the load done.
    EXPECT_TRUE(exists("loader"));
    EXPECT_EQ(label->text, "97%");
    frames(1);
    EXPECT_FALSE(exists("loader"));
    EXPECT_FALSE(label) << "destroyed with its object";
    EXPECT_TRUE(exists("menu marker"));
    EXPECT_EQ(engine::Time::timeScale, 1);
}

TEST_F(LoaderTest, ALoadFinishedBeforeTheRoutineWakesStillLeavesTheGameRunning) {
    // Started from a screen that holds the game almost still: the routine's scaled wait
    // outlasts the load, which runs in real time.
    withLoader();
    game->loadFirstScene(0);
    engine::Time::timeScale = 0.001f;
    int guard = 0;
    while (exists("loader") && guard++ < 120) frames(1);
    EXPECT_FALSE(exists("loader"));
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(engine::Time::timeScale, 1);
}

TEST_F(LoaderTest, TheCountingLabelGoesUpByTwentyFiveASecond) {
    buildStart = [this](engine::World& w) {
        engine::GameObject& o = w.create("loading");
        label = &o.add<engine::Text>("");
        o.add<LoadingCircle>().circularSilder = label;
    };
    game->loadFirstScene(0);
    frames(1);
    EXPECT_EQ(label->text, "0");
    seconds(1);
    EXPECT_EQ(label->text, "25");
    seconds(3);
    EXPECT_EQ(label->text, "100");
    seconds(6);
    EXPECT_EQ(label->text, "250");
    // Switching the label off stops the count; no upper limit otherwise.
    label->setEnabled(false);
    seconds(1);
    EXPECT_EQ(label->text, "250");
    label->setEnabled(true);
    seconds(40);
    EXPECT_EQ(label->text, "1250");
}

// The menu's overlay counts for the four seconds before the mission loads: the frame on
// which the wait ends must read the whole count, however many small frame times it summed.
TEST_F(LoaderTest, TheCountingLabelReachesTheExactCountOnTheLastFrame) {
    buildStart = [this](engine::World& w) {
        engine::GameObject& o = w.create("loading");
        label = &o.add<engine::Text>("");
        o.add<LoadingCircle>().circularSilder = label;
    };
    game->loadFirstScene(0);
    frames(1); // the count's first frame
    const struct {
        int frames; // since the count began, at 60 a second
        const char* text;
    } cases[] = {{48, "20"}, {60, "25"}, {120, "50"}, {240, "100"}, {252, "105"}, {600, "250"}};
    int done = 1;
    for (const auto& c : cases) {
        frames(c.frames - done);
        done = c.frames;
        EXPECT_EQ(label->text, c.text) << c.frames << " frames";
    }
}

TEST_F(MissionTest, TheSplashLoadsTheMenuAfterItsTimerOrATap) {
    // No app-open ad holds the splash: the network fills nothing.
    engine::ads::MobileAds::settings().fill = 0;
    game->loadFirstScene(0);
    frames(1);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Splash");
    auto* splash = world().findObjectOfType<SplashLoadScene>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->loadTimer, 3);
    seconds(2.95f);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Splash");
    seconds(0.1f);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");

    // A tap: the fader with its loader takes over, and the timer no longer fires.
    game->loadFirstScene(0);
    frames(1);
    world().findAny("StartFadeIn")->get<engine::Button>()->click();
    EXPECT_TRUE(world().findAny("faderBlackGO")->activeSelf());
    int guard = 0;
    while (engine::SceneManager::activeSceneName() != "Menu" && guard++ < 120) frames(1);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    EXPECT_LT(guard, 60) << "the loader, not the three-second timer";
    frames(2);
    EXPECT_EQ(world().findAny("faderBlackGO"), nullptr);
    seconds(3.5f);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 1);
}

} // namespace
