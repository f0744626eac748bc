/*
 * Plays the part of an ad network inside the game: each load request gets a random outcome and a
 * delay, and the answer waits in a time-ordered list on one shared state object. The per-frame
 * tick advances the clock, grants rewards, refreshes what is on screen, then hands due answers to
 * a worker thread and waits for it. Work that touches the scene is posted from there to a
 * main-thread queue, which the same tick empties last. Banners, full-screen ads, the inspector and
 * the consent form are ordinary UI canvases. While the consent question is open, banners stay
 * hidden and one full-screen show can be kept for later.
 */
#include "engine/platform/Ads.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

namespace engine::ads {

// The texts end up on the full-screen badge and in the inspector. The final "?" is reached just
// for a value that matches no case.
const char* kindName(AdKind k) {
    switch (k) {
    case AdKind::Banner:
        return "banner";
    case AdKind::MediumRectangle:
        return "medium rectangle";
    case AdKind::Interstitial:
        return "interstitial";
    case AdKind::Rewarded:
        return "rewarded";
    case AdKind::RewardedInterstitial:
        return "rewarded interstitial";
    case AdKind::AppOpen:
        return "app open";
    }
    return "?";
}

const char* appStateName(AppState s) {
    return s == AppState::Background ? "Background" : "Foreground";
}

const char* stateName(AdState s) {
    switch (s) {
    case AdState::New:
        return "new";
    case AdState::Loading:
        return "loading";
    case AdState::Loaded:
        return "loaded";
    case AdState::Failed:
        return "failed to load";
    case AdState::Showing:
        return "showing";
    case AdState::Shown:
        return "shown";
    case AdState::Destroyed:
        return "destroyed";
    }
    return "?";
}

namespace {

/// The house ads: the game's own creatives.
struct Creative {
    const char* headline;
    const char* line;
    Color color;
};
// An ad stores its index into this table, and the seen counts are saved by position, so reordering
// the entries hands saved counts to other creatives.
constexpr Creative kCreatives[] = {
    {"Fly the Solarquill", "The fastest aircraft in the store is waiting for you.",
     Color{0.85f, 0.62f, 0.1f, 1}},
    {"Mission 5 is waiting", "Race a rival over the sea after a rescue.", Color{0.12f, 0.42f, 0.75f, 1}},
    {"Night landing", "Bring her down under the clouds in mission 2.", Color{0.16f, 0.2f, 0.42f, 1}},
    {"Double the speed", "The 2x boost makes the long flights fly by.", Color{0.7f, 0.2f, 0.25f, 1}},
};
constexpr int kCreativeCount = static_cast<int>(sizeof kCreatives / sizeof kCreatives[0]);

/// The worker: runs a batch of events while the main thread waits, so the events come
/// from another thread but in a fixed order.
class Worker {
public:
    // A std::thread that is still joinable when destroyed ends the program, so the destructor has
    // to join it.
    ~Worker() { stop(); }
    // Leaves the caller's list empty. An empty batch returns before a thread is started. A job
    // must not call this itself: the worker would then wait for its own batch to finish.
    void runAndWait(std::vector<std::function<void()>>& jobs) {
        if (jobs.empty()) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // A page without threads: the batch runs here, in the same fixed order.
        std::vector<std::function<void()>> batch;
        batch.swap(jobs);
        for (auto& j : batch) j();
        return;
#endif
        std::unique_lock lock(m_);
        // Started by the first batch, and again by the first one after stop(). The new thread
        // blocks on the mutex until the wait below gives it up.
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        batch_.swap(jobs);
        // The loop wakes for a batch that is both non-empty and not done, so both are set under
        // the lock before the notify.
        done_ = false;
        cv_.notify_all();
        cv_.wait(lock, [this] { return done_; });
        batch_.clear();
    }
    // A second call finds no joinable thread and returns, so an explicit shutdown followed by the
    // destructor works.
    void stop() {
        {
            std::lock_guard lock(m_);
            if (!thread_.joinable()) return;
            quit_ = true;
        }
        cv_.notify_all();
        // Joined with the mutex free, because the loop needs it to wake and see quit_. The flag is
        // cleared afterwards so that a later batch can start a fresh thread.
        thread_.join();
        std::lock_guard lock(m_);
        quit_ = false;
    }

private:
    void loop() {
        std::unique_lock lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return quit_ || (!batch_.empty() && !done_); });
            if (quit_) return;
            std::vector<std::function<void()>> jobs;
            jobs.swap(batch_);
            // The jobs run unlocked; the caller stays blocked all the same, because its wait looks
            // at done_.
            lock.unlock();
            for (auto& j : jobs) j();
            // The local list is destroyed at the end of this pass, with the lock held again, so
            // whatever the jobs captured is gone before the waiting caller can go on.
            lock.lock();
            done_ = true;
            cv_.notify_all();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::thread thread_;
    std::vector<std::function<void()>> batch_;
    bool done_ = true;
    bool quit_ = false;
};

struct Pending {
    // On the clock of Sdk::now, in seconds.
    double due;
    std::function<void()> job; ///< runs on the worker
};

} // namespace

/// Everything the SDK keeps; main thread only, apart from the dispatcher's queue.
struct Sdk {
    AdSettings settings;
    // Outcomes and delays are all drawn from this one generator, so the same seed and the same
    // order of requests repeat a run.
    std::mt19937_64 rng{0};
    // Sum of the frame times given to tick(), not the wall clock: nothing falls due while tick()
    // is not called.
    double now = 0;
    bool pauseOnBackground = false;
    bool holding = false; ///< the game is held for the full-screen ad on screen
    bool initialized = false;
    RequestConfiguration config;
    std::vector<Pending> pending;
    // Weak, so the list never keeps an ad alive; whoever walks it must lock each entry and skip
    // the expired ones.
    std::vector<std::weak_ptr<Ad>> ads;
    std::vector<AppStateEventNotifier::Handler> appStateHandlers;
    // A strong reference: the ad on screen lives on even if the game drops its own pointer.
    std::shared_ptr<FullScreenAd> showing;
    // Root canvas of the full-screen ad or of the inspector. They can share it because each
    // refuses to open while the other is up.
    Handle<GameObject> overlay;
    double shownAt = 0;
    bool rewardGranted = false;
    std::function<void(const Reward&)> rewardCallback;
    // Holds a meaningful value just while fullScreens is above zero.
    float savedVolume = 1;
    // How many of ad, inspector and consent form are up at once.
    int fullScreens = 0;
    Handle<GameObject> consentOverlay;
    bool inspector = false;
    int nextCreative = 0;
    bool consentFormShowing = false;
    bool consentPending = false; ///< a consent check runs or waits for its answer
    /// A full-screen show asked for while the consent question is open: it comes after.
    std::shared_ptr<FullScreenAd> waiting;
    std::function<void(const Reward&)> waitingReward;
    bool adsWait() const { return consentPending || consentFormShowing; }
    std::function<void(std::optional<FormError>)> consentDismissed;
    bool consentAvailable = false;
    Worker worker;

