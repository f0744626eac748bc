// The offline ads SDK: threads, determinism, fill and failures, full-screen rules, consent.
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Ads.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::ads;

namespace {

// The SDK runs here without the game: a bare world, preferences in memory, and time that passes
// only when a test calls `run` or ticks by hand. `MobileAds`, `InputFeed` and `AudioListener` hold
// static state shared by all tests, so it is put back before each test, and the SDK is shut down
// after it.
class AdsSdk : public ::testing::Test {
protected:
    void SetUp() override {
        world.makeCurrent();
        Prefs::openMemory();
        Log::setEcho(false);
        MobileAds::reset();
        InputFeed::reset();
        AudioListener::volume = 1;
        // With the two latency bounds equal, chance plays no part in timing: each answer is due
        // 0.5 s after its request, which lets tests look just before and just after.
        MobileAds::settings().latencyMin = MobileAds::settings().latencyMax = 0.5f;
        MobileAds::settings().fill = 1;
        MobileAds::settings().failure = 0;
    }
    void TearDown() override {
        MobileAds::reset();
        // The SDK goes down before the world is cleared, because banners and full-screen ads keep
        // objects in it.
        MobileAds::shutdown();
        InputFeed::reset();
        world.clear();
    }
    /// Real time passes in frames of 1/60 s.
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            InputFeed::beginFrame();
            // Only the SDK moves on here. A test that needs the world's objects to come in or go
            // away calls `world.frame` itself.
            MobileAds::tick(1.0f / 60.0f);
        }
    }
    // Needs the fixture's settings: with fill 1, no failures and 0.5 s latency, 0.6 s is enough
    // for the load to arrive.
    std::shared_ptr<FullScreenAd> loaded(AdKind kind) {
        auto ad = std::make_shared<FullScreenAd>(kind, "house-app-pub-0000000000000000/0000000000");
        ad->LoadAd({});
        run(0.6);
        EXPECT_TRUE(ad->IsLoaded());
        return ad;
    }
    World world;
};

TEST_F(AdsSdk, InitialisationAndLoadsArriveOnTheWorkerAndHandOverToTheMainThread) {
    const std::thread::id main = std::this_thread::get_id();
    std::thread::id initThread, loadThread, followUpThread;
    int followUps = 0;
    MobileAds::Initialize([&](const InitializationStatus&) {
        initThread = std::this_thread::get_id();
        // The callback itself runs on the worker, so anything that must happen on the main thread
        // is posted. Nothing in this test drains the dispatcher directly; the tick in `run` does
        // it.
        MainThreadDispatcher::post([&] {
            followUpThread = std::this_thread::get_id();
            ++followUps;
        });
    });
    auto banner = std::make_shared<BannerView>("unit", AdSize::Banner(), AdPosition::TopRight);
    banner->OnAdLoaded = [&] { loadThread = std::this_thread::get_id(); };
    // Asked for right after initialisation starts, without waiting for it, so both answers are due
    // at 0.5 s: none at 0.45 s, both by 0.55 s.
    banner->LoadAd({});
    run(0.45);
    EXPECT_FALSE(MobileAds::initialized());
    EXPECT_EQ(followUps, 0);
    run(0.1);
    EXPECT_TRUE(MobileAds::initialized());
    EXPECT_NE(initThread, main);
    EXPECT_NE(loadThread, main);
    EXPECT_EQ(loadThread, initThread) << "one worker thread";
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(followUpThread, main);
    EXPECT_TRUE(banner->IsLoaded());
}

TEST_F(AdsSdk, TheDispatcherTakesWorkFromManyThreadsAtOnce) {
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads with 500 posts each make the 2000 expected below. A post lost or run
            // twice would change the count.
            for (int i = 0; i < 500; ++i) MainThreadDispatcher::post([&] { ++ran; });
        });
    for (int i = 0; i < 50; ++i) MainThreadDispatcher::run(); // draining while they post
    for (auto& t : threads) t.join();
    // After the joins nobody can post any more, so this last run must leave the queue empty.
    MainThreadDispatcher::run();
    EXPECT_EQ(ran.load(), 2000);
    EXPECT_EQ(MainThreadDispatcher::pending(), 0u);
}

TEST_F(AdsSdk, AppStateNotificationsReachEverySubscriberOffTheMainThread) {
    std::vector<AppState> seen;
    std::thread::id where;
    AppStateEventNotifier::subscribe([&](AppState s) {
        seen.push_back(s);
        where = std::this_thread::get_id();
    });
    AppStateEventNotifier::notify(AppState::Background);
    AppStateEventNotifier::notify(AppState::Foreground);
    // Checked with no wait and no lock, so `notify` has to return only after its subscribers have
    // run, though they run on another thread.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], AppState::Background);
    EXPECT_EQ(seen[1], AppState::Foreground);
    EXPECT_NE(where, std::this_thread::get_id());
}

