// An offline mobile ads SDK. There is no network: every unit is filled with the game's
// own house ads, drawn with our UI widgets. It still behaves like a network so that the
// game meets the same troubles as on a phone: loads take time and can fail, and
// initialisation, load results, consent updates and app-state notifications arrive on a
// worker thread. Anything a handler wants done on the main thread goes through
// MainThreadDispatcher, which runs at the next frame update.
//
// Determinism: latency, fill and failures are drawn from the SDK's own random engine
// (seeded with --seed) when a request is made, and time is the frames' real time, so a
// script with the same seed sees the same ads at the same frames. The worker delivers a
// batch of events while the main thread waits for it, so event order is fixed too.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace engine::ads {

/// How the offline network answers. Odds are 0..1; latency in real seconds.
struct AdSettings {
    float fill = 0.9f;     ///< chance that a request that did not fail gets an ad
    float failure = 0.02f; ///< chance of a network error instead of an answer
    float latencyMin = 0.4f;
    float latencyMax = 1.5f;
    float rewardedSeconds = 5; ///< length of a rewarded creative
    float closeDelay = 2;      ///< seconds before a full-screen ad shows its close button (≤ 5)
    /// Canvas units kept clear along the top edge for the game's own top bar (its cash and
    /// energy), as a device's safe area would be: banners at the top sit just below it.
    float topInset = 0;
};

enum class AdKind { Banner, MediumRectangle, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
const char* kindName(AdKind k);

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait };
enum class AppState { Background, Foreground };
const char* appStateName(AppState s);

struct AdSize {
    int width = 320, height = 50;
    static constexpr AdSize Banner() { return {320, 50}; }
    static constexpr AdSize MediumRectangle() { return {300, 250}; }
};

struct AdError {
    int code = 0;
    std::string message;
};
struct AdValue {
    std::string currencyCode;
    int64_t value = 0; ///< micros
};
struct Reward {
    std::string type;
    double amount = 0;
};
struct AdRequest {
    std::vector<std::string> keywords;
};

enum class TagForChildDirectedTreatment { Unspecified, True, False };
struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    std::vector<std::string> testDeviceIds;
};
/// The network's ad-unit identifiers: this prefix, a 16-digit publisher number, a slash and
/// a 10-digit unit number. Publisher 0 is the network's own test publisher, with one test
/// unit per ad kind; they fill like any other unit.
inline constexpr const char* kUnitPrefix = "house-app-pub-";
inline constexpr const char* kTestBannerUnit = "house-app-pub-0000000000000000/1000000001";
inline constexpr const char* kTestInterstitialUnit = "house-app-pub-0000000000000000/1000000002";
inline constexpr const char* kTestRewardedUnit = "house-app-pub-0000000000000000/1000000003";
inline constexpr const char* kTestAppOpenUnit = "house-app-pub-0000000000000000/1000000004";
inline constexpr const char* kTestRewardedInterstitialUnit = "house-app-pub-0000000000000000/1000000005";

/// The marker a test-device list uses for emulators.
inline constexpr const char* kSimulatorId = "SIMULATOR";

struct InitializationStatus {
    bool ready = true;
};

enum class AdState { New, Loading, Loaded, Failed, Showing, Shown, Destroyed };
const char* stateName(AdState s);

/// Common part of every ad object: unit, kind, state and the events of a show.
class Ad : public std::enable_shared_from_this<Ad> {
public:
    Ad(AdKind kind, std::string unitId);
    virtual ~Ad() = default;
    AdKind kind() const { return kind_; }
    const std::string& unitId() const { return unitId_; }
    AdState state() const { return state_; }
    bool IsLoaded() const { return state_ == AdState::Loaded; }
    void LoadAd(const AdRequest& request);
    void Destroy();

    // Load results arrive on the worker thread.
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    // The rest on the main thread.
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void(const AdError&)> OnAdFailedToShow;
    std::function<void(const AdValue&)> OnAdPaid;

protected:
    friend struct Sdk;
    friend class MobileAds;
    AdKind kind_;
    std::string unitId_;
    AdState state_ = AdState::New;
    int creative_ = 0; ///< which house ad fills it
};

/// A banner at a screen position (320x50 or 300x250), visible while loaded and not hidden.
class BannerView : public Ad {
public:
    BannerView(std::string unitId, AdSize size, AdPosition position);
    ~BannerView() override;
    void Show();
    void Hide();
    bool visible() const { return visible_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

private:
    friend struct Sdk;
    friend class Ad;
    AdSize size_;
    AdPosition position_;
    bool visible_ = true;
    Handle<GameObject> view_;
};

/// Interstitial, rewarded, rewarded interstitial and app-open ads: full screen, closable.
class FullScreenAd : public Ad {
public:
    FullScreenAd(AdKind kind, std::string unitId);
    /// Show it. An ad that is not loaded reports OnAdFailedToShow.
    void Show();
    /// Rewarded kinds: the reward is granted only when the creative ran to its end.
    void Show(std::function<void(const Reward&)> onReward);
    std::function<void(const Reward&)> OnUserEarnedReward;

