// The game in a browser page: the same Game and scenario runner as the desktop, driven
// by the browser's animation frames instead of a loop of our own. The save file lives in
// the page's IndexedDB-backed folder, written back after every frame that changed it.
//
// The page's test hook (see engine/web/page/index.html) reaches the game through the
// exported functions at the bottom: scenario lines run against the live game, the screen
// rectangle of a UI object, and frame figures.
#include "app/WindowLoop.h"

#include "app/FlightStore.h"
#include "app/LastFlight.h"
#include "app/LinkHooks.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "app/SharedFlight.h"
#include "app/SteppedReplay.h"
#include "app/WebLoop.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/input/Tilt.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/gl/Window.h"
#include "engine/ui/DeviceInput.h"
#include "engine/ui/Ui.h"
#include "engine/web/WebPage.h"
#include "frontend/FlightKeys.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr double kStep = ScenarioRunner::kFrameTime;

/// A kept or shared flight watched in the viewer, a drawn frame per animation frame.
struct Watching {
    std::string name; ///< the kept flight's name, or "shared flight"
    int backTo = 0;   ///< the mission whose level selection the viewer goes back to (0: the menu)
    bool live = true; ///< the player's game was left for it and comes back after
    SteppedReplay replay;
    std::vector<engine::gl::OverlayButton> overlay;
    std::string text; ///< the flight's replay, for SHARE
};

/// How the last watched flight ended, for the page's test hook.
struct Watched {
    std::string name, digest, expected;
    int result = -1; ///< 0 replayed to its digest, 1 it did not, -1 left part way
};

/// Everything the page keeps between animation frames (the loop returns to the browser).
struct WebSession {
    Options options;
    std::unique_ptr<engine::gl::Window> window;
    std::unique_ptr<LiveSession> live;  ///< live play, as the window's: kept flights, replays
    std::unique_ptr<Game> scripted;     ///< ?script=: the script's game, played on after it
    std::unique_ptr<Watching> watching; ///< a flight in the viewer
    Watched watched;
    double owed = 0;          ///< seconds of 1/60 s steps due
    double startedMs = 0;     ///< when main() ran
    double firstFrameMs = -1; ///< main() to the end of the first drawn frame
    double last = 0;
    int frames = 0;
    // Over the last kWindow frames: the work of a frame (ours) and the time between frames.
    static constexpr int kWindow = 120;
    double workMs[kWindow] = {};
    double gapMs[kWindow] = {};
    std::string scriptOutput;
    int scriptExit = -1;
    bool releaseBack = false; ///< the page's back gesture lets go of the key a frame later
};

WebSession* session = nullptr;

/// The game on the screen: the flight being watched, else the player's.
Game* shownGame() {
    if (!session) return nullptr;
    if (session->watching) return &session->watching->replay.game();
    if (session->live) return &session->live->game();
    return session->scripted.get();
}

// What the page found out about tilting before the game loaded (index.html's tilt
// section): 0 no sensor, 1 readable, 2 the browser asks first.
// clang-format off
EM_JS(int, vantorelPageTiltAccess, (), {
    return Module.tiltAccess | 0;
});
// clang-format on

// SHARE: the page's panel offers the file (`data`, the packed flight in base64url) as a
// download named `name`, and copies the link (`link`, "" when the flight is too long for one).
// clang-format off
EM_JS(void, vantorelPageShareFlight, (const char* name, const char* data, const char* link), {
    if (Module.vantorelShareFlight) Module.vantorelShareFlight(UTF8ToString(name), UTF8ToString(data), UTF8ToString(link));
});
// clang-format on

/// Hands a flight to the page's SHARE panel, as a file and (when it fits) a link.
void shareInPage(const std::string& flight) {
    const std::string packed = flight.empty() ? std::string() : packFlight(flight);
    if (packed.empty()) {
        engine::Platform::showNotice("This flight was too long to keep, so it cannot be shared");
        return;
    }
    const std::string link = flightLink(packed);
    const std::string data = link.empty() ? toBase64Url(packed) : link;
    engine::Log::info("Shared the flight: " + std::to_string(packed.size()) + " bytes, " +
                      (link.empty() ? std::string("too long for a link")
                                    : std::to_string(link.size()) + " characters of link"));
    vantorelPageShareFlight(flightFileName(std::time(nullptr)).c_str(), data.c_str(), link.c_str());
}