/// The outcome of 40 interstitial loads under a seed and settings.
std::string outcomes(uint64_t seed, float fill, float fail) {
    MobileAds::reset();
    // Seeded before the first load is asked for, so that the random draws of each run start from
    // the same place.
    MobileAds::seed(seed);
    MobileAds::settings().fill = fill;
    MobileAds::settings().failure = fail;
    std::string out;
    std::vector<std::shared_ptr<FullScreenAd>> ads;
    for (int i = 0; i < 40; ++i) {
        auto ad = std::make_shared<FullScreenAd>(AdKind::Interstitial, "unit");
        ad->OnAdLoaded = [&out] { out += 'L'; };
        // One letter per answer: 'L' loaded, 'n' no fill, 'x' any other error. The message text is
        // what tells the last two apart.
        ad->OnAdFailedToLoad = [&out](const AdError& e) { out += e.message == "No fill." ? 'n' : 'x'; };
        ad->LoadAd({});
        // Keeps the ad alive until its answer arrives; otherwise it would go at the end of this
        // turn of the loop.
        ads.push_back(ad);
    }
    // 150 frames are 2.5 s, time enough for all 40 answers, as the tests that expect exactly 40
    // letters confirm.
    for (int i = 0; i < 150; ++i) MobileAds::tick(1.0f / 60.0f);
    return out;
}

TEST_F(AdsSdk, OutcomesFollowTheSettingsAndRepeatUnderTheSameSeed) {
    EXPECT_EQ(outcomes(7, 0.6f, 0.2f), outcomes(7, 0.6f, 0.2f));
    EXPECT_NE(outcomes(7, 0.6f, 0.2f), outcomes(8, 0.6f, 0.2f));
    EXPECT_EQ(outcomes(3, 1, 0), std::string(40, 'L'));
    EXPECT_EQ(outcomes(3, 0, 0), std::string(40, 'n'));
    // A failure rate of 1 wins over a fill rate of 1: no load gets through.
    EXPECT_EQ(outcomes(3, 1, 1), std::string(40, 'x'));
    // The seed is fixed, so this mixture is the same in every run and the two searches below
    // cannot fail by chance.
    const std::string mixed = outcomes(11, 0.5f, 0.1f);
    EXPECT_NE(mixed.find('L'), std::string::npos);
    EXPECT_NE(mixed.find('n'), std::string::npos);
}

TEST_F(AdsSdk, SettingsTextIsCheckedPartByPart) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"", true},
                 {"fill=0", true},
                 {"fill=0.5,fail=0.1,latency=2", true},
                 {"fill=1.5", false},
                 {"fail=-1", false},
                 {"latency", false},
                 {"speed=3", false},
                 {"fill=", false},
                 {"fill=0.5x", false},
                 {"closedelay=9", true},
                 {"fill=nan", false},
                 {"latency=inf", false}};
    for (const Case& c : cases) {
        // Settings from one case must not carry over into the next.
        MobileAds::reset();
        std::string error;
        EXPECT_EQ(MobileAds::applySettings(c.text, error), c.ok) << c.text;
        // The error text is filled exactly when the settings are refused, so a caller can rely on
        // either sign.
        EXPECT_EQ(error.empty(), c.ok) << c.text;
    }
    MobileAds::reset();
    std::string error;
    // 9 is above the limit but is not refused: it is cut to 5. That is why the table lists
    // `closedelay=9` as accepted.
    ASSERT_TRUE(MobileAds::applySettings("closedelay=9,rewarded=3", error));
    EXPECT_FLOAT_EQ(MobileAds::settings().closeDelay, 5) << "a full-screen ad is closable within 5 s";
    EXPECT_FLOAT_EQ(MobileAds::settings().rewardedSeconds, 3);
}

TEST_F(AdsSdk, ADestroyedAdHearsNothingOfItsLoad) {
    auto ad = std::make_shared<FullScreenAd>(AdKind::Interstitial, "unit");
    int events = 0;
    ad->OnAdLoaded = [&] { ++events; };
    ad->OnAdFailedToLoad = [&](const AdError&) { ++events; };
    ad->LoadAd({});
    // Destroyed before the first tick, while the load is still pending. The 1 s that follows is
    // twice the latency, so the answer would have come by then.
    ad->Destroy();
    run(1);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(ad->state(), AdState::Destroyed);
}

