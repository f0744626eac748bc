// The ad controller in a headless game: one controller for the run, the units it asks
// for, the order of its start-up, and the rewarded moments.
#include "ads/GoogleAdMobController.h"
#include "app/App.h"
#include "app/GameClasses.h"
#include "app/scenes/AdsKit.h"
#include "engine/core/Log.h"
#include "engine/platform/Ads.h"
#include "engine/scenes/Scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using engine::ads::AdKind;
using engine::ads::MobileAds;

namespace {

// Each test gets a fresh headless game with the scenes below and steps it by hand at 60 frames a
// second. What happened is then read from three places: the controller through its static
// `_instance`, the ads alive in `MobileAds`, and the lines in the log. A scene must be loaded
// before a test can do anything with the controller.
class AdController : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before the new game is built, so that class-level state left by the previous test
        // is not what the first scene meets.
        app::resetClassState();
        engine::Log::setEcho(false);
        // The tests search, order and count log lines, so a line left by an earlier test would
        // upset them.
        engine::Log::clear();
        app::Options o;
        o.headless = true;
        o.prefs = ":memory:";
        o.seedSet = true;
        // Every request fills, none fails, and each answer takes half a second. The waits of 0.45,
        // 0.6 and 1.1 s in the tests are measured against this latency.
        o.ads = "fill=1,fail=0,latency=0.5";
        game = std::make_unique<app::Game>(o, nullptr, scenes());
    }
    void TearDown() override { game.reset(); }
    // The position in the returned list is the scene index the tests load: 0 and 1 each bring a
    // controller with the default setup, 2 brings one with its own units.
    static std::vector<engine::SceneEntry> scenes() {
        auto withController = [](engine::World& w) { app::kit::addAdController(w, false); };
        auto withTestingOff = [](engine::World& w) {
            app::kit::addAdController(w, false);
            auto* c = w.findAny("GoogleAdMobController")->get<GoogleAdMobController>();
            // Set while the scene is being built, so the requests made at start-up already see
            // these values.
            c->isTesting = false;
            c->banner_Id = "house-app-pub-1111111111111111/2222222222";
            c->intertitial_Id = "house-app-pub-1111111111111111/3333333333";
            c->rewarded_Id = "house-app-pub-1111111111111111/4444444444";
            c->AppOpen = "house-app-pub-1111111111111111/5555555555";
        };
        return {{"First", withController}, {"Again", withController}, {"Own units", withTestingOff}};
    }
    void run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame, so a product just under a whole
        // number does not lose one: 0.45 s gives 27 frames, 1.1 s gives 66.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) game->frame(1.0f / 60.0f);
    }
    // Dereferences the static instance, so it needs a scene with a controller to have started.
    GoogleAdMobController& ads() { return *GoogleAdMobController::_instance; }
    // Comparing the result with a one-element list checks two things: the unit id, and that no
    // second ad of that kind is alive.
    static std::vector<std::string> unitsOf(AdKind kind) {
        std::vector<std::string> out;
        for (auto& a : MobileAds::liveAds())
            if (a->kind() == kind) out.push_back(a->unitId());
        return out;
    }
    // Index of the first line that contains the text, or the number of lines when none does.
    static size_t lineIndex(const std::string& text) {
        const auto& lines = engine::Log::lines();
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(text) != std::string::npos; });
        return static_cast<size_t>(it - lines.begin());
    }
    std::unique_ptr<app::Game> game;
};

TEST_F(AdController, OneControllerForTheWholeRun) {
    game->loadFirstScene(0);
    run(0.1);
    GoogleAdMobController* first = GoogleAdMobController::_instance.get();
    ASSERT_NE(first, nullptr);
    // A mark on the first controller: the value must still be there after the second scene has
    // brought its own.
    first->pauseCounter = 5;
    game->scenes().loadScene(1);
    run(0.1);
    EXPECT_EQ(GoogleAdMobController::_instance.get(), first);
    EXPECT_EQ(first->pauseCounter, 5);
    int controllers = 0;
    // Destroyed behaviours can still be listed in the world, so they are skipped. The class name
    // goes through a string_view to compare the text and not the pointers.
    for (engine::Behaviour* b : game->world().behaviours())
        if (b && !b->destroyed() && std::string_view(b->className()) == "GoogleAdMobController")
            ++controllers;
    EXPECT_EQ(controllers, 1) << "the newcomer removed itself";
    // Counts whole lines equal to the text; a newcomer that got as far as its own start-up would
    // make it two.
    EXPECT_EQ(std::count(engine::Log::lines().begin(), engine::Log::lines().end(), "Start call"), 1);
}

