/*
 * Turns the command line into one game session. run parses the options, lets prepareSession settle
 * the script, store and seed, then hands over to the window function, the script player or the
 * plain headless loop. The two headless paths build a Game, which sets up the world, its systems,
 * the saves and the random seed, and end in finishSession, which prints the digest and completes
 * the recording. prepareSession has to come before the Game, because it may still change the store
 * path and the seed that the constructor reads.
 */
#include "app/App.h"
#include "engine/platform/Ads.h"

#include "app/GameClasses.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "app/SceneList.h"
#include "app/SharedFlight.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Tilt.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformNotice.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SaveNotice.h"
#include "engine/render/Render.h"
#include "engine/scenes/Scenes.h"
#include "engine/ui/DeviceInput.h"
#include "engine/ui/Ui.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace app {

const char* usage() {
    return "usage: vantorel [options]\n"
           "  --headless            run without a window (no graphics, silent sound)\n"
           "  --script FILE|-       play a scenario script (headless at 60 frames a second); exit 0 when "
           "every\n"
           "                        expect held, 1 when one failed, 2 on a malformed line\n"
           "  --prefs PATH          the saved-progress file (default $XDG_DATA_HOME/vantorel/progress.db);\n"
           "                        ':memory:' keeps nothing; the window build keeps the last mission\n"
           "                        flight beside it (last-flight.vrec), to replay from the menu\n"
           "  --seed N              seed for the random numbers (default: from the clock; 0 in scripts)\n"
           "  --windowed            open in a window (the default)\n"
           "  --fullscreen          open full screen (F11 toggles)\n"
           "  --size WxH            window size in pixels (default 1280x720)\n"
           "  --msaa N              smooth edges with N samples a pixel (0 off, 2, 4 or 8; default 4 on\n"
           "                        a graphics card, off on a software renderer)\n"
           "  --screenshot FILE     write a PNG of the window at --at SECONDS, or after the script's last "
           "line\n"
           "  --at SECONDS          when to take the screenshot\n"
           "  --frames N            headless without a script: stop after N frames\n"
           "  --ads SETTINGS        offline ad network: "
           "fill=0..1,fail=0..1,latency=S,closedelay=S,rewarded=S\n"
           "  --debug-log           also print the development lines written every frame\n"
           "  --record FILE         write the session (every input, frame by frame) as a script that\n"
           "                        --script plays back to the same end state\n"
           "  --digest              print the state digest when the script ends\n"
           "  --version             print the version\n"
           "  --help                this text\n";
}