    static Sdk& get() {
        static Sdk s;
        return s;
    }

    float draw01() { return std::uniform_real_distribution<float>(0, 1)(rng); }
    double latency() {
        // The bounds are put in order first: a minimum of 2 with a maximum of 1 gives exactly 2
        // seconds. With 0.5 and 1.5, a draw of 0.25 gives 0.75. One number is drawn even when both
        // bounds are equal, so fixing the latency does not shift the later draws.
        const float lo = std::max(0.0f, settings.latencyMin), hi = std::max(lo, settings.latencyMax);
        return lo + (hi - lo) * draw01();
    }
    /// Kept in due order (equal times in request order), so a frame only looks at the front.
    void later(double delay, std::function<void()> job) {
        const double due = now + delay;
        // upper_bound finds the place after equal times: with 1, 2, 2, 3 waiting, a new 2 goes in
        // just before the 3. tick() relies on this order when it stops at the first job that is
        // not due.
        auto at = std::upper_bound(pending.begin(), pending.end(), due,
                                   [](double d, const Pending& p) { return d < p.due; });
        pending.insert(at, Pending{due, std::move(job)});
    }
    /// The answer of the network to one request, decided now.
    std::optional<AdError> answer() {
        // Both numbers are drawn whatever the first decides, so changing the failure rate leaves
        // later draws where they were. With failure 0.1 and fill 0.8, draws of 0.05 and 0.5 give a
        // network error, 0.5 and 0.9 no fill, 0.5 and 0.3 an ad.
        const float f = draw01(), g = draw01();
        if (f < settings.failure) return AdError{2, "Network error."};
        if (g >= settings.fill) return AdError{3, "No fill."};
        return std::nullopt;
    }
    void track(const std::shared_ptr<Ad>& a) {
        // Expired entries are swept out on each load, so a game that keeps creating ads does not
        // grow the list without end.
        std::erase_if(ads, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
        ads.push_back(a);
    }

    /// How often each house ad was shown on this device (kept with consent only).
    static std::array<int32_t, kCreativeCount> seenCounts() {
        // Reads a list such as "3,0,5" as 3, 0, 5, 0: atoi stops at the comma, missing entries
        // stay 0, text that is no number reads as 0, and negative values are raised to 0. Entries
        // beyond the table are ignored.
        std::array<int32_t, kCreativeCount> n{};
        const std::string text = Prefs::getString(ConsentInformation::kSeenKey);
        size_t at = 0;
        for (int i = 0; i < kCreativeCount && at < text.size(); ++i) {
            n[static_cast<size_t>(i)] = std::max(0, std::atoi(text.c_str() + at));
            const size_t comma = text.find(',', at);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        return n;
    }
    // Called when a creative is drawn, not when it is loaded, so an ad that never reaches the
    // screen does not count.
    static void noteSeen(int creative) {
        if (!ConsentInformation::consentGiven()) return;
        auto n = seenCounts();
        n[static_cast<size_t>(creative)] += 1;
        std::string text;
        for (int i = 0; i < kCreativeCount; ++i)
            text += (i ? "," : "") + std::to_string(n[static_cast<size_t>(i)]);
        Prefs::setString(ConsentInformation::kSeenKey, text);
    }
    /// Without consent the fixed rotation; with it the house ad shown least on this device,
    /// looked at from the rotation's next one on.
    int pickCreative() {
        // The rotation moves on with consent too, so the search below starts one further each
        // time.
        const int next = nextCreative++ % kCreativeCount;
        if (!ConsentInformation::consentGiven()) return next;
        const auto n = seenCounts();
        int best = next;
        for (int k = 1; k < kCreativeCount; ++k) {
            const int i = (next + k) % kCreativeCount;
            // Strictly less, so on a tie the one nearest to the rotation wins: with counts 2, 1,
            // 1, 3 and next at 2, index 2 is kept although index 1 has the same count.
            if (n[static_cast<size_t>(i)] < n[static_cast<size_t>(best)]) best = i;
        }
        return best;
    }

    // Creative and outcome are fixed here; the queued job merely delivers them. Changing the
    // settings afterwards does not touch a request already under way.
    void requestLoad(const std::shared_ptr<Ad>& ad) {
        ad->state_ = AdState::Loading;
        ad->creative_ = pickCreative();
        std::optional<AdError> result = answer();
        std::weak_ptr<Ad> weak = ad;
        // An ad loaded through a callback has no other owner until the callback hands it over.
        auto* self = dynamic_cast<FullScreenAd*>(ad.get());
        // An ad without a load callback is held weakly instead: if the game lets go of it before
        // the answer comes, the answer is dropped.
        std::shared_ptr<Ad> hold = self && self->loadCallback_ ? ad : nullptr;
        later(latency(), [weak, hold, result] {
            std::shared_ptr<Ad> a = hold ? hold : weak.lock();
            // This also settles two loads of one ad in flight: the first answer moves the state on
            // from Loading and the second stops here.
            if (!a || a->state_ != AdState::Loading) return; // destroyed meanwhile
            auto* fs = dynamic_cast<FullScreenAd*>(a.get());
            // A set result means failure. The state changes before the handlers run, so they read
            // the new one, and the ad's own event fires ahead of the load callback.
            if (result) {
                a->state_ = AdState::Failed;
                if (a->OnAdFailedToLoad) a->OnAdFailedToLoad(*result);
                if (fs && fs->loadCallback_) fs->loadCallback_(nullptr, result);
            } else {
                a->state_ = AdState::Loaded;
                if (a->OnAdLoaded) a->OnAdLoaded();
                if (fs && fs->loadCallback_)
                    fs->loadCallback_(std::static_pointer_cast<FullScreenAd>(a), std::nullopt);
            }
            // The callback serves one load. Clearing it also frees what it captured, which may
            // include the ad itself.
            if (fs) fs->loadCallback_ = nullptr;
            // This job may be running on the worker, and drawing needs the main thread. The banner
            // is looked up again over there because it can be gone by then.
            if (auto* b = dynamic_cast<BannerView*>(a.get()); b && !result)
                MainThreadDispatcher::post([weak] {
                    if (auto p = weak.lock()) Sdk::get().syncBanner(static_cast<BannerView&>(*p));
                });
        });
    }

    // ---- drawing ----
    static GameObject& ui(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                          std::optional<Color> color, const std::string& sprite = "") {
        // pos is where the centre of the rectangle sits, measured from the anchor point on the
        // parent. Without a colour no Image is added, which is how the text helper gets a bare
        // rectangle.
        GameObject& o = w.create(name, parent);
        o.add<RectTransform>(anchor, size);
        o.transform().localPosition = {pos.x, pos.y, 0};
        if (color) o.add<Image>(*color, sprite);
        return o;
    }
    static Text& text(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                      std::string t, int fontSize, bool bold = false) {
        GameObject& o = ui(w, name, parent, anchor, pos, size, std::nullopt);
        auto& tx = o.add<Text>(std::move(t), fontSize);
        tx.bold = bold;
        return tx;
    }
    static GameObject& canvas(World& w, const char* name, int sortOrder) {
        GameObject& o = w.create(name);
        o.add<Canvas>().sortOrder = sortOrder;
        o.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{Screen::canvasWidth(), Screen::kCanvasHeight});
        // Ads outlive a change of scene, so their canvases must be destroyed explicitly. Sort
        // orders in use are 900 for banners, 1000 for the full-screen ad, 1001 for the inspector
        // and 1002 for the consent form.
        w.dontDestroyOnLoad(o);
        return o;
    }

    // Fractions of the canvas, with y 0 at the bottom and 1 at the top. bannerPosition compares y
    // with exactly 1 to recognise the top row.
    static Vec2 bannerAnchor(AdPosition p) {
        switch (p) {
        case AdPosition::Top:
            return {0.5f, 1};
        case AdPosition::Bottom:
            return {0.5f, 0};
        case AdPosition::TopLeft:
            return {0, 1};
        case AdPosition::TopRight:
            return {1, 1};
        case AdPosition::BottomLeft:
            return {0, 0};
        case AdPosition::BottomRight:
            return {1, 0};
        case AdPosition::Center:
            break;
        }
        return {0.5f, 0.5f};
    }
    /// Where a banner's rectangle sits at its corner: inside the screen, and clear of the
    /// game's top bar when at the top.
    Vec2 bannerPosition(const BannerView& b) const {
        const Vec2 anchor = bannerAnchor(b.position_);
        const Vec2 size{static_cast<float>(b.size_.width), static_cast<float>(b.size_.height)};
        // Moves the centre inwards by half the size on each side the anchor touches. A 320 by 50
        // banner at TopRight has anchor (1, 1) and gets (-160, -25); a top inset of 60 makes that
        // (-160, -85). At Bottom it gets (0, 25).
        Vec2 pos{(0.5f - anchor.x) * size.x, (0.5f - anchor.y) * size.y};
        if (anchor.y == 1) pos.y -= settings.topInset;
        return pos;
    }

    /// A banner is drawn only where it covers none of the game's controls: a screen whose
    /// buttons lie under its corner goes without it (it comes back on the next screen).
    static bool overControls(GameObject& root) {
        // The canvas root fills the screen, so the test takes its first child, the visible
        // rectangle. A root without one counts as covering nothing.
        const Transform* view =
            root.transform().children().empty() ? nullptr : root.transform().children()[0];
        const RectTransform* rt = view ? view->gameObject().get<RectTransform>() : nullptr;
        return rt && UiInput::controlUnder(rt->canvasRect(), kBannerOrder);
    }
    static constexpr int kBannerOrder = 900;

    // Brings the drawn view in line with the banner's state. It can be called at any time and as
    // often as needed: the view is built once, and later calls just switch it on or off. Without a
    // World it does nothing, and a later recheck catches up.
    void syncBanner(BannerView& b) {
        World* w = World::current();
        if (!w) return;
        const bool want = b.state_ == AdState::Loaded && b.visible_ && !adsWait();
        GameObject* view = b.view_.get();
        if (!want) {
            // Hidden, not destroyed, so the next showing reuses the same objects.
            if (view) view->setActive(false);
            return;
        }
        if (!view) {
            GameObject& root =
                canvas(*w, b.kind_ == AdKind::Banner ? "AdBanner" : "AdBigBanner", kBannerOrder);
            const Vec2 anchor = bannerAnchor(b.position_);
            const Vec2 size{static_cast<float>(b.size_.width), static_cast<float>(b.size_.height)};
            const Vec2 pos = bannerPosition(b);
            const Creative& c = kCreatives[b.creative_];
            GameObject& ad = ui(*w, b.kind_ == AdKind::Banner ? "AdBanner view" : "AdBigBanner view", &root,
                                anchor, pos, size, c.color, "rounded");
            const bool big = b.kind_ == AdKind::MediumRectangle;
            text(*w, "AdBanner headline", &ad, {0.5f, 0.5f}, {0, big ? 40.0f : 6.0f},
                 {size.x - 10, big ? 60.0f : 28.0f}, c.headline, big ? 30 : 20, true);
            text(*w, "AdBanner line", &ad, {0.5f, 0.5f}, {0, big ? -30.0f : -14.0f},
                 {size.x - 10, big ? 80.0f : 18.0f}, c.line, big ? 20 : 11);
            text(*w, "AdBanner badge", &ad, {0, 1}, {14, -8}, {26, 14}, "Ad", 11, true);
            // A banner never takes a tap from the game's own controls under it.
            for (Transform* t : root.transform().children())
                if (auto* img = t->gameObject().get<Image>()) img->raycastTarget = false;
            // The handle keeps the whole canvas, not the coloured rectangle, so hiding or
            // destroying it takes the texts along.
            b.view_ = Handle<GameObject>(&root);
            view = &root;
            noteSeen(b.creative_);
        }
        view->setActive(!overControls(*view));
    }

    /// The game's screens change under the banners: a few times a second each banner on
    /// screen looks again at what lies under it.
    void recheckBanners() {
        // Five calls in six end here; at 60 frames a second that leaves ten checks.
        if (++bannerCheck < kBannerCheckFrames) return;
        bannerCheck = 0;
        for (const auto& weak : ads) {
            auto a = weak.lock();
            auto* b = dynamic_cast<BannerView*>(a.get());
            // The second half picks up banners that have no view yet although they are loaded,
            // such as those answered while the consent question was open.
            if (b && (b->view_.get() || b->state_ == AdState::Loaded)) syncBanner(*b);
        }
    }
    static constexpr int kBannerCheckFrames = 6;
    int bannerCheck = 0;

    /// Moves the banners on screen to the current top inset (a scene with another top bar).
    void placeBanners() {
        for (const auto& weak : ads) {
            auto a = weak.lock();
            auto* b = dynamic_cast<BannerView*>(a.get());
            GameObject* root = b ? b->view_.get() : nullptr;
            // A banner not drawn yet needs no move: its position is computed with the current
            // inset when the view is built.
            if (!root) continue;
            const Vec2 pos = bannerPosition(*b);
            for (Transform* t : root->transform().children()) t->localPosition = {pos.x, pos.y, 0};
        }
    }

    // Builds everything once, with the close button and the notice switched off. updateOverlay()
    // then finds the parts by their path of names, so a name changed here must be changed there
    // too.
    void openOverlay(FullScreenAd& ad) {
        World* w = World::current();
        if (!w) return;
        GameObject& root = canvas(*w, "AdFullScreen", 1000);
        const Creative& c = kCreatives[ad.creative_];
        const float cw = Screen::canvasWidth(), ch = Screen::kCanvasHeight;
        GameObject& back = ui(*w, "AdFullScreen back", &root, {0.5f, 0.5f}, {0, 0}, {cw, ch}, c.color);
        // Catches taps over the whole screen, so none reaches the game underneath.
        back.get<Image>()->raycastTarget = true;
        ui(*w, "AdFullScreen art", &back, {0.5f, 0.5f}, {0, 60}, {220, 220}, Color{1, 1, 1, 0.25f}, "circle");
        text(*w, "AdFullScreen headline", &back, {0.5f, 0.5f}, {0, -110}, {cw - 100, 80}, c.headline, 56,
             true);
        text(*w, "AdFullScreen line", &back, {0.5f, 0.5f}, {0, -170}, {cw - 100, 40}, c.line, 26);
        text(*w, "AdFullScreen badge", &back, {0, 1}, {130, -30}, {240, 30},
             std::string("Ad · ") + kindName(ad.kind_), 18, true);
        text(*w, "AdFullScreen countdown", &back, {0.5f, 1}, {0, -40}, {600, 40}, "", 26, true);
        GameObject& close =
            ui(*w, "AdClose", &back, {1, 1}, {-50, -50}, {70, 70}, Color{0, 0, 0, 0.6f}, "circle");
        close.add<Button>().onClick = [] { MobileAds::closeShowing(); };
        text(*w, "AdClose label", &close, {0.5f, 0.5f}, {0, 0}, {70, 70}, "X", 34, true);
        close.setActive(false);
        noteSeen(ad.creative_);
        // A rewarded video can be closed before its end: the player is told, beside the
        // button, from the moment it appears, what closing then costs. It sits under the
        // button, clear of the countdown on a narrow screen too.
        GameObject& forfeit =
            ui(*w, "AdClose notice", &back, {1, 1}, {-215, -120}, {400, 50}, Color{0, 0, 0, 0.6f}, "rounded");
        text(*w, "AdClose notice text", &forfeit, {0.5f, 0.5f}, {0, 0}, {390, 50},
             "Close now and you get no reward", 20, true);
        forfeit.setActive(false);
        // Has to be set before updateOverlay(), which starts from this handle. That first update
        // fills in the countdown without waiting for the next tick.
        overlay = Handle<GameObject>(&root);
        updateOverlay();
    }

    static GameObject* child(GameObject& root, std::string_view path) {
        Transform* t = root.transform().find(path);
        return t ? &t->gameObject() : nullptr;
    }
    double elapsed() const { return now - shownAt; }
    bool rewardedKind() const {
        return showing &&
               (showing->kind_ == AdKind::Rewarded || showing->kind_ == AdKind::RewardedInterstitial);
    }
    // The cap is applied here as well as in applySetting(), because settings() hands out a
    // reference that can be written directly: a delay of 10 still lets the player close after 5
    // seconds. The inspector can be closed at once.
    bool closable() const { return inspector || elapsed() >= std::min(settings.closeDelay, 5.0f); }

    void updateOverlay() {
        GameObject* root = overlay.get();
        // The inspector uses the same handle but has no ad showing, so it is left alone.
        if (!root || !showing) return;
        GameObject* close = child(*root, "AdFullScreen back/AdClose");
        if (close) close->setActive(closable());
        if (GameObject* forfeit = child(*root, "AdFullScreen back/AdClose notice"))
            forfeit->setActive(rewardedKind() && !rewardGranted && closable());
        GameObject* cd = child(*root, "AdFullScreen back/AdFullScreen countdown");
        GameObject* art = child(*root, "AdFullScreen back/AdFullScreen art");
        if (art) {
            // Swings between 0.92 and 1.08 of the size, about once every 1.6 seconds.
            const float pulse = 1 + 0.08f * std::sin(static_cast<float>(elapsed()) * 4);
            art->transform().localScale = {pulse, pulse, 1};
        }
        if (!cd) return;
        char buf[64] = "";
        if (rewardedKind()) {
            // Rounded up for display: with 0.8 seconds left the text still says 1. The clamp keeps
            // a late frame from showing a negative number.
            const double left = settings.rewardedSeconds - elapsed();
            if (rewardGranted)
                std::snprintf(buf, sizeof buf, "Reward earned! Close the ad to go on.");
            else
                std::snprintf(buf, sizeof buf, "Reward in %d s",
                              static_cast<int>(std::ceil(std::max(0.0, left))));
        } else if (!closable()) {
            std::snprintf(buf, sizeof buf, "You can close this ad in %d s",
                          static_cast<int>(std::ceil(settings.closeDelay - elapsed())));
        }
        // Written only when it changes: no new text every frame.
        if (auto* tx = cd->get<Text>(); tx && tx->text != buf) tx->text = buf;
    }

    void closeOverlay() {
        if (GameObject* root = overlay.get()) World::current()->destroy(*root);
        overlay = {};
    }

    // The game's sound is off while anything full-screen is up, and comes back as it was.
    void beginFullScreen() {
        // Just the first one up saves the volume. If the consent form opens over an ad at volume
        // 0.8, the count goes to 2 and 0.8 stays saved; without the count the form would save the
        // 0 set by the ad. The volume returns when the last one closes.
        if (fullScreens++ == 0) {
            savedVolume = AudioListener::volume;
            AudioListener::volume = 0;
        }
    }
    void endFullScreen() {
        if (fullScreens > 0 && --fullScreens == 0) AudioListener::volume = savedVolume;
    }
    // With the pause option set, the game is held while a full-screen ad is up: it does not
    // run behind the ad.
    void holdForAd() {
        // The flag allows one Time::hold() at a time, matched by one release.
        if (holding || !pauseOnBackground) return;
        holding = true;
        Time::hold();
    }
    void releaseForAd() {
        // Goes by the flag and not by the option, so switching the option off while an ad is up
        // still lets the game run again.
        if (!holding) return;
        holding = false;
        Time::release();
    }
};

// ---- Ad ----

Ad::Ad(AdKind kind, std::string unitId) : kind_(kind), unitId_(std::move(unitId)) {}

// The ad must be owned by a shared_ptr, because shared_from_this() throws otherwise. A destroyed
// ad cannot be brought back by loading it.
void Ad::LoadAd(const AdRequest&) {
    if (state_ == AdState::Destroyed) return;
    Sdk& s = Sdk::get();
    s.track(shared_from_this());
    s.requestLoad(shared_from_this());
}

void Ad::Destroy() {
    // Set for every kind of ad: a load still under way sees this state when its answer comes and
    // calls no handler.
    state_ = AdState::Destroyed;
    if (auto* b = dynamic_cast<BannerView*>(this)) {
        if (World::current())
            if (GameObject* v = b->view_.get()) World::current()->destroy(*v);
        b->view_ = {};
    }
}

// The height alone decides the kind: 320 by 50 is a banner, 300 by 250 a medium rectangle.
BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : Ad(size.height > 50 ? AdKind::MediumRectangle : AdKind::Banner, std::move(unitId)), size_(size),
      position_(position) {}

BannerView::~BannerView() = default;

// May come before the load has finished: the wish is remembered, and the view appears once the
// answer arrives.
void BannerView::Show() {
    visible_ = true;
    Sdk::get().syncBanner(*this);
}

void BannerView::Hide() {
    visible_ = false;
    Sdk::get().syncBanner(*this);
}

FullScreenAd::FullScreenAd(AdKind kind, std::string unitId) : Ad(kind, std::move(unitId)) {}

void FullScreenAd::Show() {
    Show(nullptr);
}

// Ends in one of three ways: the show is kept until the consent question is settled, it is refused
// through OnAdFailedToShow, or the ad opens now. Its handlers run before this returns, on the
// caller's thread.
void FullScreenAd::Show(std::function<void(const Reward&)> onReward) {
    Sdk& s = Sdk::get();
    // There is room for one waiting ad; a second show during the question falls through to the
    // refusal below.
    if (state_ == AdState::Loaded && s.adsWait() && !s.waiting) {
        // The consent question comes first: the ad shows once it is answered.
        s.waiting = std::static_pointer_cast<FullScreenAd>(shared_from_this());
        s.waitingReward = std::move(onReward);
        return;
    }
    if (state_ != AdState::Loaded || s.showing || s.inspector || s.adsWait()) {
        AdError e{1, state_ == AdState::Loaded ? "Another ad is on screen." : "The ad is not ready."};
        if (OnAdFailedToShow) OnAdFailedToShow(e);
        return;
    }
    state_ = AdState::Showing;
    s.showing = std::static_pointer_cast<FullScreenAd>(shared_from_this());
    // Must be set before the overlay opens, because the first update there measures the elapsed
    // time from it.
    s.shownAt = s.now;
    s.rewardGranted = false;
    // Kept for tick(), which calls it when the required time is up. Closing the ad earlier drops
    // it.
    s.rewardCallback = std::move(onReward);
    s.beginFullScreen();
    s.holdForAd();
    s.openOverlay(*this);
    if (OnAdOpening) OnAdOpening();
    if (OnAdImpressionRecorded) OnAdImpressionRecorded();
    // House ads earn nothing, but the paid event is reported as a network would.
    if (OnAdPaid) OnAdPaid(AdValue{"USD", 0});
}

void FullScreenAd::Load(AdKind kind, const std::string& unitId, ScreenOrientation, const AdRequest& request,
                        LoadCallback callback) {
    auto ad = std::make_shared<FullScreenAd>(kind, unitId);
    // Set before loading, because requestLoad() looks at it to decide whether to keep the ad
    // alive. With an empty callback the ad would be gone as soon as this returns.
    ad->loadCallback_ = std::move(callback);
    ad->LoadAd(request);
}

// ---- MobileAds ----

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
    // Read when a full-screen ad opens, so a change made while one is up applies from the next.
    Sdk::get().pauseOnBackground = pause;
}
bool MobileAds::iOSAppPauseOnBackground() {
    return Sdk::get().pauseOnBackground;
}
void MobileAds::SetRequestConfiguration(const RequestConfiguration& c) {
    Sdk::get().config = c;
}
const RequestConfiguration& MobileAds::requestConfiguration() {
    return Sdk::get().config;
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    Sdk& s = Sdk::get();
    // The answer comes from a later tick(), after one drawn delay. Loading does not depend on it;
    // of the calls here, the inspector is the one that asks whether it has arrived.
    s.later(s.latency(), [cb = std::move(onComplete)] {
        Sdk::get().initialized = true;
        if (cb) cb(InitializationStatus{});
    });
}