TEST_F(AdController, StartUpAsksForItsUnitsInOrderOnTheMainThreadAfterInitialisation) {
    game->loadFirstScene(0);
    // 27 frames are 0.45 s, short of the 0.5 s latency, so no request may be out yet. The 6 frames
    // after the check bring it to 0.55 s, past the end of initialisation.
    run(0.45);
    EXPECT_FALSE(engine::Log::contains("Requesting Banner ad."));
    run(0.1);
    const size_t init = lineIndex("Initialization complete."), banner = lineIndex("Requesting Banner ad."),
                 inter = lineIndex("Requesting Interstitial ad."),
                 open = lineIndex("Requesting App Open ad.");
    EXPECT_LT(init, banner);
    EXPECT_LT(banner, inter);
    EXPECT_LT(inter, open);
    EXPECT_TRUE(MobileAds::iOSAppPauseOnBackground());
    const auto& devices = MobileAds::requestConfiguration().testDeviceIds;
    // Asserted, not just expected, because the next checks index both entries.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], engine::ads::kSimulatorId);
    EXPECT_EQ(devices[1].size(), 32u);
    EXPECT_EQ(unitsOf(AdKind::Banner), std::vector<std::string>{GoogleAdMobController::kTestBanner});
    EXPECT_EQ(unitsOf(AdKind::Interstitial),
              std::vector<std::string>{GoogleAdMobController::kTestInterstitial});
    EXPECT_EQ(unitsOf(AdKind::AppOpen), std::vector<std::string>{GoogleAdMobController::kTestAppOpen});
}

TEST_F(AdController, WithTestingOffTheSceneUnitsAreUsedButNotForTheRewardedInterstitial) {
    game->loadFirstScene(2);
    run(0.6);
    // No frame runs between this request and the checks, so an ad must be listed as alive from the
    // moment it is asked for, loaded or not.
    ads().RequestAndLoadRewardedInterstitialAd();
    EXPECT_EQ(unitsOf(AdKind::Banner), std::vector<std::string>{"house-app-pub-1111111111111111/2222222222"});
    EXPECT_EQ(unitsOf(AdKind::Interstitial),
              std::vector<std::string>{"house-app-pub-1111111111111111/3333333333"});
    EXPECT_EQ(unitsOf(AdKind::AppOpen),
              std::vector<std::string>{"house-app-pub-1111111111111111/5555555555"});
    EXPECT_EQ(unitsOf(AdKind::Rewarded),
              std::vector<std::string>{"house-app-pub-1111111111111111/4444444444"});
    // The scene gives no unit for this kind, and the controller uses the built-in one even with
    // `isTesting` off.
    EXPECT_EQ(unitsOf(AdKind::RewardedInterstitial),
              std::vector<std::string>{GoogleAdMobController::kTestRewardedInterstitial});
    // Every unit is in the offline network's format: its prefix, 16 digits, a slash and 10
    // digits; the built-in test units are its own test publisher's.
    const std::string prefix = engine::ads::kUnitPrefix;
    for (auto& a : MobileAds::liveAds()) {
        const std::string& u = a->unitId();
        // The length is asserted first because the index and the `substr` calls below rely on it.
        ASSERT_EQ(u.size(), prefix.size() + 16 + 1 + 10) << u;
        EXPECT_EQ(u.substr(0, prefix.size()), prefix) << u;
        EXPECT_EQ(u[prefix.size() + 16], '/') << u;
        // Joins the digits on both sides of the slash, so one search covers all 26.
        const std::string digits = u.substr(prefix.size(), 16) + u.substr(prefix.size() + 17);
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << u;
    }
    // Only the part before the slash is compared; the last ten digits may differ from unit to
    // unit.
    for (const char* test : {GoogleAdMobController::kTestBanner, GoogleAdMobController::kTestInterstitial,
                             GoogleAdMobController::kTestRewarded, GoogleAdMobController::kTestAppOpen,
                             GoogleAdMobController::kTestRewardedInterstitial})
        EXPECT_EQ(std::string(test).substr(0, prefix.size() + 16), prefix + "0000000000000000") << test;
}