TEST_F(AdsSdk, AFullScreenAdClosesOnlyOnceItsButtonIsUpAndTakesTheBackKey) {
    auto ad = loaded(AdKind::Interstitial);
    int opened = 0, closed = 0;
    ad->OnAdOpening = [&] { ++opened; };
    ad->OnAdClosed = [&] { ++closed; };
    ad->Show();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(MobileAds::fullScreenShowing());
    EXPECT_FLOAT_EQ(AudioListener::volume, 0) << "the game's sound is off under the ad";
    // An early close returns false and leaves the ad up.
    EXPECT_FALSE(MobileAds::closeShowing());
    run(1.9);
    // The key has to go in between the start of the input frame and the tick, or the ad would not
    // see it as pressed in this frame. That is why these steps are written out in place of `run`.
    InputFeed::beginFrame();
    InputFeed::keyDown(Key::Escape);
    MobileAds::tick(1.0f / 60.0f);
    EXPECT_EQ(closed, 0) << "no close button yet";
    EXPECT_FALSE(Input::getKeyDown(Key::Escape)) << "the ad took the key from the game";
    // 1.9 s, one frame and 0.2 s add up to more than the 2 s delay, so the same key now closes the
    // ad.
    run(0.2);
    InputFeed::beginFrame();
    InputFeed::keyDown(Key::Escape);
    MobileAds::tick(1.0f / 60.0f);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(MobileAds::fullScreenShowing());
    EXPECT_FLOAT_EQ(AudioListener::volume, 1);
    // Shown once: it cannot be shown again.
    AdError failed;
    ad->OnAdFailedToShow = [&](const AdError& e) { failed = e; };
    ad->Show();
    EXPECT_EQ(failed.message, "The ad is not ready.");
}

TEST_F(AdsSdk, AFullScreenAdKeepsTapsOffTheGameAndClosesByItsButton) {
    GameObject& canvas = world.create("Canvas");
    canvas.add<Canvas>();
    // Canvas and button cover the whole screen, so a tap at either point would count as a click if
    // the ad let it through.
    canvas.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{Screen::canvasWidth(), Screen::kCanvasHeight});
    GameObject& b = world.create("PLAY", &canvas);
    b.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{Screen::canvasWidth(), Screen::kCanvasHeight});
    int clicks = 0;
    b.add<Button>().onClick = [&] { ++clicks; };
    auto tap = [](Vec2 p) {
        UiInput::pointerDown(0, p);
        UiInput::pointerUp(0, p);
    };
    auto ad = loaded(AdKind::Interstitial);
    int closed = 0;
    ad->OnAdClosed = [&] { ++closed; };
    ad->Show();
    // Needed before the taps: `run` does not step the world, and the overlay only catches input
    // once its objects are in.
    world.frame(1.0f / 60.0f); // the overlay's objects come in
    const Vec2 middle{Screen::canvasWidth() / 2, Screen::kCanvasHeight / 2};
    // 50 units in from the top right corner, where the close button appears.
    const Vec2 corner{Screen::canvasWidth() - 50, Screen::kCanvasHeight - 50};
    tap(middle);
    tap(corner);
    EXPECT_EQ(clicks, 0) << "the game under the ad gets no tap";
    EXPECT_EQ(closed, 0) << "no close button yet";
    // Past the 2 s delay, so the same corner tap that did nothing before now closes the ad.
    run(2.05);
    tap(corner);
    EXPECT_EQ(closed, 1);
    world.frame(1.0f / 60.0f); // the overlay goes at the end of the frame
    tap(middle);
    EXPECT_EQ(clicks, 1);
}