bool MobileAds::initialized() {
    return Sdk::get().initialized;
}

void MobileAds::OpenAdInspector(std::function<void(std::optional<AdError>)> callback) {
    Sdk& s = Sdk::get();
    World* w = World::current();
    if (!s.initialized || !w || s.showing || s.inspector) {
        if (callback)
            callback(AdError{0, s.initialized ? "Another ad is on screen." : "The SDK is not initialised."});
        return;
    }
    s.inspector = true;
    s.beginFullScreen();
    GameObject& root = Sdk::canvas(*w, "AdInspector", 1001);
    const float cw = Screen::canvasWidth(), ch = Screen::kCanvasHeight;
    GameObject& back = Sdk::ui(*w, "AdInspector back", &root, {0.5f, 0.5f}, {0, 0}, {cw, ch},
                               Color{0.08f, 0.09f, 0.12f, 0.96f});
    back.get<Image>()->raycastTarget = true;
    Sdk::text(*w, "AdInspector title", &back, {0.5f, 1}, {0, -50}, {cw, 60}, "Ad Inspector", 40, true);
    // One column each for the kind, the unit and the state, a line per live unit.
    std::string kinds = "KIND\n", units = "AD UNIT\n", states = "STATE\n";
    // The list is written once, as things stand on opening; it does not follow later changes while
    // the inspector is up.
    for (auto& weak : s.ads)
        if (auto a = weak.lock()) {
            kinds += std::string(kindName(a->kind())) + "\n";
            units += a->unitId() + "\n";
            states += std::string(stateName(a->state())) + "\n";
        }
    if (units == "AD UNIT\n") units += "No ad units yet.";
    struct Column {
        const char* name;
        const std::string* text;
        float x, width;
    } columns[] = {{"AdInspector kinds", &kinds, 60, 260},
                   {"AdInspector units", &units, 330, 560},
                   {"AdInspector states", &states, 900, 300}};
    for (const Column& c : columns) {
        // x is the left edge of the column, so half the width is added to reach the centre: 60 and
        // 260 give 190. Vertically the column runs from 110 below the top of the screen to 110
        // above the bottom.
        Text& t = Sdk::text(*w, c.name, &back, {0, 1}, {c.x + c.width / 2, -110 - (ch - 220) / 2},
                            {c.width, ch - 220}, *c.text, 22);
        t.alignment = TextAnchor::UpperLeft;
    }
    GameObject& close =
        Sdk::ui(*w, "AdClose", &back, {1, 1}, {-50, -50}, {70, 70}, Color{1, 1, 1, 0.2f}, "circle");
    close.add<Button>().onClick = [] { MobileAds::closeShowing(); };
    Sdk::text(*w, "AdClose label", &close, {0.5f, 0.5f}, {0, 0}, {70, 70}, "X", 34, true);
    s.overlay = Handle<GameObject>(&root);
    // Reports that the inspector opened, not that it was closed.
    if (callback) callback(std::nullopt);
}

