/*
 * Runs scene loads through a World's frames and checks the order of what happens. A request by
 * name or index first becomes pending; the frame runs on through lateUpdate, then the old scene's
 * objects go, the new scene's builder runs, and the new behaviours start a frame later. The
 * fixture hands three builders to a SceneManager owned by the World, and builders and Loader
 * behaviours write into one shared journal, so a test can compare the exact sequence. Tests that
 * need an active scene call loadNow first, which loads without running a frame.
 */
#include "engine/scenes/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Shared by the scene builders and the behaviours, which hold no pointer to the fixture. The
// static outlives the tests, so SetUp has to empty it.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

/// Asks for a load from inside the frame and notes what the rest of the frame sees.
class Loader : public Behaviour {
    ENGINE_COMPONENT(Loader)
public:
    static inline int starts = 0; // class-level: survives loads
    // Overwritten by the start of the newest Loader. A copy taken before a load still refers to
    // the old one and reads empty once that is destroyed.
    static inline Handle<Loader> instance;
    std::string target;

    void start() override {
        ++starts;
        instance = this;
        journal().push_back("start " + gameObject().name);
    }
    void update() override {
        // An empty target means there is nothing to ask for. Clearing it after the request makes
        // one assignment cause one load.
        if (target.empty()) return;
        SceneManager::loadScene(target);
        target.clear();
        asked = true;
    }
    void lateUpdate() override {
        if (asked)
            journal().push_back("late " + gameObject().name + " in " + SceneManager::activeSceneName());
    }
    void onDestroy() override { journal().push_back("destroy " + gameObject().name); }

private:
    bool asked = false;
};

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        Log::setEcho(false);
        Log::clear();
        journal().clear();
        Loader::starts = 0;
        std::vector<SceneEntry> list;
        for (const char* name : {"Splash", "Menu", "Level1"}) {
            // The captured pointer is to a string literal, which lives as long as the program, so
            // the builder may run long after this loop has ended.
            list.push_back({name, [name](World& w) {
                                journal().push_back(std::string("build ") + name);
                                GameObject& root = w.create(std::string(name) + "Root");
                                w.create(std::string(name) + "Child", &root);
                                root.add<Loader>();
                            }});
        }
        manager = &world.addSystem(std::make_unique<SceneManager>(std::move(list)));
        manager->onLoaded = [this](int i) { loaded.push_back(i); };
    }
    void TearDown() override { Log::setEcho(true); }

    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }
    size_t objectCount() const { return world.objects().size(); }
    // Counts lines that contain the fragment; a line holding it twice counts once.
    size_t errorLines(std::string_view fragment) const {
        size_t n = 0;
        for (auto& l : Log::lines())
            if (l.find(fragment) != std::string::npos) ++n;
        return n;
    }

    World world;
    SceneManager* manager = nullptr;
    std::vector<int> loaded;
};

TEST_F(Scenes, BuildListIsKnownByNameAndIndex) {
    EXPECT_EQ(SceneManager::current(), manager);
    EXPECT_EQ(SceneManager::sceneCount(), 3);
    EXPECT_EQ(SceneManager::indexOf("Menu"), 1);
    EXPECT_EQ(SceneManager::indexOf("menu"), -1); // names are exact
    EXPECT_EQ(SceneManager::activeSceneIndex(), -1);
    EXPECT_EQ(SceneManager::activeSceneName(), "");
}

TEST_F(Scenes, LoadByNameOrIndexHappensAtTheEndOfTheFrame) {
    // The third case reloads the scene that is already active, so neither name nor index changes;
    // the callback record in loaded is what shows that a load ran.
    const struct {
        const char* name;
        int index;
        bool byName;
    } cases[] = {{"Menu", 1, true}, {"Level1", 2, false}, {"Level1", 2, true}, {"Splash", 0, false}};
    manager->loadNow(0);
    for (auto& c : cases) {
        loaded.clear();
        const std::string before = SceneManager::activeSceneName();
        if (c.byName)
            SceneManager::loadScene(c.name);
        else
            SceneManager::loadScene(c.index);
        EXPECT_TRUE(manager->loadPending());
        EXPECT_EQ(SceneManager::activeSceneName(), before) << "a load must wait for the end of the frame";
        frames(1);
        EXPECT_FALSE(manager->loadPending());
        EXPECT_EQ(SceneManager::activeSceneName(), c.name);
        EXPECT_EQ(SceneManager::activeSceneIndex(), c.index);
        EXPECT_EQ(loaded, std::vector<int>{c.index});
        // Only the new scene's objects are left (reloading the same scene rebuilds it).
        ASSERT_EQ(objectCount(), 2u) << c.name;
        EXPECT_NE(world.find(std::string(c.name) + "Root"), nullptr);
        EXPECT_NE(world.find(std::string(c.name) + "Child"), nullptr);
    }
}

TEST_F(Scenes, ARequestFromUpdateLetsTheFrameFinishFirst) {
    manager->loadNow(1);
    frames(1); // MenuRoot's behaviour starts
    world.find("MenuRoot")->get<Loader>()->target = "Level1";
    journal().clear();
    frames(1);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"late MenuRoot in Menu", "destroy MenuRoot", "build Level1"}));
    EXPECT_EQ(SceneManager::activeSceneName(), "Level1");
    journal().clear();
    frames(1); // the new scene's behaviours start on the next frame
    EXPECT_EQ(journal(), std::vector<std::string>{"start Level1Root"});
}