std::unique_ptr<engine::AudioDevice> makeAudio() {
    return engine::gl::makeOpenAlDevice(engine::assetDir() + "/audio");
}

/// The device's events for the next step; what the page and the window tell between
/// animation frames reaches the game here, as the window's events do on the desktop.
bool stepEvents(WebSession& s, Game& game) {
    s.window->processEvents();
    if (s.releaseBack) {
        s.releaseBack = false;
        s.window->postKey(engine::Key::Escape, false);
    }
    // The page hidden (another tab, the phone locked, the app switcher) is the phone's
    // background: a mission pauses, as it does when a desktop window loses focus.
    if (s.window->focusLost()) {
        if (s.live) s.live->input("input focus lost");
        pauseOnFocusLoss(game.world());
        engine::ads::AppStateEventNotifier::notify(engine::ads::AppState::Background);
        engine::Prefs::flush();
    }
    if (s.window->focusGained()) {
        if (s.live) s.live->input("input focus gained");
        engine::ads::AppStateEventNotifier::notify(engine::ads::AppState::Foreground);
    }
    return true;
}

/// Steps due after `dt` seconds: the game steps at 60 a second whatever the display's
/// rate, at most four in a frame (a page that falls far behind drops the time it lost).
int stepsDue(WebSession& s, double dt) {
    s.owed += dt;
    // A frame a little early still takes its step: a 60 Hz display's frames come at
    // 1/60 s give or take, and must not alternate between none and two.
    const int due = std::min(4, static_cast<int>((s.owed + 0.3 * kStep) / kStep));
    s.owed -= due * kStep;
    if (s.owed > 0.25 || s.owed < -kStep) s.owed = 0;
    return due;
}

void endWatching(WebSession& s);

/// Leaves the player's game (when `live`) and plays `text` in the viewer.
bool startWatching(WebSession& s, const std::string& text, const std::string& name, int backTo) {
    if (const std::string why = FlightStore::unusable(text); !why.empty()) {
        engine::Log::warning("The " + name + " cannot be played: " + why);
        engine::Platform::showNotice("This flight cannot be played: " + why);
        return false;
    }
    s.window->setIgnoreInput(true);
    if (s.live) s.live->leave();
    s.watching = std::make_unique<Watching>();
    Watching& w = *s.watching;
    w.name = name;
    w.text = text;
    w.backTo = backTo;
    w.live = s.live != nullptr;
    std::string why;
    if (!w.replay.start(s.options, text, name, makeAudio(), &why)) {
        engine::Log::warning("The " + name + " cannot be replayed: " + why);
        engine::Platform::showNotice("This flight cannot be replayed");
        endWatching(s);
        return false;
    }
    s.watched = Watched{name, {}, w.replay.expectedDigest(), -1};
    engine::Log::info("Watching the " + name);
    return true;
}

/// Back from the viewer: the player's game at the menu (or the level selection).
void endWatching(WebSession& s) {
    if (!s.watching) return;
    Watching& w = *s.watching;
    s.window->setOverlay({});
    const int result = w.replay.result();
    if (result >= 0) {
        s.watched.digest = stateDigest(w.replay.game());
        engine::Log::info(result == 0 ? "The " + w.name + " replayed to the state it ended in"
                                      : "The " + w.name + " did not replay alike: " + w.replay.output());
    }
    s.watched.result = result;
    const int backTo = w.backTo;
    const bool live = w.live;
    s.watching.reset();
    s.window->setIgnoreInput(false);
    if (live && s.live) s.live->comeBack(backTo);
    // The replay set the screen it was recorded on; the page's own size holds again.
    engine::Screen::width = s.window->width();
    engine::Screen::height = s.window->height();
    s.owed = 0;
}