bool MobileAds::inspectorOpen() {
    return Sdk::get().inspector;
}

// A reference to the live values: writes take effect at the next read and skip the range checks of
// applySetting(). reset() assigns defaults in place, so the reference stays valid.
AdSettings& MobileAds::settings() {
    return Sdk::get().settings;
}

void MobileAds::setTopInset(float canvasUnits) {
    Sdk& sdk = Sdk::get();
    if (sdk.settings.topInset == canvasUnits) return;
    sdk.settings.topInset = canvasUnits;
    sdk.placeBanners();
}

bool MobileAds::applySetting(std::string_view name, double v) {
    AdSettings& s = Sdk::get().settings;
    const float f = static_cast<float>(v);
    // Needed ahead of the range checks: NaN compares false with everything and would pass them.
    if (!std::isfinite(v)) return false;
    if ((name == "fill" || name == "fail") && (v < 0 || v > 1)) return false;
    // The remaining settings are times in seconds. An unknown name can pass this test too and is
    // turned down at the end of the chain.
    if (name != "fill" && name != "fail" && (v < 0 || v > 600)) return false;
    if (name == "fill")
        s.fill = f;
    else if (name == "fail")
        s.failure = f;
    else if (name == "latency")
        s.latencyMin = s.latencyMax = f;
    else if (name == "closedelay")
        s.closeDelay = std::min(f, 5.0f);
    else if (name == "rewarded")
        s.rewardedSeconds = f;
    else
        return false;
    return true;
}

