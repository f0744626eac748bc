/*
 * Runs the game's ads from SDK start-up to the reward callback. Start sets the request
 * configuration and initialises the SDK, whose completion posts the first four ad requests to the
 * main thread. Banner, interstitial and rewarded requests build the object, attach its handlers
 * and then load it, while the app-open and rewarded interstitial ads are stored only once loaded.
 * Handlers log, run the hook lists and update the state that the show methods test. A rewarded
 * offer is opened by watchRewarded and closed by endOffer, whichever ad event comes first. SDK
 * callbacks hold a handle and check it, since the controller may be gone when they run.
 */
#include "ads/GoogleAdMobController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <cstdio>

using engine::ads::AdError;
using engine::ads::AdKind;
using engine::ads::AdPosition;
using engine::ads::AdSize;
using engine::ads::AdValue;
using engine::ads::BannerView;
using engine::ads::FullScreenAd;
using engine::ads::MainThreadDispatcher;
using engine::ads::MobileAds;

namespace {

/// A reward amount as decimal text (1 -> "1").
std::string amountText(double a) {
    char buf[64];
    // Up to 15 significant digits without trailing zeros: 2.5 gives "2.5" and 10 gives "10", where
    // std::to_string would give "2.500000" and "10.000000".
    std::snprintf(buf, sizeof buf, "%.15g", a);
    return buf;
}

} // namespace

void GoogleAdMobController::awake() {
    if (GoogleAdMobController* first = _instance.get(); first && first != this) {
        // A scene loaded again brought its own controller: the first one stays.
        duplicate_ = true;
        // The flag is set before the destroy call because start and onDestroy both test it: a
        // duplicate must neither initialise the SDK again nor release the instance that the first
        // controller holds.
        engine::world().destroy(gameObject());
        return;
    }
    _instance = this;
    engine::dontDestroyOnLoad(gameObject());
}

void GoogleAdMobController::start() {
    if (duplicate_) return;
    PrintStatus("Start call");
    MobileAds::SetiOSAppPauseOnBackground(true);
    engine::ads::RequestConfiguration config;
    config.tagForChildDirectedTreatment = engine::ads::TagForChildDirectedTreatment::Unspecified;
    config.testDeviceIds = {engine::ads::kSimulatorId, testDeviceId};
    // The configuration is handed over before Initialize, so it is already in place when the
    // completion handler requests the first ads.
    MobileAds::SetRequestConfiguration(config);
    // Both callbacks capture this handle instead of the bare pointer. They can arrive after the
    // controller is destroyed, and then get() yields null and the call is dropped.
    engine::Handle<GoogleAdMobController> self(this);
    MobileAds::Initialize([self](const engine::ads::InitializationStatus& status) {
        if (GoogleAdMobController* c = self.get()) c->HandleInitCompleteAction(status);
    });
    engine::ads::AppStateEventNotifier::subscribe([self](engine::ads::AppState s) {
        if (GoogleAdMobController* c = self.get()) c->OnAppStateChanged(s);
    });
}

void GoogleAdMobController::onDestroy() {
    if (duplicate_) return;
    // Releases the shared handle only if it still points here, so the callers that check _instance
    // see no controller and a later one can take the place in awake.
    if (_instance.get() == this) _instance.reset();
}

engine::ads::AdRequest GoogleAdMobController::CreateAdRequest() const {
    return engine::ads::AdRequest{{requestKeyword}};
}

void GoogleAdMobController::PrintStatus(const std::string& message) {
    engine::Log::debug(message);
}

void GoogleAdMobController::fire(const Hook& h) {
    // Hooks run in the order they were added, and empty ones are skipped because calling an empty
    // std::function throws. A hook must not add to or remove from the list being fired, as that
    // would invalidate this loop.
    for (const auto& f : h)
        if (f) f();
}

// Shared by the full-screen ads, each passing its own message as the prefix.
void GoogleAdMobController::paid(const char* message, const AdValue& v) {
    PrintStatus(std::string(message) + " (currency: " + v.currencyCode +
                ", value: " + std::to_string(v.value));
}