/// One animation frame of the viewer: its keys and buttons, then one drawn frame of the
/// flight (two or four game frames at 2x and 4x, none while paused).
void watchFrame(WebSession& s) {
    Watching& w = *s.watching;
    s.window->processEvents();
    if (s.releaseBack) {
        s.releaseBack = false;
        s.window->postKey(engine::Key::Escape, false);
    }
    s.window->focusLost();
    s.window->focusGained();
    ReplayViewer& viewer = w.replay.viewer();
    // The buttons, left to right, and the key each one stands for.
    static constexpr char kButtonKeys[] = {'1', '2', '4', 'p', '.', 's', '\x1b'};
    bool share = false;
    const auto command = [&](char k) {
        if (k == 's')
            share = true;
        else
            viewer.command(k);
    };
    for (char k : s.window->takeViewerKeys()) command(k);
    engine::Vec2 p;
    while (s.window->takeViewerClick(p))
        for (size_t i = 0; i < w.overlay.size(); ++i) {
            const auto& b = w.overlay[i];
            if (p.x >= b.x && p.x <= b.x + b.w && p.y >= b.y && p.y <= b.y + b.h) command(kButtonKeys[i]);
        }
    // SHARE pauses the flight under the page's panel.
    if (share) {
        if (!viewer.paused()) viewer.command('p');
        shareInPage(w.text);
    }
    if (!w.replay.advance()) {
        endWatching(s);
        return;
    }
    const char* labels[] = {"1x", "2x", "4x", viewer.paused() ? "play" : "pause", "step", "share", "back"};
    const bool lit[] = {
        viewer.speed() == 1, viewer.speed() == 2, viewer.speed() == 4, viewer.paused(), false, false, false};
    const auto row = ReplayViewer::touchButtonRow(s.window->width(), s.window->height(), 7);
    w.overlay.resize(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        w.overlay[i].x = row[i].x;
        w.overlay[i].y = row[i].y;
        w.overlay[i].w = row[i].w;
        w.overlay[i].h = row[i].h;
        w.overlay[i].label = labels[i];
        w.overlay[i].lit = lit[i];
    }
    s.window->setOverlay(w.overlay);
    s.window->draw(w.replay.game().world());
}

/// One animation frame of live play: the steps due, each with its events, as the window's
/// loop runs them; a replay asked for from the menu starts after its step.
void liveFrame(WebSession& s, double dt) {
    LiveSession& live = *s.live;
    for (int i = stepsDue(s, dt); i > 0; --i) {
        if (!live.step([&] { return stepEvents(s, live.game()); })) {
            // A browser tab cannot close itself: quitting goes back to the first scene.
            live.restart();
            break;
        }
        // SHARE on the complete dialogue: this flight as it stands.
        if (engine::Platform::takeShareRequest()) shareInPage(live.shareableFlight());
        if (live.takeReplayRequest()) {
            const std::string name = live.requestedFlight();
            startWatching(s, live.flightText(name),
                          name == kLastFlight ? std::string("last flight") : "flight " + name,
                          live.requestedMission());
            return;
        }
    }
    s.window->draw(live.game().world());
}

/// One animation frame after a --script run: the game goes on live from where it was left.
void scriptedFrame(WebSession& s, double dt) {
    Game& game = *s.scripted;
    for (int i = stepsDue(s, dt); i > 0; --i) {
        engine::InputFeed::beginFrame();
        stepEvents(s, game);
        game.frame(static_cast<float>(kStep));
        // A browser tab cannot close itself: quitting goes back to the first scene.
        if (engine::Platform::quitRequested()) {
            engine::Platform::clearQuit();
            game.loadFirstScene(0);
        }
    }
    s.window->draw(game.world());
}

void frame(void*) {
    WebSession& s = *session;
    const double begin = emscripten_get_now();
    const double dt = s.last > 0 ? (begin - s.last) / 1000.0 : kStep;
    s.last = begin;
    if (s.watching)
        watchFrame(s);
    else if (s.live)
        liveFrame(s, dt);
    else
        scriptedFrame(s, dt);
    engine::web::persistSave();
    // IndexedDB refusing the folder (its quota used up) is a full disk to the player; one
    // holding records that could not be read, a save file that can't be opened.
    engine::Prefs::setKeeperProblem(engine::web::saveHeld()      ? engine::PrefsProblem::Unavailable
                                    : engine::web::saveRefused() ? engine::PrefsProblem::DiskFull
                                                                 : engine::PrefsProblem::None);
    const double end = emscripten_get_now();
    const int i = s.frames % WebSession::kWindow;
    s.workMs[i] = end - begin;
    s.gapMs[i] = s.frames > 0 ? dt * 1000.0 : 0;
    if (s.frames++ == 0) {
        s.firstFrameMs = end - s.startedMs;
        engine::web::firstFrameDrawn();
    }
}