// Fills o from the arguments and stops at the first bad one with the reason in error; options read
// before it stay set in o. When an option is repeated, or --windowed and --fullscreen are both
// given, the last one wins.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    auto value = [&](size_t& i, const std::string& name) -> const std::string* {
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return nullptr;
        }
        // Advancing the caller's index here keeps the loop from reading the value as an option of
        // its own. The value is taken as it stands, even when it begins with dashes.
        return &args[++i];
    };
    // Checked as text before converting: nothing out of range, NaN or infinite gets in.
    auto toNumber = [&](const std::string& s, const std::string& name, double& out) {
        char* end = nullptr;
        errno = 0;
        out = std::strtod(s.c_str(), &end);
        // The end pointer must reach the end of the text, so "5s" is refused although strtod would
        // read 5 from it.
        if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(out)) {
            error = name + " needs a number, got '" + s + "'";
            return false;
        }
        return true;
    };
    auto toWhole = [&](const std::string& s, const std::string& name, uint64_t max, uint64_t& out) {
        errno = 0;
        char* end = nullptr;
        // strtoull would accept a sign or leading spaces and wrap "-1" to a huge value, so only
        // plain digits reach it. A number too long for 64 bits shows up as ERANGE, which matters
        // for --seed, where max is the largest 64-bit value and v > max can never hold.
        bool digits = !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
        unsigned long long v = digits ? std::strtoull(s.c_str(), &end, 10) : 0;
        if (!digits || errno == ERANGE || end != s.c_str() + s.size() || v > max) {
            error = name + " needs a whole number from " + (name == "--frames" ? "1" : "0") + " to " +
                    std::to_string(max) + ", got '" + s + "'";
            return false;
        }
        out = v;
        return true;
    };
    // Starts at 1 because args[0] is the program's name, not an option.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::string* v = nullptr;
        double d = 0;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--debug-log")
            o.debugLog = true;
        else if (a == "--digest")
            o.digest = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--record") {
            if (!(v = value(i, a))) return false;
            if (v->empty() || *v == "-") {
                error = "--record needs a file";
                return false;
            }
            o.record = *v;
        } else if (a == "--windowed")
            o.fullscreen = false;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--script") {
            if (!(v = value(i, a))) return false;
            o.script = *v;
        } else if (a == "--prefs") {
            if (!(v = value(i, a))) return false;
            if (v->empty()) {
                error = "--prefs needs a path";
                return false;
            }
            o.prefs = *v;
        } else if (a == "--seed") {
            if (!(v = value(i, a)) || !toWhole(*v, a, UINT64_MAX, o.seed)) return false;
            o.seedSet = true;
        } else if (a == "--screenshot") {
            if (!(v = value(i, a))) return false;
            o.screenshot = *v;
        } else if (a == "--at") {
            if (!(v = value(i, a)) || !toNumber(*v, a, d)) return false;
            if (d < 0 || d > 1e7) {
                error = "--at needs a time from 0 to 10000000 seconds";
                return false;
            }
            o.screenshotAt = static_cast<float>(d);
        } else if (a == "--ads") {
            if (!(v = value(i, a))) return false;
            // The settings are applied only to check the text, then put back. The text itself is
            // kept in o.ads, and the Game constructor applies it after its own reset of the ads.
            engine::ads::AdSettings keep = engine::ads::MobileAds::settings();
            if (!engine::ads::MobileAds::applySettings(*v, error)) return false;
            engine::ads::MobileAds::settings() = keep;
            o.ads = *v;
        } else if (a == "--frames") {
            uint64_t n = 0;
            if (!(v = value(i, a)) || !toWhole(*v, a, INT32_MAX, n)) return false;
            // toWhole lets 0 through, so it is refused here. The INT32_MAX limit above keeps the
            // cast to int from overflowing.
            if (n == 0) {
                error = "--frames needs a whole number from 1 to 2147483647, got '" + *v + "'";
                return false;
            }
            o.frames = static_cast<int>(n);
        } else if (a == "--size") {
            if (!(v = value(i, a))) return false;
            size_t x = v->find_first_of("xX");
            uint64_t w = 0, h = 0;
            // For "1280x720" the x is at position 4, giving w = 1280 and h = 720. A missing side
            // is an empty string, which toWhole refuses; its message is then replaced by the one
            // for --size, as it is for sizes under 160 by 120.
            bool parsed = x != std::string::npos && toWhole(v->substr(0, x), a, 16384, w) &&
                          toWhole(v->substr(x + 1), a, 16384, h);
            if (!parsed || w < 160 || h < 120) {
                error = "--size needs WIDTHxHEIGHT, for example 1280x720";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            o.sizeSet = true;
        } else if (a == "--msaa") {
            if (!(v = value(i, a))) return false;
            uint64_t n = 0;
            if (!toWhole(*v, a, 16, n) || (n != 0 && n != 2 && n != 4 && n != 8 && n != 16)) {
                error = "--msaa needs 0, 2, 4, 8 or 16, got '" + *v + "'";
                return false;
            }
            o.msaa = static_cast<int>(n);
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}

// A null audio device becomes the silent one, and an empty scene list becomes the built-in list.
// No scene is loaded here: the caller does that afterwards, so the store, seed and ads are ready
// before the first one.
Game::Game(const Options& options, std::unique_ptr<engine::AudioDevice> audio,
           std::vector<engine::SceneEntry> scenes) {
    world_ = std::make_unique<engine::World>();
    world_->makeCurrent();
    // A game starts as a fresh program would, whatever an earlier game in this process
    // left behind (the window runs a replay and then the game again in one process).
    engine::TouchInput::resetAll();
    engine::DeviceInput::reset();
    engine::UiInput::reset();
    engine::Clock::resetOffset();
    engine::Environment::reset();
    engine::Platform::resetSession();
    // The class-level fields, the clock's, the raw input's, the tilt's and the waypoint
    // mover's among them.
    resetClassState();
    registerGameClasses();
    world_->addSystem(std::make_unique<engine::PhysicsWorld>());
    world_->addSystem(std::make_unique<engine::AnimationSystem>());
    world_->addSystem(
        std::make_unique<engine::AudioSystem>(audio ? std::move(audio) : engine::makeSilentAudioDevice()));
    // The world owns the scene manager; scenes_ only points to it and must not be used once world_
    // is gone.
    scenes_ = &world_->addSystem(
        std::make_unique<engine::SceneManager>(scenes.empty() ? buildList() : std::move(scenes)));

    // A scene load already costs a frame: the moment to fold the log in and keep a copy.
    scenes_->onLoaded = [](int) { engine::Prefs::sceneLoaded(); };
    scenes_->onBetween = [](int) { engine::Prefs::betweenScenes(); };

    // Created once, before any scene, and kept across loads: it is shown in every scene.
    engine::SaveNotice::create(*world_);
    engine::PlatformNotice::create(*world_);

    if (options.prefs == ":memory:")
        engine::Prefs::openMemory();
    else
        engine::Prefs::open(options.prefs.empty() ? engine::Prefs::defaultPath() : options.prefs);

    // A given seed comes first, then the clock for free play, and 0 for a script, so that an
    // unseeded script draws the same numbers on every run.
    uint64_t seed = options.seedSet ? options.seed
                    : options.script.empty()
                        ? static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
                        : 0;
    engine::Random::seed(seed);
    // The ads are seeded with the same number as the game, after their reset, so that one seed
    // covers both.
    engine::ads::MobileAds::reset();
    engine::ads::MobileAds::seed(seed);
    std::string adsError;
    engine::ads::MobileAds::applySettings(options.ads, adsError);
}

// The flush comes last so that values saved while the world is being cleared are written too.
Game::~Game() {
    engine::ads::MobileAds::reset();
    engine::ads::MobileAds::shutdown();
    world_->clear();
    engine::Prefs::flush();
}

void Game::frame(float realDt) {
    // Pending saves are retried between frames, at a gentle rate and never for long.
    engine::Prefs::poll();
    engine::ads::MobileAds::tick(realDt);
    // Behind a screen that holds the game (an ad, the break before one) the game does not
    // run: the back key is not its either.
    if (engine::Time::held()) engine::InputFeed::swallow(engine::Key::Escape);
    // The world is stepped even while the game is held; only the Escape key is taken away above.
    // That check follows the ad tick, so a hold that the tick starts or ends counts in this same
    // frame.
    world_->frame(realDt);
}

void Game::loadFirstScene(int index) {
    scenes_->loadNow(index);
}

namespace {

int runScript(const Options& o) {
    // The clock is frozen before the Game is built, so that setup and play do not see the
    // machine's time move on.
    engine::Clock::freezeAtMachineTime();
    Game game(o);
    ScenarioRunner runner(game, std::cout);
    // The script is loaded before a Recorder is made, so a script that cannot be loaded ends with
    // 2 and no recording begun.
    if (!runner.loadScript(o)) return 2;
    std::unique_ptr<Recorder> recorder;
    if (!startRecording(o, false, recorder)) return 2;
    runner.recorder = recorder.get();
    int rc = runner.run();
    return finishSession(game, o, recorder.get(), rc);
}

int runHeadless(const Options& o) {
    // Only a recorded run freezes the clock; the loop then moves it by a sixtieth of a second per
    // frame, so that recorded time follows the frames and not the machine's speed.
    if (!o.record.empty()) engine::Clock::freezeAtMachineTime();
    Game game(o);
    std::unique_ptr<Recorder> recorder;
    if (!startRecording(o, true, recorder)) return 2;
    game.loadFirstScene(0);
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    // A negative frame count runs until a quit request or stop signal; --frames 3 runs n = 0, 1
    // and 2. The recorder is told of a frame before the quit check, so the last frame is recorded
    // as well.
    for (int n = 0; o.frames < 0 || n < o.frames; ++n) {
        engine::InputFeed::beginFrame();
        game.frame(1.0f / 60.0f);
        if (recorder) {
            engine::Clock::tick(1.0f / 60.0f);
            recorder->frameDone();
        }
        if (engine::Platform::quitRequested() || engine::Platform::stopSignal()) break;
        if (o.frames < 0) {
            // Only the open-ended run is held to real time, at 16667 microseconds a frame; a
            // counted run goes as fast as it can. Adding to the previous deadline, not to the
            // current time, lets quick frames make up for a slow one.
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    return finishSession(game, o, recorder.get(), 0);
}

} // namespace

// Returns true with out left null when no recording was asked for, so callers test the pointer and
// use false only for failure. The seed written is o.seed, which prepareSession must already have
// fixed.
bool startRecording(const Options& o, bool live, std::unique_ptr<Recorder>& out) {
    out.reset();
    if (o.record.empty()) return true;
    out = std::make_unique<Recorder>(o.record);
    if (!out->ok()) {
        std::cerr << "vantorel: " << out->error() << "\n";
        return false;
    }
    out->begin(o.seed, live, o.ads);
    return true;
}

// Call it while the game is still alive, as the digest is taken from its state. Recording prints
// the digest even without --digest, and a recording that cannot be finished turns any earlier
// result, a failed expect included, into 2.
int finishSession(Game& game, const Options& o, Recorder* recorder, int rc) {
    if (!recorder && !o.digest) return rc;
    const std::string digest = stateDigest(game);
    std::cout << "digest " << digest << "\n";
    if (recorder && !recorder->finish(digest)) {
        std::cerr << "vantorel: " << recorder->error() << "\n";
        return 2;
    }
    return rc;
}

// Settles what the session will play, which store it uses and its seed, changing o in place. The
// order matters: the script's text must be in hand before peekReplay can tell whether it is a
// replay, and only then can the store be chosen.
bool prepareSession(Options& o) {
    // Standard input is read once, whole, so that what it is can be known before the
    // store is opened.
    if (o.script == "-" && !o.stdinScript) {
        std::ostringstream text;
        text << std::cin.rdbuf();
        o.stdinScript = std::make_shared<const std::string>(text.str());
    }
    // A shared flight's file opens to the replay it holds, or is refused with the reason.
    if (!o.script.empty() && o.script != "-" && !o.stdinScript && isFlightFile(o.script)) {
        OpenedFlight f = readFlightFile(o.script);
        if (!f.ok()) {
            std::cerr << "vantorel: " << o.script << ": " << f.message << "\n";
            return false;
        }
        // The opened text takes the same place as a script read from standard input, so later
        // steps need not know that it came from a flight file.
        o.stdinScript = std::make_shared<const std::string>(std::move(f.text));
    }
    if (!o.script.empty() && peekReplay(o).isReplay) {
        if (!o.record.empty()) {
            std::cerr << "vantorel: a replay is already a recording; play it without --record\n";
            return false;
        }
        // A replay starts from the saved values written in it, and must not change the
        // player's own progress.
        o.prefs = ":memory:";
    }
    // The seed must be fixed here for a recording. Otherwise the Game would draw its own from the
    // clock and the file would carry a different one, so playback would part from the session. The
    // choice matches the constructor's: clock for free play, 0 for a script.
    if (!o.record.empty() && !o.seedSet) {
        o.seed = o.script.empty()
                     ? static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
                     : 0;
        o.seedSet = true;
    }
    return true;
}

// Returns the process's exit code. The window code comes in as a function pointer, and without
// --headless it receives the whole session, script included.
int run(const std::vector<std::string>& args, int (*windowed)(const Options&)) {
    Options o;
    std::string error;
    if (!parseOptions(args, o, error)) {
        std::cerr << "vantorel: " << error << "\n" << usage();
        return 2;
    }
    // Help and version answer before prepareSession, so neither waits on standard input nor opens
    // a file. Since parsing comes first, a bad option beside --help still ends with 2.
    if (o.help) {
        std::cout << usage();
        return 0;
    }
    if (o.version) {
        std::cout << "vantorel " << gameVersion() << "\n";
        return 0;
    }
    if (!prepareSession(o)) return 2;
    engine::Log::setDebugEcho(o.debugLog);
    engine::Log::info("Vantorel starting");
    if (!o.headless) return windowed(o);
    if (!o.script.empty()) return runScript(o);
    return runHeadless(o);
}

} // namespace app