TEST_F(AdsSdk, ARewardComesOnlyWithTheWholeVideo) {
    struct Case {
        double watch;
        // The video lasts 5 s: 4.95 s (297 frames) earns nothing, 5.05 s (303 frames) earns one
        // reward, and staying on for 8 s does not earn a second.
        int rewards;
    } cases[] = {{2.5, 0}, {4.95, 0}, {5.05, 1}, {8, 1}};
    for (const Case& c : cases) {
        auto ad = loaded(AdKind::Rewarded);
        int rewards = 0, closed = 0;
        ad->OnUserEarnedReward = [&](const Reward& r) {
            rewards += 1;
            EXPECT_DOUBLE_EQ(r.amount, 1);
        };
        ad->OnAdClosed = [&] { ++closed; };
        ad->Show();
        run(c.watch);
        ASSERT_TRUE(MobileAds::closeShowing()) << c.watch;
        // Time goes on after the close to show that no reward arrives late.
        run(1);
        EXPECT_EQ(rewards, c.rewards) << "watched " << c.watch << " s";
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(AdsSdk, OneFullScreenAdAtATime) {
    auto a = loaded(AdKind::Interstitial);
    auto b = loaded(AdKind::AppOpen);
    a->Show();
    std::string error;
    b->OnAdFailedToShow = [&](const AdError& e) { error = e.message; };
    // The refused ad gets its error at once, and the one on screen is left alone.
    b->Show();
    EXPECT_EQ(error, "Another ad is on screen.");
    EXPECT_EQ(MobileAds::showing(), a);
    std::optional<AdError> inspector;
    // `Initialize` is never called in this test, so the inspector must report an error, and do it
    // before the call returns. An empty optional would mean success.
    MobileAds::OpenAdInspector([&](std::optional<AdError> e) { inspector = e; });
    ASSERT_TRUE(inspector.has_value()) << "the SDK is not initialised";
}

TEST_F(AdsSdk, TheConsentAnswerIsKeptInTheStore) {
    ConsentRequestParameters p;
    p.consentDebugSettings.debugGeography = DebugGeography::EEA;
    MobileAds::settings().failure = 0;
    bool updated = false;
    // The flag turns true only when the callback comes without an error, so it covers both the
    // answer and its outcome.
    ConsentInformation::Update(p, [&](std::optional<FormError> e) { updated = !e; });
    run(0.6);
    ASSERT_TRUE(updated);
    EXPECT_TRUE(ConsentInformation::IsConsentFormAvailable());
    EXPECT_EQ(ConsentInformation::status(), ConsentStatus::Required);
    std::shared_ptr<ConsentForm> form;
    ConsentForm::Load([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
    run(0.6);
    ASSERT_TRUE(form);
    bool dismissed = false;
    form->Show([&](std::optional<FormError> e) { dismissed = !e; });
    EXPECT_TRUE(MobileAds::fullScreenShowing());
    // Answering closes the form as well, which fires the callback given to `Show`.
    ConsentInformation::answer(false);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(Prefs::getInt(ConsentInformation::kStatusKey), 3);
    // A refusal is an answer too: it is stored and no form is offered again, yet consent does not
    // count as given.
    EXPECT_FALSE(ConsentInformation::consentGiven());
    // A later update outside the EEA keeps the answer given.
    p.consentDebugSettings.debugGeography = DebugGeography::NotEEA;
    // The callback may be null; the effect is read from the status after the latency has passed.
    ConsentInformation::Update(p, nullptr);
    run(0.6);
    EXPECT_EQ(ConsentInformation::status(), ConsentStatus::Obtained);
    EXPECT_FALSE(ConsentInformation::IsConsentFormAvailable());
}

} // namespace

TEST_F(AdsSdk, ABannerAtTheTopKeepsBelowTheTopBarOfTheScreenItIsOn) {
    // The menu's bar is shallower than a flight's row of buttons: a banner the menu showed
    // moves down when a mission keeps more of the top clear, and back up in the menu.
    MobileAds::setTopInset(68);
    auto top = std::make_shared<BannerView>("unit", AdSize::Banner(), AdPosition::TopRight);
    auto bottom = std::make_shared<BannerView>("unit", AdSize::Banner(), AdPosition::BottomLeft);
    top->LoadAd({});
    bottom->LoadAd({});
    run(0.6);
    MainThreadDispatcher::run();
    top->Show();
    bottom->Show();
    GameObject* views[2] = {};
    int n = 0;
    for (const auto& o : world.objects())
        if (o->name == "AdBanner view" && n < 2) views[n++] = o.get();
    // Both pointers are dereferenced below, so the test stops here unless both views were found.
    ASSERT_EQ(n, 2);
    // The two views share one name and may be listed in either order, so the anchor tells them
    // apart: y is 1 for the one at the top.
    GameObject* topView = views[0]->get<RectTransform>()->anchor.y == 1 ? views[0] : views[1];
    GameObject* bottomView = topView == views[0] ? views[1] : views[0];
    // The inset is added to a fixed offset of 25 down from the top: -93 for 68, and -129 for 104.
    EXPECT_FLOAT_EQ(topView->transform().localPosition.get().y, -25 - 68);
    const float bottomY = bottomView->transform().localPosition.get().y;
    MobileAds::setTopInset(104);
    // No frame or tick runs in between, so a change of inset has to move a banner already on
    // screen at once.
    EXPECT_FLOAT_EQ(topView->transform().localPosition.get().y, -25 - 104);
    EXPECT_FLOAT_EQ(bottomView->transform().localPosition.get().y, bottomY) << "the bottom one stays";
    MobileAds::setTopInset(68);
    EXPECT_FLOAT_EQ(topView->transform().localPosition.get().y, -25 - 68);
}