void GoogleAdMobController::HandleInitCompleteAction(const engine::ads::InitializationStatus&) {
    PrintStatus("Initialization complete.");
    engine::Handle<GoogleAdMobController> self(this);
    // Between the post and the moment this block runs the controller can disappear, so the handle
    // is checked inside it. The four requests are independent: each reports its own result, and
    // none waits for the one before.
    MainThreadDispatcher::post([self] {
        GoogleAdMobController* c = self.get();
        if (!c) return;
        c->RequestBannerAd();
        c->RequestAndLoadInterstitialAd();
        c->RequestAndLoadAppOpenAd();
        // The rewarded moments of the game (revive, energy, cash) want one ready.
        c->RequestAndLoadRewardedAd();
    });
}

// ---- banners ----

void GoogleAdMobController::ShowBannerAd() {
    // With no view yet, the call turns into a request, so the first use starts a load and later
    // ones show the existing view again.
    if (bannerView)
        bannerView->Show();
    else
        RequestBannerAd();
}

void GoogleAdMobController::HideBannerAd() {
    // Hiding keeps the view, so ShowBannerAd can bring it back without another request.
    if (bannerView) bannerView->Hide();
}

void GoogleAdMobController::DestroyBannerAd() {
    if (bannerView) bannerView->Destroy();
}

namespace {
// Wires one banner to the controller, for the small and the big one alike; listeners get the same
// hooks from both and cannot tell them apart. As a free function it has no access to the private
// fire and paid, so it walks the public hook lists and builds the paid message itself.
void attachBanner(GoogleAdMobController& c, BannerView& b) {
    engine::Handle<GoogleAdMobController> self(&c);
    b.OnAdLoaded = [self] {
        if (auto* s = self.get()) {
            s->PrintStatus("Banner ad loaded.");
            for (auto& f : s->OnAdLoadedEvent) f();
        }
    };
    b.OnAdFailedToLoad = [self](const AdError& e) {
        if (auto* s = self.get()) {
            s->PrintStatus("Banner ad failed to load with error: " + e.message);
            for (auto& f : s->OnAdFailedToLoadEvent) f();
        }
    };
    b.OnAdOpening = [self] {
        if (auto* s = self.get()) {
            s->PrintStatus("Banner ad opening.");
            for (auto& f : s->OnAdOpeningEvent) f();
        }
    };
    b.OnAdClosed = [self] {
        if (auto* s = self.get()) {
            s->PrintStatus("Banner ad closed.");
            for (auto& f : s->OnAdClosedEvent) f();
        }
    };
    b.OnAdPaid = [self](const AdValue& v) {
        if (auto* s = self.get())
            s->PrintStatus("Banner ad received a paid event. (currency: " + v.currencyCode +
                           ", value: " + std::to_string(v.value));
    };
}
} // namespace

void GoogleAdMobController::RequestBannerAd() {
    PrintStatus("Requesting Banner ad.");
    const std::string id = unit(banner_Id, kTestBanner);
    // The old view is destroyed before the pointer is overwritten, since afterwards nothing here
    // could reach it to take it down.
    if (bannerView) bannerView->Destroy();
    bannerView = std::make_shared<BannerView>(id, AdSize::Banner(), AdPosition::TopRight);
    // Handlers go on before LoadAd, so that even a result reported at once finds them attached.
    attachBanner(*this, *bannerView);
    bannerView->LoadAd(CreateAdRequest());
}