/// `--script FILE` in the page: the runner plays it at once (the page waits), then the
/// game goes on live from where the script left it, drawn.
int runPageScript(WebSession& s) {
    engine::Clock::freezeAtMachineTime();
    std::ostringstream out;
    ScenarioRunner runner(*s.scripted, out);
    int rc = 2;
    if (runner.loadScript(s.options)) rc = runner.run();
    if (s.options.digest) out << "digest " << stateDigest(*s.scripted) << "\n";
    s.scriptOutput = out.str();
    s.scriptExit = rc;
    std::cout << s.scriptOutput << "script exit " << rc << std::endl;
    return rc;
}

} // namespace

bool watchFlight(const std::string& text, const std::string& name) {
    // A page playing a --script has no player's game to leave for it.
    if (!session || !session->window || !session->live || session->watching) return false;
    return startWatching(*session, text, name, 0);
}

// The browser's loop drives no test hooks of the desktop window: the page has its own.
int runWindowLoop(const Options& in, const WindowDriver*) {
    static WebSession s;
    session = &s;
    s.startedMs = emscripten_get_now();
    s.options = in;
    if (s.options.prefs.empty()) s.options.prefs = std::string(engine::web::kSaveDir) + "/progress.db";
    engine::gl::WindowOptions wo;
    wo.assetDir = engine::assetDir();
    // Live play runs at a fixed step of 1/60 s, as its recordings replay.
    wo.inputStep = ScenarioRunner::kFrameTime;
    s.window = engine::gl::Window::create(wo);
    if (!s.window) {
        std::cerr << "vantorel: this browser cannot draw the game (no WebGL 2)\n";
        return 1;
    }
    const int tilt = vantorelPageTiltAccess();
    engine::TiltInput::setAccess(tilt == 1   ? engine::TiltAccess::Open
                                 : tilt == 2 ? engine::TiltAccess::Ask
                                             : engine::TiltAccess::None);
    if (engine::web::canVibrate()) engine::Haptics::hook = [](int ms) { engine::web::vibrate(ms); };
    installLinkHooks(*s.window);
    if (!s.options.script.empty()) {
        s.scripted = std::make_unique<Game>(s.options, makeAudio());
        runPageScript(s);
    } else {
        // The flights are kept in the page's flights folder, or in memory with a store
        // kept in memory.
        const std::string keep = s.options.prefs == ":memory:"
                                     ? std::string()
                                     : FlightStore::fileIn(engine::web::kFlightDir, kLastFlight);
        s.live = std::make_unique<LiveSession>(s.options, makeAudio, keep, true);
        if (!keep.empty())
            s.live->store().onChange = [](const std::string& name) {
                engine::web::flightChanged(FlightStore::fileIn("", name));
            };
        if (!s.live->start()) return 2;
    }
    // The browser calls frame() before each repaint; main() returns to it here for good.
    emscripten_set_main_loop_arg(frame, nullptr, 0, 1);
    return 0;
}

} // namespace app

// ---- what the page calls ---------------------------------------------------------------