// Applies the parts from left to right and stops at the first bad one, so those before it stay
// applied. Empty text succeeds, and so does a trailing comma, but an empty part before a comma is
// an error.
bool MobileAds::applySettings(std::string_view text, std::string& error) {
    while (!text.empty()) {
        const size_t comma = text.find(',');
        // Copied because strtod needs a terminated string, which a view does not promise.
        std::string part(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const size_t eq = part.find('=');
        char* end = nullptr;
        const double v = eq == std::string::npos ? 0 : std::strtod(part.c_str() + eq + 1, &end);
        // The number must fill the rest of the part: "fill=0.5" passes, while "fill=" leaves end
        // at its start and "fill=1x" leaves it on the x, and both are refused.
        if (eq == std::string::npos || !end || *end || end == part.c_str() + eq + 1 ||
            !applySetting(std::string_view(part).substr(0, eq), v)) {
            error = "--ads: bad setting '" + part +
                    "' (fill=0..1, fail=0..1, latency=S, closedelay=S, rewarded=S)";
            return false;
        }
    }
    return true;
}

void MobileAds::seed(uint64_t s) {
    Sdk::get().rng.seed(s ^ 0xad5ad5ad5ull);
}

// Call once a frame on the main thread. Rewards come before the overlay update, so the text
// changes in the frame the reward is earned. Answers come last, so what they change shows from the
// next tick on, apart from banners, which are posted and drawn in this one.
void MobileAds::tick(float realDt) {
    Sdk& s = Sdk::get();
    // A negative frame time counts as zero, so the clock never runs backwards.
    s.now += std::max(0.0f, realDt);
    // Full-screen ads take the back key: on a phone they are a screen of their own.
    if ((s.showing || s.inspector || s.consentFormShowing) && TouchInput::backKeyDown()) {
        // The consent form has to be answered and does not close on the back key. The key is
        // swallowed in every case, also when the ad cannot be closed yet, so the game does not act
        // on it.
        if (!s.consentFormShowing) closeShowing();
        InputFeed::swallow(Key::Escape);
    }
    if (s.showing && s.rewardedKind() && !s.rewardGranted && s.elapsed() >= s.settings.rewardedSeconds) {
        // Set before the callbacks, so the reward is given once per showing.
        s.rewardGranted = true;
        Reward r{"coins", 1};
        // Keeps the ad alive through both calls, whatever happens to showing between them.
        std::shared_ptr<FullScreenAd> ad = s.showing;
        if (s.rewardCallback) s.rewardCallback(r);
        if (ad->OnUserEarnedReward) ad->OnUserEarnedReward(r);
    }
    s.updateOverlay();
    s.recheckBanners();
    if (s.waiting && !s.adsWait() && !s.showing && !s.inspector) {
        std::shared_ptr<FullScreenAd> ad = std::move(s.waiting);
        s.waiting = nullptr;
        // Goes through the usual checks again: an ad destroyed while it waited gets
        // OnAdFailedToShow.
        ad->Show(std::move(s.waitingReward));
        // A moved-from std::function has no defined content, so it is emptied explicitly.
        s.waitingReward = nullptr;
    }

    std::vector<std::function<void()>> due;
    size_t n = 0;
    while (n < s.pending.size() && s.pending[n].due <= s.now) ++n;
    for (size_t i = 0; i < n; ++i) due.push_back(std::move(s.pending[i].job));
    // The due jobs leave the list before they run, so a handler may start another load and insert
    // into it. Such a new job waits for a later tick, even with a delay of zero.
    s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(n));
    s.worker.runAndWait(due);
    MainThreadDispatcher::run();
}