void GoogleAdMobController::RequestBigBannerAd() {
    PrintStatus("Requesting Banner ad.");
    const std::string id = unit(banner_Id, kTestBanner);
    if (bigbannerView) bigbannerView->Destroy();
    AdPosition pos;
    // The first flag that is set wins, in the order top left, bottom left, top right, bottom
    // right. With both topRightbigbanner and bottomLeftbigbanner set, for example, the banner goes
    // to the bottom left. With none set, no new banner is requested.
    if (topLefbigbanner)
        pos = AdPosition::TopLeft;
    else if (bottomLeftbigbanner)
        pos = AdPosition::BottomLeft;
    else if (topRightbigbanner)
        pos = AdPosition::TopRight;
    else if (bottomRightbigbanner)
        pos = AdPosition::BottomRight;
    else
        return;
    bigbannerView = std::make_shared<BannerView>(id, AdSize::MediumRectangle(), pos);
    attachBanner(*this, *bigbannerView);
    bigbannerView->LoadAd(CreateAdRequest());
}

void GoogleAdMobController::HideBigBannerAd() {
    if (bigbannerView) bigbannerView->Hide();
}

void GoogleAdMobController::DestroyBigBannerAd() {
    if (bigbannerView) bigbannerView->Destroy();
}

// ---- interstitial ----

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
    PrintStatus("Requesting Interstitial ad.");
    const std::string id = unit(intertitial_Id, kTestInterstitial);
    if (interstitialAd) interstitialAd->Destroy();
    // The pointer is set before loading ends, so a non-null interstitialAd means only that one was
    // requested. That is why ShowInterstitialAd also asks IsLoaded.
    interstitialAd = std::make_shared<FullScreenAd>(AdKind::Interstitial, id);
    engine::Handle<GoogleAdMobController> self(this);
    FullScreenAd& a = *interstitialAd;
    a.OnAdLoaded = [self] {
        if (auto* s = self.get()) {
            s->PrintStatus("Interstitial ad loaded.");
            fire(s->OnAdLoadedEvent);
        }
    };
    a.OnAdFailedToLoad = [self](const AdError& e) {
        if (auto* s = self.get()) {
            s->PrintStatus("Interstitial ad failed to load with error: " + e.message);
            fire(s->OnAdFailedToLoadEvent);
        }
    };
    a.OnAdOpening = [self] {
        if (auto* s = self.get()) {
            s->PrintStatus("Interstitial ad opening.");
            fire(s->OnAdOpeningEvent);
        }
    };
    a.OnAdClosed = [self] {
        if (auto* s = self.get()) {
            s->PrintStatus("Interstitial ad closed.");
            // Interstitials report their closing to a separate list, so listeners on
            // OnAdClosedEvent, which banners and rewarded ads use, are not called for them.
            fire(s->OnAdClosedEventInter);
        }
    };
    a.OnAdImpressionRecorded = [self] {
        if (auto* s = self.get()) s->PrintStatus("Interstitial ad recorded an impression.");
    };
    a.OnAdFailedToShow = [self](const AdError&) {
        if (auto* s = self.get()) s->PrintStatus("Interstitial ad failed to show.");
    };
    a.OnAdPaid = [self](const AdValue& v) {
        if (auto* s = self.get()) s->paid("Interstitial ad received a paid event.", v);
    };
    a.LoadAd(CreateAdRequest());
}

void GoogleAdMobController::ShowInterstitialAd() {
    // A call without a loaded ad shows nothing now and requests a fresh one for a later call; the
    // caller is not told when that one is ready.
    if (interstitialAd && interstitialAd->IsLoaded()) {
        PrintStatus("showing Interstitial ad");
        startCoroutine(IntertitialWait());
    } else {
        PrintStatus("Interstitial ad is not ready yet.");
        RequestAndLoadInterstitialAd();
    }
}

engine::Routine GoogleAdMobController::IntertitialWait() {
    // The game behind the break does not run: no flight goes on, no clock counts, no
    // mission starts under it. The interstitial holds it on its own from its show.
    const engine::TimeHold hold;
    engine::show(adBreakCanvs, true);
    // Waits in real time because the hold above stops game time, and a wait on game time would not
    // end. The notice stays up for these three seconds before the ad is shown.
    co_await engine::waitForSecondsRealtime(3.0f);
    // The member is read again after the wait, so an interstitial requested meanwhile is the one
    // shown.
    if (interstitialAd) interstitialAd->Show();
    // Keeps the notice up for another half second after the show call. The hold ends with the
    // routine, so it lasts about 3.5 seconds of real time in all.
    co_await engine::waitForSecondsRealtime(0.5f);
    engine::show(adBreakCanvs, false);
}

