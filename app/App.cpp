#include "app/App.h"
#include "engine/platform/Ads.h"

#include "app/GameClasses.h"
#include "app/Runner.h"
#include "app/SceneList.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

namespace app {

const char* usage() {
    return "usage: vantorel [options]\n"
           "  --headless            run without a window (no graphics, silent sound)\n"
           "  --script FILE|-       play a scenario script (headless at 60 frames a second); exit 0 when "
           "every\n"
           "                        expect held, 1 when one failed, 2 on a malformed line\n"
           "  --prefs PATH          the saved-progress file (default $XDG_DATA_HOME/vantorel/progress.db);\n"
           "                        ':memory:' keeps nothing\n"
           "  --seed N              seed for the random numbers (default: from the clock; 0 in scripts)\n"
           "  --windowed            open in a window (the default)\n"
           "  --fullscreen          open full screen (F11 toggles)\n"
           "  --size WxH            window size in pixels (default 1280x720)\n"
           "  --screenshot FILE     write a PNG of the window at --at SECONDS, or after the script's last "
           "line\n"
           "  --at SECONDS          when to take the screenshot\n"
           "  --frames N            headless without a script: stop after N frames\n"
           "  --ads SETTINGS        offline ad network: "
           "fill=0..1,fail=0..1,latency=S,closedelay=S,rewarded=S\n"
           "  --debug-log           also print the development lines written every frame\n"
           "  --help                this text\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    auto value = [&](size_t& i, const std::string& name) -> const std::string* {
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return nullptr;
        }
        return &args[++i];
    };
    auto toNumber = [&](const std::string& s, const std::string& name, double& out) {
        char* end = nullptr;
        out = std::strtod(s.c_str(), &end);
        if (s.empty() || end != s.c_str() + s.size()) {
            error = name + " needs a number, got '" + s + "'";
            return false;
        }
        return true;
    };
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
        else if (a == "--windowed")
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
            if (!(v = value(i, a)) || !toNumber(*v, a, d)) return false;
            if (d < 0 || d != static_cast<double>(static_cast<uint64_t>(d))) {
                error = "--seed needs a whole number, 0 or more";
                return false;
            }
            o.seed = static_cast<uint64_t>(d);
            o.seedSet = true;
        } else if (a == "--screenshot") {
            if (!(v = value(i, a))) return false;
            o.screenshot = *v;
        } else if (a == "--at") {
            if (!(v = value(i, a)) || !toNumber(*v, a, d)) return false;
            if (d < 0) {
                error = "--at needs a time of 0 or more seconds";
                return false;
            }
            o.screenshotAt = static_cast<float>(d);
        } else if (a == "--ads") {
            if (!(v = value(i, a))) return false;
            engine::ads::AdSettings keep = engine::ads::MobileAds::settings();
            if (!engine::ads::MobileAds::applySettings(*v, error)) return false;
            engine::ads::MobileAds::settings() = keep;
            o.ads = *v;
        } else if (a == "--frames") {
            if (!(v = value(i, a)) || !toNumber(*v, a, d)) return false;
            o.frames = static_cast<int>(d);
        } else if (a == "--size") {
            if (!(v = value(i, a))) return false;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(v->c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
                w < 160 || h < 120 || w > 16384 || h > 16384) {
                error = "--size needs WIDTHxHEIGHT, for example 1280x720";
                return false;
            }
            o.width = w;
            o.height = h;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}

Game::Game(const Options& options, std::unique_ptr<engine::AudioDevice> audio,
           std::vector<engine::SceneEntry> scenes) {
    world_ = std::make_unique<engine::World>();
    world_->makeCurrent();
    engine::Time::reset();
    engine::InputFeed::reset();
    engine::TouchInput::resetAll();
    engine::Clock::resetOffset();
    registerGameClasses();
    world_->addSystem(std::make_unique<engine::PhysicsWorld>());
    world_->addSystem(std::make_unique<engine::AnimationSystem>());
    world_->addSystem(
        std::make_unique<engine::AudioSystem>(audio ? std::move(audio) : engine::makeSilentAudioDevice()));
    scenes_ = &world_->addSystem(
        std::make_unique<engine::SceneManager>(scenes.empty() ? buildList() : std::move(scenes)));

    if (options.prefs == ":memory:")
        engine::Prefs::openMemory();
    else
        engine::Prefs::open(options.prefs.empty() ? engine::Prefs::defaultPath() : options.prefs);

    uint64_t seed = options.seedSet ? options.seed
                    : options.script.empty()
                        ? static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
                        : 0;
    engine::Random::seed(seed);
    engine::ads::MobileAds::reset();
    engine::ads::MobileAds::seed(seed);
    std::string adsError;
    engine::ads::MobileAds::applySettings(options.ads, adsError);
}

Game::~Game() {
    engine::ads::MobileAds::reset();
    engine::ads::MobileAds::shutdown();
    world_->clear();
    engine::Prefs::flush();
}

void Game::frame(float realDt) {
    engine::ads::MobileAds::tick(realDt);
    world_->frame(realDt);
}

void Game::loadFirstScene(int index) {
    scenes_->loadNow(index);
}

namespace {

int runScript(const Options& o) {
    engine::Clock::freezeAtMachineTime();
    Game game(o);
    ScenarioRunner runner(game, std::cout);
    if (!runner.loadFile(o.script)) return 2;
    return runner.run();
}

int runHeadless(const Options& o) {
    Game game(o);
    game.loadFirstScene(0);
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    for (int n = 0; o.frames < 0 || n < o.frames; ++n) {
        engine::InputFeed::beginFrame();
        game.frame(1.0f / 60.0f);
        if (engine::Platform::quitRequested()) break;
        if (o.frames < 0) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    return 0;
}

} // namespace

int run(const std::vector<std::string>& args, int (*windowed)(const Options&)) {
    Options o;
    std::string error;
    if (!parseOptions(args, o, error)) {
        std::cerr << "vantorel: " << error << "\n" << usage();
        return 2;
    }
    if (o.help) {
        std::cout << usage();
        return 0;
    }
    engine::Log::setDebugEcho(o.debugLog);
    engine::Log::info("Vantorel starting");
    if (!o.headless) return windowed(o);
    if (!o.script.empty()) return runScript(o);
    return runHeadless(o);
}

} // namespace app