namespace {

std::string& reply() {
    static std::string r;
    return r;
}

void jsonText(std::string& out, const std::string& s) {
    out += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

extern "C" {

/// Run scenario lines (print, expect, tap, ...) against the live game at once; returns
/// what the runner wrote. For the page's test hook and its console.
EMSCRIPTEN_KEEPALIVE const char* vantorel_run(const char* lines) {
    reply().clear();
    app::Game* game = app::shownGame();
    if (!game || !lines) return reply().c_str();
    std::ostringstream out;
    std::istringstream in{std::string(lines)};
    app::ScenarioRunner runner(*game, out);
    if (runner.load(in, "page")) runner.run();
    reply() = out.str();
    return reply().c_str();
}

/// The rectangle of the UI object `name` in CSS pixels from the canvas's top left, as
/// JSON {"x","y","w","h","shown"}; "null" when there is no such object with a rectangle.
EMSCRIPTEN_KEEPALIVE const char* vantorel_rect(const char* name) {
    reply() = "null";
    app::Game* game = app::shownGame();
    if (!game || !name) return reply().c_str();
    engine::GameObject* o = game->world().find(name);
    const engine::RectTransform* r = o ? o->get<engine::RectTransform>() : nullptr;
    if (!r) return reply().c_str();
    const engine::Rect c = r->canvasRect();
    const engine::Vec2 lo = engine::Screen::toPixels({c.x, c.y});
    const engine::Vec2 hi = engine::Screen::toPixels({c.x + c.w, c.y + c.h});
    const float toCss =
        engine::Screen::height > 0 ? static_cast<float>(emscripten_get_device_pixel_ratio()) : 1;
    char buf[160];
    std::snprintf(buf, sizeof buf, "{\"x\":%.2f,\"y\":%.2f,\"w\":%.2f,\"h\":%.2f,\"shown\":%s}", lo.x / toCss,
                  (static_cast<float>(engine::Screen::height) - hi.y) / toCss, (hi.x - lo.x) / toCss,
                  (hi.y - lo.y) / toCss, o->activeInHierarchy() ? "true" : "false");
    reply() = buf;
    return reply().c_str();
}

/// Every control a finger can work now (a shown, interactable button, slider, press
/// area or stick), with the box it takes touches in (UiInput::touchBox) in CSS pixels
/// from the canvas's top left, the canvas it is on, and whether a touch at its middle
/// reaches it (no screen over it), as JSON [{"name","x","y","w","h","canvas","top"}].
EMSCRIPTEN_KEEPALIVE const char* vantorel_controls() {
    std::string& r = reply();
    r = "[";
    app::Game* game = app::shownGame();
    if (!game) return (r += "]").c_str();
    const float toCss = static_cast<float>(emscripten_get_device_pixel_ratio());
    for (const auto& o : game->world().objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        const engine::RectTransform* rt = o->get<engine::RectTransform>();
        if (!rt) continue;
        const auto* b = o->get<engine::Button>();
        const auto* sl = o->get<engine::Slider>();
        const auto* t = o->get<engine::EventTrigger>();
        const auto* j = o->get<engine::Joystick>();
        const bool control = (b && b->isActiveAndEnabled() && b->interactable) ||
                             (sl && sl->isActiveAndEnabled() && sl->interactable) ||
                             (t && t->isActiveAndEnabled()) || (j && j->isActiveAndEnabled());
        if (!control) continue;
        bool canvasOn = true;
        const engine::GameObject* root = o.get();
        for (const engine::Transform* p = &o->transform(); p && canvasOn; p = p->parent())
            if (const auto* c = p->gameObject().get<engine::Canvas>()) {
                canvasOn = c->enabled();
                root = &p->gameObject();
            }
        if (!canvasOn) continue;
        const engine::Rect c = engine::UiInput::touchBox(*o);
        // On top where it is: a touch at its middle reaches it, not a screen over it.
        const engine::GameObject* top = engine::UiInput::hit(rt->canvasRect().center());
        while (top && top != o.get())
            top = top->transform().parent() ? &top->transform().parent()->gameObject() : nullptr;
        const engine::Vec2 lo = engine::Screen::toPixels({c.x, c.y});
        const engine::Vec2 hi = engine::Screen::toPixels({c.x + c.w, c.y + c.h});
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "%s{\"x\":%.2f,\"y\":%.2f,\"w\":%.2f,\"h\":%.2f,\"name\":", r.size() > 1 ? "," : "",
                      lo.x / toCss, (static_cast<float>(engine::Screen::height) - hi.y) / toCss,
                      (hi.x - lo.x) / toCss, (hi.y - lo.y) / toCss);
        r += buf;
        jsonText(r, o->name);
        r += ",\"canvas\":";
        jsonText(r, root->name);
        r += top ? ",\"top\":true}" : ",\"top\":false}";
    }
    r += "]";
    return r.c_str();
}

/// 1 while a finger (or the mouse) that went down on the UI object `name` is still down
/// on it, else 0.
EMSCRIPTEN_KEEPALIVE int vantorel_holds(const char* name) {
    app::Game* game = app::shownGame();
    if (!game || !name) return 0;
    engine::GameObject* o = game->world().find(name);
    return o && engine::UiInput::holds(*o) ? 1 : 0;
}

// ---- tilt steering -----------------------------------------------------------------------

/// A deviceorientation reading (degrees; the screen's angle 0, 90, 180 or 270).
EMSCRIPTEN_KEEPALIVE void vantorel_tilt(double beta, double gamma, double screenAngle) {
    engine::DeviceInput::tilt(static_cast<float>(beta), static_cast<float>(gamma),
                              static_cast<float>(screenAngle));
}

/// The page's news about motion access: 0 no sensor, 1 readable (allowed), 2 must be
/// asked, 3 being asked, 4 refused.
EMSCRIPTEN_KEEPALIVE void vantorel_tilt_access(int access) {
    using engine::TiltAccess;
    constexpr TiltAccess kAccess[] = {TiltAccess::None, TiltAccess::Open, TiltAccess::Ask, TiltAccess::Asking,
                                      TiltAccess::Refused};
    if (access >= 0 && access < 5) engine::TiltInput::setAccess(kAccess[access]);
}

/// Whether a tap ending at (x, y), CSS pixels from the canvas's top left, should ask the
/// player for motion access (the browser allows the question only inside a tap): the
/// player steers by tilt, or the tap is on the steering button that is about to pick it.
EMSCRIPTEN_KEEPALIVE int vantorel_tilt_wanted(double x, double y) {
    app::Game* game = app::shownGame();
    if (!game || engine::TiltInput::access() != engine::TiltAccess::Ask) return 0;
    if (engine::Prefs::getInt(keys::steering) == 1) return 1;
    engine::GameObject* o = game->world().find("toggleSteering");
    const engine::RectTransform* r = o ? o->get<engine::RectTransform>() : nullptr;
    if (!r || !o->activeInHierarchy()) return 0;
    const float dpr = static_cast<float>(emscripten_get_device_pixel_ratio());
    const engine::Vec2 canvas =
        engine::Screen::toCanvas({static_cast<float>(x) * dpr,
                                  static_cast<float>(engine::Screen::height) - static_cast<float>(y) * dpr});
    const engine::Rect c = r->canvasRect();
    return canvas.x >= c.x && canvas.x <= c.x + c.w && canvas.y >= c.y && canvas.y <= c.y + c.h ? 1 : 0;
}

/// Frame figures as JSON: frames drawn, main() to the first drawn frame, and over the
/// last 120 frames the mean and worst work of a frame and the mean time between frames,
/// all in milliseconds; with the result of a --script run in the page, and the triangles and
/// draw calls of the last drawn 3D scene.
EMSCRIPTEN_KEEPALIVE const char* vantorel_stats() {
    std::string& r = reply();
    r = "{}";
    if (!app::session) return r.c_str();
    const app::WebSession& s = *app::session;
    const int n = std::min(s.frames, app::WebSession::kWindow);
    double work = 0, worst = 0, gap = 0;
    int gaps = 0;
    for (int i = 0; i < n; ++i) {
        work += s.workMs[i];
        worst = std::max(worst, s.workMs[i]);
        if (s.gapMs[i] > 0) {
            gap += s.gapMs[i];
            ++gaps;
        }
    }
    char buf[320];
    std::snprintf(
        buf, sizeof buf,
        "{\"frames\":%d,\"firstFrameMs\":%.1f,\"workMs\":%.3f,\"worstWorkMs\":%.3f,\"frameGapMs\":%.3f,"
        "\"width\":%d,\"height\":%d,\"saved\":%s,\"scriptExit\":%d,\"scriptOutput\":",
        s.frames, s.firstFrameMs, n ? work / n : 0.0, worst, gaps ? gap / gaps : 0.0, engine::Screen::width,
        engine::Screen::height, engine::web::saveSettled() ? "true" : "false", s.scriptExit);
    r = buf;
    jsonText(r, s.scriptOutput);
    r += ",\"triangles\":" + std::to_string(s.window ? s.window->lastTriangles() : 0);
    r += ",\"drawCalls\":" + std::to_string(s.window ? s.window->lastDrawCalls() : 0);
    r += ",\"gl\":";
    jsonText(r, s.window ? s.window->glDescription() : std::string());
    r += "}";
    return r.c_str();
}

/// A measurement switch: draw the frame without the scene's meshes or without the UI, to
/// see what each costs in the page (a game never turns them off).
EMSCRIPTEN_KEEPALIVE void vantorel_draw_parts(int meshes, int ui) {
    if (app::session && app::session->window) app::session->window->setDrawnParts(meshes != 0, ui != 0);
}

/// The browser's back gesture or button: the game's back key, pressed and let go.
EMSCRIPTEN_KEEPALIVE void vantorel_back() {
    if (!app::session || !app::session->window) return;
    app::session->window->postKey(engine::Key::Escape, true);
    app::session->releaseBack = true;
}

/// Plays a flight's text in the replay viewer without touching the player's store or kept
/// flights (see app/WebLoop.h, watchFlight): the page's entry for a shared flight. 1 when
/// the viewer started, 0 when the text was refused (the reason logged and shown).
EMSCRIPTEN_KEEPALIVE int vantorel_watch_flight(const char* text) {
    return text && app::watchFlight(text, "shared flight") ? 1 : 0;
}

/// A shared flight's link (what follows "#flight=", or the whole fragment): checked as the
/// desktop checks a file, and when sound played in the viewer without touching the player's
/// store. "" when it plays; else why it was refused, in the player's words.
EMSCRIPTEN_KEEPALIVE const char* vantorel_open_flight_link(const char* link) {
    reply().clear();
    const app::OpenedFlight f = app::openFlightLink(link ? link : "");
    if (!f.ok()) {
        engine::Log::warning("A shared flight was refused: " + f.message);
        reply() = f.message;
    } else if (!app::watchFlight(f.text, "shared flight")) {
        reply() = "This flight cannot be played here";
    }
    return reply().c_str();
}

/// The replay viewer as JSON: whether a flight is being watched ("watching", its "name",
/// the "frames" played, "speed", "paused", and its "buttons" with their labels, in CSS
/// pixels from the canvas's top left), the digest of the kept last flight ("kept"), and how
/// the last flight watched ended ("watched": its "name", "result" 0 replayed to its digest,
/// 1 not, -1 left part way; the "digest" it ended on and the one "expected").
EMSCRIPTEN_KEEPALIVE const char* vantorel_viewer() {
    std::string& r = reply();
    r = "{}";
    if (!app::session) return r.c_str();
    const app::WebSession& s = *app::session;
    r = "{\"watching\":";
    r += s.watching ? "true" : "false";
    if (s.watching) {
        const app::ReplayViewer& v = s.watching->replay.viewer();
        r += ",\"name\":";
        jsonText(r, s.watching->name);
        r += ",\"frames\":" + std::to_string(v.frames()) + ",\"speed\":" + std::to_string(v.speed()) +
             ",\"paused\":" + (v.paused() ? "true" : "false") + ",\"buttons\":[";
        const float toCss = static_cast<float>(emscripten_get_device_pixel_ratio());
        for (size_t i = 0; i < s.watching->overlay.size(); ++i) {
            const auto& b = s.watching->overlay[i];
            char buf[120];
            std::snprintf(buf, sizeof buf,
                          "%s{\"x\":%.2f,\"y\":%.2f,\"w\":%.2f,\"h\":%.2f,\"label\":", i ? "," : "",
                          b.x / toCss, b.y / toCss, b.w / toCss, b.h / toCss);
            r += buf;
            jsonText(r, b.label);
            r += "}";
        }
        r += "]";
    }
    r += ",\"kept\":";
    jsonText(r, s.live ? s.live->keptDigest() : std::string());
    r += ",\"watched\":{\"name\":";
    jsonText(r, s.watched.name);
    r += ",\"result\":" + std::to_string(s.watched.result) + ",\"digest\":";
    jsonText(r, s.watched.digest);
    r += ",\"expected\":";
    jsonText(r, s.watched.expected);
    r += "}}";
    return r.c_str();
}

/// The page is going away or out of sight (pagehide, or turned to portrait): pause and
/// write the save folder back now. `hidden` false: it is back.
EMSCRIPTEN_KEEPALIVE void vantorel_page_hidden(int hidden) {
    if (!app::session || !app::session->window) return;
    app::session->window->postWindowEvent(hidden != 0);
    // A flight being watched is not the player's game: it plays on as recorded.
    if (hidden && !app::session->watching && app::shownGame()) {
        app::pauseOnFocusLoss(app::shownGame()->world());
        engine::Prefs::flush();
        engine::web::persistSave();
    }
}

} // extern "C"