void GoogleAdMobController::DestroyInterstitialAd() {
    PrintStatus("Destroy Intertitial....");
    if (interstitialAd) interstitialAd->Destroy();
}

// ---- app open ----

void GoogleAdMobController::RequestAndLoadAppOpenAd() {
    PrintStatus("Requesting App Open ad.");
    const std::string id = unit(AppOpen, kTestAppOpen);
    engine::Handle<GoogleAdMobController> self(this);
    FullScreenAd::Load(AdKind::AppOpen, id, engine::ads::ScreenOrientation::LandscapeLeft, CreateAdRequest(),
                       [self](AdPtr ad, std::optional<AdError> error) {
                           GoogleAdMobController* s = self.get();
                           if (!s) return;
                           // A failed load returns before touching any field, so an app-open ad
                           // loaded earlier stays available until its own expiry.
                           if (error) {
                               s->PrintStatus("App Open ad failed to load with error: " + error->message);
                               return;
                           }
                           s->PrintStatus("App Open ad loaded. Please background the app and return.");
                           s->appOpenAd = std::move(ad);
                           // The lifetime counts from the load, not from the request. With the
                           // default of 14400 seconds, an ad loaded at clock 1000 expires at
                           // 15400.
                           s->appOpenExpireTime =
                               static_cast<double>(engine::Clock::nowSeconds()) + s->APPOPEN_TIMEOUT;
                           // False means that no app-open ad has been shown on load yet. The first
                           // successful load sets the flag and shows the ad; later loads only
                           // store it for the next return to the foreground. The flag is
                           // class-level, so a new controller does not reset it.
                           if (!isFirstShow) {
                               isFirstShow = true;
                               // Showing puts the ad on screen: that is the main thread's work.
                               MainThreadDispatcher::post([self] {
                                   if (auto* c = self.get()) c->ShowAppOpenAd();
                               });
                           }
                       });
}

bool GoogleAdMobController::IsAppOpenAdAvailable() const {
    // The expiry is exclusive: an ad that expires at 15400 can still be shown at 15399 but not at
    // 15400. The showing flag keeps a second show from starting over the first.
    return !isShowingAppOpenAd && appOpenAd &&
           static_cast<double>(engine::Clock::nowSeconds()) < appOpenExpireTime;
}

void GoogleAdMobController::ShowAppOpenAd() {
    if (!IsAppOpenAdAvailable()) return;
    engine::Handle<GoogleAdMobController> self(this);
    // Run when the ad closes or fails to show. Clearing the flag lets a later ad through, and
    // dropping the pointer makes IsAppOpenAdAvailable false until another load stores a new ad. It
    // captures nothing and takes the controller as an argument, so both handlers can hold a copy.
    auto cleanUp = [](GoogleAdMobController& s) {
        s.isShowingAppOpenAd = false;
        if (s.appOpenAd) s.appOpenAd->Destroy();
        s.appOpenAd = nullptr;
    };
    FullScreenAd& a = *appOpenAd;
    a.OnAdClosed = [self, cleanUp] {
        if (auto* s = self.get()) {
            s->PrintStatus("App Open ad dismissed.");
            cleanUp(*s);
        }
    };
    a.OnAdFailedToShow = [self, cleanUp](const AdError& e) {
        if (auto* s = self.get()) {
            s->PrintStatus("App Open ad failed to present with error: " + e.message);
            cleanUp(*s);
        }
    };
    a.OnAdOpening = [self] {
        if (auto* s = self.get()) s->PrintStatus("App Open ad opened.");
    };
    a.OnAdImpressionRecorded = [self] {
        if (auto* s = self.get()) s->PrintStatus("App Open ad recorded an impression.");
    };
    a.OnAdPaid = [self](const AdValue& v) {
        if (auto* s = self.get()) s->paid("App Open ad received a paid event.", v);
    };
    // Set before Show, so that a failure reported from within the call clears it last. Set
    // afterwards, it would stay true and block every later app-open ad.
    isShowingAppOpenAd = true;
    a.Show();
}