bool MobileAds::fullScreenShowing() {
    const Sdk& s = Sdk::get();
    return s.showing || s.inspector || s.consentFormShowing;
}

std::shared_ptr<FullScreenAd> MobileAds::showing() {
    return Sdk::get().showing;
}

// Closes the inspector first if it is open, then the ad. Returns false when neither is up or the
// ad may not be closed yet. The consent form is not closed from here.
bool MobileAds::closeShowing() {
    Sdk& s = Sdk::get();
    if (s.inspector) {
        s.inspector = false;
        s.closeOverlay();
        s.endFullScreen();
        return true;
    }
    if (!s.showing || !s.closable()) return false;
    // A local owner keeps the ad alive for its last event. The event fires after the overlay,
    // sound and hold are undone and the slot is free, so its handler can show another ad right
    // away.
    std::shared_ptr<FullScreenAd> ad = std::move(s.showing);
    s.showing = nullptr;
    const bool early =
        (ad->kind_ == AdKind::Rewarded || ad->kind_ == AdKind::RewardedInterstitial) && !s.rewardGranted;
    if (early) Log::debug("Rewarded ad closed before its end: no reward.");
    s.rewardCallback = nullptr;
    s.closeOverlay();
    s.endFullScreen();
    s.releaseForAd();
    ad->state_ = AdState::Shown;
    if (ad->OnAdClosed) ad->OnAdClosed();
    return true;
}