    using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;
    /// Create and load in one step (app-open and rewarded interstitial style); the
    /// callback gets the ad or the error, on the worker thread.
    static void Load(AdKind kind, const std::string& unitId, ScreenOrientation orientation,
                     const AdRequest& request, LoadCallback callback);

private:
    friend struct Sdk;
    LoadCallback loadCallback_;
};

/// The SDK's entry points.
class MobileAds {
public:
    /// Pause the app while a full-screen ad is on screen. A phone's SDK applies it on iOS
    /// only; this network on every platform: the game's time is held (engine::Time::hold)
    /// from the show until the close.
    static void SetiOSAppPauseOnBackground(bool pause);
    static bool iOSAppPauseOnBackground();
    static void SetRequestConfiguration(const RequestConfiguration& c);
    static const RequestConfiguration& requestConfiguration();
    /// Completion arrives on the worker thread after a short while.
    static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    static bool initialized();
    /// The overlay listing every unit with its kind and state; the callback gets an error
    /// when the SDK is not initialised yet.
    static void OpenAdInspector(std::function<void(std::optional<AdError>)> callback);
    static bool inspectorOpen();

    // ---- the offline network ----
    static AdSettings& settings();
    /// Sets `AdSettings::topInset` and moves the banners already on screen to it: each scene
    /// keeps the top clear for its own bar.
    static void setTopInset(float canvasUnits);
    /// One setting by name ("fill", "fail", "latency", "closedelay", "rewarded"); false for
    /// an unknown name or a value out of range.
    static bool applySetting(std::string_view name, double value);
    /// "fill=0,fail=0.1,latency=0.5" (the --ads option); false with `error` on a bad part.
    static bool applySettings(std::string_view text, std::string& error);
    static void seed(uint64_t s);
    /// Called once a frame on the main thread, before the behaviours' update: advances the
    /// SDK's clock, delivers due events (on the worker), then runs the main-thread queue.
    static void tick(float realDt);
    /// Full-screen ad or inspector on screen.
    static bool fullScreenShowing();
    /// The ad on screen, if any (tests and scripts).
    static std::shared_ptr<FullScreenAd> showing();
    /// Close the full-screen ad as its close button would (only once the button is up).
    static bool closeShowing();
    /// Every live ad object, oldest first.
    static std::vector<std::shared_ptr<Ad>> liveAds();
    /// Forget everything: ads, subscriptions, queues, settings, the clock (tests, new game).
    static void reset();
    /// Stop the worker thread (at exit).
    static void shutdown();
};

/// Runs work on the main thread at the next frame update; post() may be called from any thread.
class MainThreadDispatcher {
public:
    static void post(std::function<void()> fn);
    /// Run what is queued (MobileAds::tick does it).
    static void run();
    static size_t pending();
};

class AppStateEventNotifier {
public:
    using Handler = std::function<void(AppState)>;
    static void subscribe(Handler h);
    /// The window's focus and minimise events, or a script: the handlers get it on the worker thread.
    static void notify(AppState s);
};

// ---- consent ----
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class DebugGeography { Disabled, EEA, NotEEA };
struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};
struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings consentDebugSettings;
};
struct FormError {
    int code = 0;
    std::string message;
};

class ConsentForm {
public:
    using LoadCallback = std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>;
    static void Load(LoadCallback callback);
    /// Shows the form; the callback runs on the main thread once the player answered.
    void Show(std::function<void(std::optional<FormError>)> onDismissed);
    /// The same form, whatever the status, for the player to see and change the answer
    /// (the game's privacy settings).
    static void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDismissed);
};

/// The player's answer is kept in the saved-progress store, and it is all the answer
/// changes: which house ad fills a unit. With consent the network keeps, on this device
/// only, how often each house ad was shown, and fills each unit with the one shown least
/// (the rotation breaks ties); without it the ads come in their fixed rotation and that
/// record is not kept (an answer of no deletes it). Nothing leaves the device either way.
/// From a consent check's start until it settles (not required, answered, or failed) no
/// ad is drawn: banners wait hidden and a full-screen show waits for the answer.
class ConsentInformation {
public:
    static void Update(const ConsentRequestParameters& p,
                       std::function<void(std::optional<FormError>)> callback);
    static ConsentStatus status();
    static bool IsConsentFormAvailable();
    /// The player's answer (the form's buttons call it).
    static void answer(bool consent);
    static bool consentGiven();
    static void Reset();
    /// A check is under way or the form waits for its answer: no ad is drawn meanwhile.
    static bool pending();
    static constexpr const char* kStatusKey = "ads_consent_status";
    static constexpr const char* kConsentKey = "ads_consent_given";
    /// With consent only: how often each house ad was shown here, "n0,n1,...".
    static constexpr const char* kSeenKey = "ads_house_seen";
};

} // namespace engine::ads