void GoogleAdMobController::OnAppStateChanged(engine::ads::AppState state) {
    PrintStatus(std::string("App State is ") + engine::ads::appStateName(state));
    engine::Handle<GoogleAdMobController> self(this);
    // Only a return to the foreground shows an ad; other states are just logged. ShowAppOpenAd
    // checks availability itself, so a return with no ad, an expired one or one already on screen
    // does nothing.
    MainThreadDispatcher::post([self, state] {
        if (auto* c = self.get(); c && state == engine::ads::AppState::Foreground) c->ShowAppOpenAd();
    });
}

// ---- rewarded ----

void GoogleAdMobController::RequestAndLoadRewardedAd() {
    PrintStatus("Requesting Rewarded ad.");
    const std::string id = unit(rewarded_Id, kTestRewarded);
    // As with the interstitial, the pointer is set before the load ends. A failed load leaves it
    // set too, and does not retry by itself.
    rewardedAd = std::make_shared<FullScreenAd>(AdKind::Rewarded, id);
    engine::Handle<GoogleAdMobController> self(this);
    FullScreenAd& a = *rewardedAd;
    a.OnAdLoaded = [self] {
        if (auto* s = self.get()) {
            s->PrintStatus("Reward ad loaded.");
            fire(s->OnAdLoadedEvent);
        }
    };
    a.OnAdFailedToLoad = [self](const AdError&) {
        if (auto* s = self.get()) {
            s->PrintStatus("Reward ad failed to load.");
            fire(s->OnAdFailedToLoadEvent);
        }
    };
    a.OnAdOpening = [self] {
        if (auto* s = self.get()) {
            s->PrintStatus("Reward ad opening.");
            fire(s->OnAdOpeningEvent);
        }
    };
    a.OnAdFailedToShow = [self](const AdError& e) {
        if (auto* s = self.get()) {
            s->PrintStatus("Reward ad failed to show with error: " + e.message);
            // The public hooks run before endOffer, so their listeners act before the offer's own
            // callback. The close and reward handlers below keep the same order.
            fire(s->OnAdFailedToShowEvent);
            s->endOffer(false);
        }
    };
    a.OnAdClosed = [self] {
        if (auto* s = self.get()) {
            s->PrintStatus("Reward ad closed.");
            fire(s->OnAdClosedEvent);
            s->endOffer(false);
        }
    };
    a.OnUserEarnedReward = [self](const engine::ads::Reward& r) {
        if (auto* s = self.get()) {
            s->PrintStatus("User earned Reward ad reward: " + amountText(r.amount));
            fire(s->OnUserEarnedRewardEvent);
            // The reward ends the offer at once, without waiting for the ad to close. The close
            // event that follows then calls endOffer(false), which finds the offer already ended
            // and does not run the notEarned callback.
            s->endOffer(true);
        }
    };
    a.OnAdImpressionRecorded = [self] {
        if (auto* s = self.get()) s->PrintStatus("Reward ad recorded an impression.");
    };
    a.OnAdPaid = [self](const AdValue& v) {
        if (auto* s = self.get()) s->paid("Rewarded ad received a paid event.", v);
    };
    a.LoadAd(CreateAdRequest());
}

void GoogleAdMobController::ShowRewardedAd() {
    if (rewardedAd)
        rewardedAd->Show();
    else
        PrintStatus("Rewarded ad is not ready yet.");
}