// The pointers returned own their ads and keep them alive as long as the caller holds the list.
std::vector<std::shared_ptr<Ad>> MobileAds::liveAds() {
    std::vector<std::shared_ptr<Ad>> out;
    for (auto& w : Sdk::get().ads)
        if (auto a = w.lock()) out.push_back(a);
    return out;
}

void MobileAds::reset() {
    Sdk& s = Sdk::get();
    if (s.fullScreens > 0) {
        // Forced to one, so that a single call brings the volume back however many screens were
        // up.
        s.fullScreens = 1;
        s.endFullScreen();
    }
    s.showing = nullptr;
    // Has to act on the old state: it undoes a hold that is still in force before the fields are
    // put back.
    s.releaseForAd();
    s.consentOverlay = {};
    s.inspector = false;
    s.consentFormShowing = false;
    s.consentPending = false;
    s.waiting = nullptr;
    s.waitingReward = nullptr;
    s.consentDismissed = nullptr;
    s.overlay = {};
    s.settings = AdSettings{};
    s.rng.seed(0);
    s.now = 0;
    s.initialized = false;
    s.pauseOnBackground = false;
    s.config = {};
    // Answers still under way are dropped, so their callbacks never run.
    s.pending.clear();
    s.ads.clear();
    s.appStateHandlers.clear();
    s.rewardCallback = nullptr;
    s.nextCreative = 0;
    s.bannerCheck = 0;
    s.consentAvailable = false;
    MainThreadDispatcher::run(); // drop nothing silently: run what was queued against the old state
}

// Joins the worker thread. It is not final: the next batch starts a new one.
void MobileAds::shutdown() {
    Sdk::get().worker.stop();
}

// ---- MainThreadDispatcher ----

namespace {
// Mutex and queue are created on first use, so posting works even while other static objects are
// being built.
std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
} // namespace

// May be called from any thread; the function runs later on the thread that calls run().
void MainThreadDispatcher::post(std::function<void()> fn) {
    std::lock_guard lock(queueMutex());
    queue().push_back(std::move(fn));
}

void MainThreadDispatcher::run() {
    // Most frames find nothing: that costs a lock and no allocation.
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(queueMutex());
        if (queue().empty()) return;
        // Taken out under the lock and run without it, so a job may post again without locking the
        // mutex twice. What it posts waits for the next run().
        jobs.swap(queue());
    }
    for (auto& j : jobs) j();
}

size_t MainThreadDispatcher::pending() {
    std::lock_guard lock(queueMutex());
    return queue().size();
}

// ---- app state ----

void AppStateEventNotifier::subscribe(Handler h) {
    // The same handler subscribed twice is called twice.
    Sdk::get().appStateHandlers.push_back(std::move(h));
}

void AppStateEventNotifier::notify(AppState state) {
    Sdk& s = Sdk::get();
    std::vector<std::function<void()>> jobs;
    // Each job carries its own copy of the handler, so one that subscribes another during the
    // batch does not disturb it. The new handler hears the next change. The caller waits until all
    // have run.
    for (auto& h : s.appStateHandlers) jobs.push_back([h, state] { h(state); });
    s.worker.runAndWait(jobs);
}

// ---- consent ----

void ConsentInformation::Update(const ConsentRequestParameters& p,
                                std::function<void(std::optional<FormError>)> callback) {
    Sdk& s = Sdk::get();
    const bool eea = p.consentDebugSettings.debugGeography == DebugGeography::EEA;
    // Of the network's answer just the network error matters here; no fill counts as a success.
    std::optional<AdError> net = s.answer();
    const bool failed = net && net->code == 2;
    // Set at once and not when the answer comes, so ads wait from the moment of the request.
    s.consentPending = true;
    s.later(s.latency(), [eea, failed, cb = std::move(callback)] {
        Sdk& sdk = Sdk::get();
        if (failed) {
            // No answer will be asked for in this run: the ads go on, in their rotation.
            sdk.consentPending = false;
            if (cb) cb(FormError{2, "Consent information could not be updated: network error."});
            return;
        }
        sdk.consentAvailable = eea;
        const ConsentStatus now = status();
        // An answer already given is kept, so that player is not asked again. Otherwise the region
        // decides whether one is required.
        if (now != ConsentStatus::Obtained)
            Prefs::setInt(kStatusKey,
                          static_cast<int32_t>(eea ? ConsentStatus::Required : ConsentStatus::NotRequired));
        // When consent is required the ads go on waiting, until the form is answered or loading it
        // finds that there is none.
        if (status() != ConsentStatus::Required) sdk.consentPending = false;
        if (cb) cb(std::nullopt);
    });
}

