// The persistent ad controller: configures and starts the ads SDK, keeps one banner, one
// medium rectangle, one interstitial, the app-open ad, the rewarded ad and the rewarded
// interstitial, and writes one log line per ad event. Other classes reach it through
// `_instance` and always check it first; a duplicate brought in by a later scene removes
// itself at creation.
//
// Threads: the SDK reports initialisation, load results and app-state changes from its
// worker thread. Those handlers only log, fire hooks and set fields; anything that
// creates ads or touches the screen is handed to the SDK's main-thread dispatcher.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Platform.h"
#include "game/Session.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GoogleAdMobController : public engine::Behaviour {
    ENGINE_COMPONENT(GoogleAdMobController)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        bool isFirstShow = false;
    };
    static inline engine::ClassState<State> state;

    using Hook = std::vector<std::function<void()>>;
    using BannerPtr = std::shared_ptr<engine::ads::BannerView>;
    using AdPtr = std::shared_ptr<engine::ads::FullScreenAd>;

    // ---- fields ----
    BannerPtr bannerView;
    BannerPtr bigbannerView;
    AdPtr interstitialAd;
    bool topLefbigbanner = false;
    bool topRightbigbanner = false;
    bool bottomRightbigbanner = false;
    bool bottomLeftbigbanner = false;
    std::string banner_Id;
    std::string intertitial_Id;
    std::string rewarded_Id;
    std::string AppOpen;
    bool isTesting = true;
    int32_t pauseCounter = 0;
    int32_t backCounter = 0;
    engine::ObjectRef adBreakCanvs;
    /// Settings: the ad request's keyword and the test device.
    std::string requestKeyword = "flight game";
    std::string testDeviceId = "33BE2250B43518CCDA7DE426D04EE231";

    Hook OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdFailedToShowEvent,
        OnUserEarnedRewardEvent, OnAdClosedEvent, OnAdClosedEventInter;

    AdPtr appOpenAd;
    double APPOPEN_TIMEOUT = 4 * 3600.0; ///< seconds
    double appOpenExpireTime = 0;        ///< local clock, seconds
    bool isShowingAppOpenAd = false;
    AdPtr rewardedAd;
    AdPtr rewardedInterstitialAd;

    static inline engine::Handle<GoogleAdMobController>& _instance = game::session.ads;
    static inline bool& isFirstShow = state.isFirstShow;

    // The network's own test units.
    static constexpr const char* kTestBanner = engine::ads::kTestBannerUnit;
    static constexpr const char* kTestInterstitial = engine::ads::kTestInterstitialUnit;
    static constexpr const char* kTestRewarded = engine::ads::kTestRewardedUnit;
    static constexpr const char* kTestAppOpen = engine::ads::kTestAppOpenUnit;
    static constexpr const char* kTestRewardedInterstitial = engine::ads::kTestRewardedInterstitialUnit;

    // ---- hooks ----
    void awake() override;
    void start() override;
    void onDestroy() override;

    // ---- operations ----
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    void RequestBannerAd();
    void RequestBigBannerAd();
    void HideBigBannerAd();
    void DestroyBigBannerAd();
    void RequestAndLoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    void RequestAndLoadAppOpenAd();
    bool IsAppOpenAdAvailable() const;
    void ShowAppOpenAd();
    void OnAppStateChanged(engine::ads::AppState state);
    void RequestAndLoadRewardedAd();
    void ShowRewardedAd();
    void RequestAndLoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();
    void OpenAdInspector();

    /// A rewarded moment of the game (the revive, the energy and cash offers): shows the
    /// rewarded ad and calls `earned` as soon as it was watched to its end, or `notEarned` when it
    /// was closed early, failed to show or was not ready. Only one offer is open at a time;
    /// a fresh rewarded ad is requested after each, so the next moment finds one.
    void watchRewarded(std::function<void()> earned, std::function<void()> notEarned);

    engine::ads::AdRequest CreateAdRequest() const;
    void PrintStatus(const std::string& message);
    void HandleInitCompleteAction(const engine::ads::InitializationStatus& status);
    engine::Routine IntertitialWait();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

private:
    static void fire(const Hook& h);
    void paid(const char* message, const engine::ads::AdValue& v);
    std::string unit(const std::string& id, const char* test) const { return isTesting ? test : id; }
    void endOffer(bool watched);
    bool duplicate_ = false;
    std::function<void()> offerEarned_, offerNotEarned_;
    bool offerOpen_ = false;
};