void GoogleAdMobController::watchRewarded(std::function<void()> earned, std::function<void()> notEarned) {
    // A request made while an offer is open is dropped, and neither of its callbacks is called.
    if (offerOpen_) return;
    offerOpen_ = true;
    // Flag and callbacks are stored before the ad is shown, because a failure can end the offer
    // from within the show call.
    offerEarned_ = std::move(earned);
    offerNotEarned_ = std::move(notEarned);
    // Without an ad object no event would ever arrive to end the offer, so it is ended here.
    // ShowRewardedAd only logs in this case, and endOffer runs notEarned and requests an ad for
    // the next offer.
    if (!rewardedAd) {
        ShowRewardedAd();
        endOffer(false);
        return;
    }
    // An ad that did not load fails to show, which ends the offer.
    ShowRewardedAd();
}

void GoogleAdMobController::endOffer(bool watched) {
    // Lets only the first end of an offer through. An ad started by ShowRewardedAd alone opens no
    // offer, so its events stop here and no new ad is requested.
    if (!offerOpen_) return;
    offerOpen_ = false;
    // The callbacks are moved out and the state is reset before either one runs, so a further end
    // reported during the callback finds the offer closed and cannot run it twice.
    auto earned = std::move(offerEarned_), notEarned = std::move(offerNotEarned_);
    // A moved-from std::function is left in an unspecified state, so both members are emptied
    // explicitly.
    offerEarned_ = nullptr;
    offerNotEarned_ = nullptr;
    if (watched) {
        if (earned) earned();
    } else {
        PrintStatus("No reward: the video was not watched to the end.");
        if (notEarned) notEarned();
    }
    // The next rewarded moment should find an ad ready; the closed one is spent.
    RequestAndLoadRewardedAd();
}

void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd() {
    PrintStatus("Requesting Rewarded Interstitial ad.");
    engine::Handle<GoogleAdMobController> self(this);
    FullScreenAd::Load(
        AdKind::RewardedInterstitial, kTestRewardedInterstitial,
        engine::ads::ScreenOrientation::LandscapeLeft, CreateAdRequest(),
        [self](AdPtr ad, std::optional<AdError> error) {
            GoogleAdMobController* s = self.get();
            if (!s) return;
            if (error) {
                s->PrintStatus("Rewarded Interstitial ad load failed with error: " + error->message);
                return;
            }
            s->rewardedInterstitialAd = ad;
            s->PrintStatus("Rewarded Interstitial ad loaded.");
            // This ad is wired after it has loaded, because Load hands over the object only now.
            // The handlers capture the controller's handle and not the ad pointer, which would
            // make the ad own itself.
            FullScreenAd& a = *ad;
            a.OnAdOpening = [self] {
                if (auto* c = self.get()) c->PrintStatus("Rewarded Interstitial ad presented.");
            };
            a.OnAdClosed = [self] {
                if (auto* c = self.get()) {
                    c->PrintStatus("Rewarded Interstitial ad dismissed.");
                    // A presented ad is used up. Clearing the pointer here and on a failed show
                    // makes the next ShowRewardedInterstitialAd report that none is ready.
                    c->rewardedInterstitialAd = nullptr;
                }
            };
            a.OnAdFailedToShow = [self](const AdError& e) {
                if (auto* c = self.get()) {
                    c->PrintStatus("Rewarded Interstitial ad failed to present with error: " + e.message);
                    c->rewardedInterstitialAd = nullptr;
                }
            };
            a.OnAdPaid = [self](const AdValue& v) {
                if (auto* c = self.get()) c->paid("Rewarded Interstitial ad received a paid event.", v);
            };
            a.OnAdImpressionRecorded = [self] {
                if (auto* c = self.get()) c->PrintStatus("Rewarded Interstitial ad recorded an impression.");
            };
        });
}