TEST_F(Scenes, KeptObjectsAndClassStateSurviveALoad) {
    manager->loadNow(0);
    GameObject& keeper = world.create("AdController");
    GameObject& keptChild = world.create("banner", &keeper);
    world.dontDestroyOnLoad(keptChild); // keeps the whole tree from its root
    Handle<GameObject> kept(&keeper), child(&keptChild), splash(world.find("SplashRoot"));
    // One frame lets SplashRoot's Loader start, which sets the count to 1 and fills instance.
    frames(1);
    ASSERT_EQ(Loader::starts, 1);
    Handle<Loader> splashLoader = Loader::instance;
    ASSERT_TRUE(splashLoader);

    SceneManager::loadScene("Menu");
    // The first frame ends with the load; the second starts MenuRoot's Loader, which raises the
    // count to 2.
    frames(2);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(child);
    EXPECT_EQ(keptChild.transform().parent(), &keeper.transform());
    EXPECT_FALSE(splash);
    EXPECT_FALSE(splashLoader);   // a link into the old scene reads empty, never dangles
    EXPECT_EQ(Loader::starts, 2); // class-level count carried on, not reset
    EXPECT_EQ(Loader::instance.get(), world.find("MenuRoot")->get<Loader>());
    // Two kept objects plus MenuRoot and MenuChild.
    EXPECT_EQ(objectCount(), 4u);
}

TEST_F(Scenes, AsyncLoadRisesOverHalfASecondOfRealTime) {
    manager->loadNow(0);
    // loadNow reported index 0 as well; without this the later comparison with {1} would fail.
    loaded.clear();
    Time::timeScale = 0; // paused: the load goes on in real time
    auto load = SceneManager::loadSceneAsync(1);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->progress, 0.0f);
    EXPECT_EQ(SceneManager::loadSceneAsync("Menu"), load); // the same load, not a second one
    float last = 0;
    int frame = 0;
    // The cap of 120 frames, two seconds, ends the loop if the load does not finish.
    while (!load->isDone && frame < 120) {
        frames(1);
        ++frame;
        EXPECT_GE(load->progress, last);
        last = load->progress;
        if (!load->isDone) {
            EXPECT_EQ(SceneManager::activeSceneName(), "Splash") << frame;
        }
        // 15 frames of 1/60 s are 0.25 s, half of the half second, so progress is near 0.5.
        if (frame == 15) {
            EXPECT_NEAR(load->progress, 0.5f, 0.01f);
        }
    }
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(load->progress, 1.0f);
    // 0.5 s at 60 frames a second is 30 frames; rounding in the summed float steps may move the
    // end by one.
    EXPECT_NEAR(frame, 30, 1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(loaded, std::vector<int>{1});
    frames(3);
    EXPECT_EQ(loaded, std::vector<int>{1}); // loaded once
}

TEST_F(Scenes, AsyncLoadWaitsForActivation) {
    manager->loadNow(0);
    auto load = SceneManager::loadSceneAsync("Level1");
    load->allowSceneActivation = false;
    // 90 frames are 1.5 s, three times what a load needs, yet it stays unfinished until activation
    // is allowed.
    frames(90);
    EXPECT_FALSE(load->isDone);
    EXPECT_LT(load->progress, 1.0f);
    EXPECT_GT(load->progress, 0.5f);
    EXPECT_EQ(SceneManager::activeSceneName(), "Splash");
    load->allowSceneActivation = true;
    frames(10);
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(SceneManager::activeSceneName(), "Level1");
}

TEST_F(Scenes, UnknownScenesAreOneLogLineAndNothingElse) {
    manager->loadNow(1);
    const size_t objects = objectCount();
    // Holds the text to find in the log line and the call that should write it. Lambdas without
    // captures convert to plain function pointers.
    struct Bad {
        const char* what;
        void (*call)();
    } cases[] = {
        {"Nowhere", [] { SceneManager::loadScene("Nowhere"); }},
        {"7", [] { SceneManager::loadScene(7); }},
        {"-1", [] { SceneManager::loadScene(-1); }},
        {"Level9", [] { (void)SceneManager::loadSceneAsync("Level9"); }},
        {"12", [] { (void)SceneManager::loadSceneAsync(12); }},
        {"99", [] { SceneManager::current()->loadNow(99); }},
    };
    for (auto& c : cases) {
        Log::clear();
        c.call();
        EXPECT_EQ(Log::lines().size(), 1u) << c.what;
        EXPECT_EQ(errorLines(c.what), 1u) << c.what;
        EXPECT_FALSE(manager->loadPending()) << c.what;
        // 40 frames are about 0.67 s, longer than an async load takes, so one begun by mistake
        // would show in the checks below.
        frames(40);
        EXPECT_EQ(SceneManager::activeSceneName(), "Menu") << c.what;
        EXPECT_EQ(objectCount(), objects) << c.what;
    }
    EXPECT_EQ(loaded, std::vector<int>{1});

    auto never = SceneManager::loadSceneAsync("Nowhere");
    ASSERT_NE(never, nullptr); // callers poll it each frame
    frames(60);
    EXPECT_FALSE(never->isDone);
}

// With no SceneManager in the World the queries answer as for an empty build list, and an async
// request still returns an object that can be polled. Two load calls give the two log lines; the
// queries add none.
TEST(ScenesWithoutManager, CallsAreLogLinesNotCrashes) {
    Log::setEcho(false);
    Log::clear();
    World w;
    SceneManager::loadScene("Menu");
    auto load = SceneManager::loadSceneAsync(1);
    ASSERT_NE(load, nullptr);
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(SceneManager::activeSceneName(), "");
    EXPECT_EQ(SceneManager::activeSceneIndex(), -1);
    EXPECT_EQ(SceneManager::sceneCount(), 0);
    EXPECT_EQ(Log::lines().size(), 2u);
    Log::setEcho(true);
}

} // namespace