ConsentStatus ConsentInformation::status() {
    const int32_t v = Prefs::getInt(kStatusKey, 0);
    // A stored number outside 0 to 3 reads as Unknown, so a damaged preference never becomes an
    // invalid enum value.
    return v >= 0 && v <= 3 ? static_cast<ConsentStatus>(v) : ConsentStatus::Unknown;
}

bool ConsentInformation::IsConsentFormAvailable() {
    return Sdk::get().consentAvailable;
}

// Ignored unless the form is up, so a second tap changes nothing. An ad that waited for the answer
// is shown by a following tick().
void ConsentInformation::answer(bool consent) {
    Sdk& s = Sdk::get();
    if (!s.consentFormShowing) return;
    Prefs::setInt(kStatusKey, static_cast<int32_t>(ConsentStatus::Obtained));
    Prefs::setInt(kConsentKey, consent ? 1 : 0);
    // Without consent nothing about the player is kept, not even on the device.
    if (!consent) Prefs::setString(kSeenKey, "");
    Prefs::flush();
    s.consentFormShowing = false;
    s.consentPending = false;
    if (GameObject* root = s.consentOverlay.get()) World::current()->destroy(*root);
    s.consentOverlay = {};
    s.endFullScreen();
    // Moved out first, and called after all flags are cleared, so the callback may open the form
    // again and store a new one without this call wiping it.
    auto cb = std::move(s.consentDismissed);
    s.consentDismissed = nullptr;
    if (cb) cb(std::nullopt);
}

bool ConsentInformation::pending() {
    return Sdk::get().adsWait();
}

bool ConsentInformation::consentGiven() {
    return Prefs::getInt(kConsentKey, 0) == 1;
}

void ConsentInformation::Reset() {
    Prefs::setInt(kStatusKey, 0);
    Prefs::setInt(kConsentKey, 0);
}

void ConsentForm::Load(LoadCallback callback) {
    Sdk& s = Sdk::get();
    // Decided at the time of the call: an update that finishes during the delay does not change
    // this answer.
    const bool available = s.consentAvailable;
    s.later(s.latency(), [available, cb = std::move(callback)] {
        if (!available) {
            // No form to ask with: nothing waits for an answer.
            if (!Sdk::get().consentFormShowing) Sdk::get().consentPending = false;
            if (cb) cb(nullptr, FormError{1, "No consent form is available."});
            return;
        }
        if (cb) cb(std::make_shared<ConsentForm>(), std::nullopt);
    });
}

void ConsentForm::Show(std::function<void(std::optional<FormError>)> onDismissed) {
    ShowPrivacyOptionsForm(std::move(onDismissed));
}

void ConsentForm::ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDismissed) {
    Sdk& s = Sdk::get();
    World* w = World::current();
    // Neither a finished update nor an available form is required, so a settings screen can open
    // this at any time when a World exists and no form is up.
    if (!w || s.consentFormShowing) {
        if (onDismissed) onDismissed(FormError{3, "The consent form cannot be shown now."});
        return;
    }
    // From here on ads wait: banners disappear at their next check and full-screen shows are put
    // off until the answer.
    s.consentFormShowing = true;
    s.consentDismissed = std::move(onDismissed);
    s.beginFullScreen();
    GameObject& root = Sdk::canvas(*w, "AdConsentForm", 1002);
    const float cw = Screen::canvasWidth(), ch = Screen::kCanvasHeight;
    GameObject& back =
        Sdk::ui(*w, "AdConsentForm back", &root, {0.5f, 0.5f}, {0, 0}, {cw, ch}, Color{0, 0, 0, 0.6f});
    back.get<Image>()->raycastTarget = true;
    GameObject& panel = Sdk::ui(*w, "AdConsentForm panel", &back, {0.5f, 0.5f}, {0, 0}, {760, 440},
                                Color{0.95f, 0.95f, 0.97f, 1}, "rounded");
    Text& title = Sdk::text(*w, "AdConsentForm title", &panel, {0.5f, 1}, {0, -50}, {700, 50},
                            "Vantorel asks for your consent", 32, true);
    title.color = Color{0.1f, 0.1f, 0.15f, 1};
    Text& body = Sdk::text(*w, "AdConsentForm text", &panel, {0.5f, 0.5f}, {0, 40}, {700, 180},
                           "The ads in this game are its own, and nothing about you leaves\n"
                           "this device. With your consent the game remembers here which of\n"
                           "its ads you have seen, and shows you the others first. Without\n"
                           "it they come in a fixed order and nothing is remembered.\n"
                           "Change your answer any time in SETTINGS, PRIVACY.",
                           20);
    body.color = Color{0.2f, 0.2f, 0.25f, 1};
    // The two answers look alike: the same size, the same colour, side by side.
    const Vec2 buttonSize{300, 88}; // a thumb's height on a small phone
    const Color buttonColor{0.15f, 0.42f, 0.78f, 1};
    struct Answer {
        const char* name;
        const char* label;
        float x;
        bool consent;
    } answers[] = {{"AdConsentYes", "CONSENT", -170, true}, {"AdConsentNo", "DO NOT CONSENT", 170, false}};
    // Centred 170 to either side with a width of 300, the buttons span -320 to -20 and 20 to 320,
    // which leaves a gap of 40. Their lower edge is 26 above the bottom of the panel.
    for (const Answer& a : answers) {
        GameObject& b = Sdk::ui(*w, a.name, &panel, {0.5f, 0}, {a.x, 70}, buttonSize, buttonColor, "rounded");
        // Copied for the handler, which outlives this table of answers.
        const bool consent = a.consent;
        b.add<Button>().onClick = [consent] { ConsentInformation::answer(consent); };
        Sdk::text(*w, (std::string(a.name) + " label").c_str(), &b, {0.5f, 0.5f}, {0, 0}, buttonSize, a.label,
                  24, true);
    }
    s.consentOverlay = Handle<GameObject>(&root);
}

} // namespace engine::ads