void GoogleAdMobController::ShowRewardedInterstitialAd() {
    if (!rewardedInterstitialAd) {
        PrintStatus("Rewarded Interstitial ad is not ready yet.");
        return;
    }
    engine::Handle<GoogleAdMobController> self(this);
    // The local copy keeps the ad alive for the whole Show call, even if a handler clears the
    // member during it.
    AdPtr keep = rewardedInterstitialAd;
    keep->Show([self](const engine::ads::Reward& r) {
        if (auto* s = self.get())
            s->PrintStatus("Rewarded Interstitial ad Rewarded : " + amountText(r.amount));
    });
}

void GoogleAdMobController::OpenAdInspector() {
    PrintStatus("Open ad Inspector.");
    engine::Handle<GoogleAdMobController> self(this);
    MobileAds::OpenAdInspector([self](std::optional<AdError> error) {
        GoogleAdMobController* s = self.get();
        if (!s) return;
        // An empty error means that the inspector opened.
        if (error)
            s->PrintStatus("ad Inspector failed to open with error: " + error->message);
        else
            s->PrintStatus("Ad Inspector opened successfully.");
    });
}

// ---- reflection ----

void GoogleAdMobController::fields(engine::Fields& f) {
    // Lists the settings and plain state by name. The ad objects, the hook lists and the offer
    // state are left out.
    f("topLefbigbanner", topLefbigbanner);
    f("topRightbigbanner", topRightbigbanner);
    f("bottomRightbigbanner", bottomRightbigbanner);
    f("bottomLeftbigbanner", bottomLeftbigbanner);
    f("banner_Id", banner_Id);
    f("intertitial_Id", intertitial_Id);
    f("rewarded_Id", rewarded_Id);
    f("AppOpen", AppOpen);
    f("isTesting", isTesting);
    f("pauseCounter", pauseCounter);
    f("backCounter", backCounter);
    f("adBreakCanvs", adBreakCanvs);
    f("requestKeyword", requestKeyword);
    f("testDeviceId", testDeviceId);
    f("APPOPEN_TIMEOUT", APPOPEN_TIMEOUT);
    f("appOpenExpireTime", appOpenExpireTime);
    f("isShowingAppOpenAd", isShowingAppOpenAd);
}

void GoogleAdMobController::operations(engine::Operations& o) {
    // Offers the calls that take no arguments by name; watchRewarded needs callbacks and is not
    // among them. The entries capture the bare this, so they must not be used after the controller
    // is destroyed.
    o("ShowBannerAd", [this] { ShowBannerAd(); });
    o("HideBannerAd", [this] { HideBannerAd(); });
    o("DestroyBannerAd", [this] { DestroyBannerAd(); });
    o("RequestBannerAd", [this] { RequestBannerAd(); });
    o("RequestBigBannerAd", [this] { RequestBigBannerAd(); });
    o("HideBigBannerAd", [this] { HideBigBannerAd(); });
    o("DestroyBigBannerAd", [this] { DestroyBigBannerAd(); });
    o("RequestAndLoadInterstitialAd", [this] { RequestAndLoadInterstitialAd(); });
    o("ShowInterstitialAd", [this] { ShowInterstitialAd(); });
    o("DestroyInterstitialAd", [this] { DestroyInterstitialAd(); });
    o("RequestAndLoadAppOpenAd", [this] { RequestAndLoadAppOpenAd(); });
    o("ShowAppOpenAd", [this] { ShowAppOpenAd(); });
    o("RequestAndLoadRewardedAd", [this] { RequestAndLoadRewardedAd(); });
    o("ShowRewardedAd", [this] { ShowRewardedAd(); });
    o("RequestAndLoadRewardedInterstitialAd", [this] { RequestAndLoadRewardedInterstitialAd(); });
    o("ShowRewardedInterstitialAd", [this] { ShowRewardedInterstitialAd(); });
    o("OpenAdInspector", [this] { OpenAdInspector(); });
}

void GoogleAdMobController::staticFields(engine::Fields& f) {
    // Both names are references, to the session's ads handle and to the class state, so access
    // through them reaches that shared storage.
    f("_instance", _instance);
    f("isFirstShow", isFirstShow);
}