TEST_F(AdController, ARequestReplacesTheOldBannerAndInterstitial) {
    game->loadFirstScene(0);
    // Long enough for two latencies in a row: 0.5 s for initialisation, then 0.5 s for the loads
    // it sets off.
    run(1.1);
    // The old ads are held here so that their state can still be read after the controller has
    // replaced them.
    auto oldBanner = ads().bannerView;
    auto oldInter = ads().interstitialAd;
    ads().RequestBannerAd();
    ads().RequestAndLoadInterstitialAd();
    EXPECT_EQ(oldBanner->state(), engine::ads::AdState::Destroyed);
    EXPECT_EQ(oldInter->state(), engine::ads::AdState::Destroyed);
    EXPECT_NE(ads().bannerView, oldBanner);
    ads().DestroyInterstitialAd();
    EXPECT_TRUE(engine::Log::contains("Destroy Intertitial...."));
}

TEST_F(AdController, TheRewardedMomentPaysOnlyAWatchedVideo) {
    game->loadFirstScene(0);
    run(1.1);
    MobileAds::closeShowing(); // not yet closable: the app-open ad stays
    run(2);
    // An app-open ad comes up by itself after start-up. It has to go first, since a rewarded ad
    // cannot be shown while another is on screen.
    ASSERT_TRUE(MobileAds::closeShowing());
    struct Case {
        double watch;
        int earned, notEarned;
    } cases[] = {{5.2, 1, 0}, {1, 0, 1}};
    // 5.2 s runs past the end of the video and earns the reward; 1 s does not, and the close then
    // reports it as not earned.
    for (const Case& c : cases) {
        run(0.6); // the next rewarded ad loads
        int earned = 0, notEarned = 0;
        ads().watchRewarded([&] { ++earned; }, [&] { ++notEarned; });
        run(c.watch);
        // The reward comes when the video is through, not when the ad is closed.
        EXPECT_EQ(earned, c.earned) << "before the close";
        // After 1 s of watching the close button would not be up yet, so the delay is dropped for
        // this close and put back for the next round.
        MobileAds::settings().closeDelay = 0;
        ASSERT_TRUE(MobileAds::closeShowing());
        MobileAds::settings().closeDelay = 2;
        EXPECT_EQ(earned, c.earned);
        EXPECT_EQ(notEarned, c.notEarned);
    }
    // Nothing loaded: refused at once, with the "not ready" path.
    MobileAds::settings().fill = 0;
    run(0.6);
    // With the fill at 0 this request comes back empty, which leaves the controller with an ad
    // object that is not loaded.
    ads().RequestAndLoadRewardedAd();
    run(0.6);
    int notEarned = 0;
    // This call goes as far as trying to show the ad and fails there. The first callback may be
    // null, as no reward is paid.
    ads().watchRewarded(nullptr, [&] { ++notEarned; });
    EXPECT_EQ(notEarned, 1);
    EXPECT_TRUE(engine::Log::contains("Reward ad failed to show with error: "));
    // Without an ad object the refusal takes the controller's other path. The count going from 1
    // to 2 shows that it also answers exactly once.
    ads().rewardedAd = nullptr;
    ads().watchRewarded(nullptr, [&] { ++notEarned; });
    EXPECT_EQ(notEarned, 2);
    EXPECT_TRUE(engine::Log::contains("Rewarded ad is not ready yet."));
}

} // namespace
