// What a drawn frame costs in the window build: a flight scene of about 5,000 triangles
// with the flight screen over it, against an empty frame (clear and swap) in the same run,
// and the time from nothing to the first drawn frame. Needs a display; under CI run it
// as `xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/vantorel_window_bench`
// (Mesa's software renderer then does the drawing).
//
// The real missions are drawn too: each mission scene (argument: its build index, 2
// "Level1" to 6 "Level5") in steady flight, the throttle at 0.6, game frame and drawn frame.
//
// Our own heap allocations per frame are counted too (by the bench's shared AllocCounter);
// the target is 0 once the scene has warmed up.
#include "AllocCounter.h"
#include "app/App.h"
#include "app/GameClasses.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/render/gl/Window.h"
#include "engine/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using namespace engine;

namespace {

#ifdef VANTOREL_ASSET_DIR
const std::string kAssets = VANTOREL_ASSET_DIR;
#else
const std::string kAssets = "assets";
#endif

gl::WindowOptions options() {
    gl::WindowOptions o;
    o.vsync = false; // measure the work, not the display's refresh
    o.assetDir = kAssets;
    return o;
}

/// Ground, runway, hangars, a forest, rings and an aircraft, seen from a chase camera,
/// with the flight screen: about 5,000 triangles and a few dozen widgets.
void buildFlightScene(World& w) {
    GameObject& ground = w.create("ground");
    ground.add<MeshRenderer>(MeshKind::Plane, Vec3{6000, 1, 6000}, Color::rgb(90, 150, 70));
    GameObject& runway = w.create("runway");
    runway.transform().localPosition = {0, 0.05f, 150};
    runway.add<MeshRenderer>(MeshKind::Box, Vec3{30, 0.1f, 600}, Color::rgb(70, 72, 78));
    for (int i = 0; i < 6; ++i) {
        GameObject& h = w.create("hangar");
        h.transform().localPosition = {-45, 0, 40.0f + 35.0f * static_cast<float>(i)};
        h.add<MeshRenderer>(MeshKind::Box, Vec3{20, 10, 26}, Color::rgb(190, 190, 200), Vec3{0, 5, 0});
        h.add<MeshRenderer>(MeshKind::Cylinder, Vec3{20, 26, 8}, Color::rgb(150, 60, 50), Vec3{0, 10, 0})
            .rotation = {90, 0, 0};
    }
    for (int i = 0; i < 36; ++i) {
        GameObject& t = w.create("tree");
        t.transform().localPosition = {(i % 2 ? 60.0f : -80.0f) - static_cast<float>(i % 5) * 9, 0,
                                       30.0f + static_cast<float>(i) * 14};
        t.add<MeshRenderer>(MeshKind::Cone, Vec3{8, 14, 8}, Color::rgb(40, 120, 60), Vec3{0, 9, 0});
        t.add<MeshRenderer>(MeshKind::Cylinder, Vec3{1.5f, 4, 1.5f}, Color::rgb(110, 80, 50), Vec3{0, 2, 0});
    }
    for (int i = 0; i < 4; ++i) {
        GameObject& r = w.create("ring");
        r.transform().localPosition = {0, 30, 250.0f + 120.0f * static_cast<float>(i)};
        r.add<MeshRenderer>(MeshKind::Ring, Vec3{30, 30, 6}, Color::rgb(255, 200, 40));
    }
    GameObject& plane = w.create("aircraft");
    plane.tag = "Player";
    plane.transform().localPosition = {0, 6, 30};
    plane.add<MeshRenderer>(MeshKind::Capsule, Vec3{1.6f, 8, 1.6f}, Color::rgb(236, 236, 240)).rotation = {
        90, 0, 0};
    plane.add<MeshRenderer>(MeshKind::Box, Vec3{10, 0.2f, 1.6f}, Color::rgb(220, 60, 50));
    plane.add<MeshRenderer>(MeshKind::Wedge, Vec3{0.2f, 1.8f, 1.6f}, Color::rgb(220, 60, 50),
                            Vec3{0, 0.9f, -3.4f});
    plane.add<MeshRenderer>(MeshKind::Sphere, Vec3{1.2f, 1.0f, 1.4f}, Color::rgb(90, 160, 220),
                            Vec3{0, 0.6f, 1.2f});
    plane.get<MeshRenderer>()->castsShadow = true;
    GameObject& smoke = w.create("smoke", &plane);
    smoke.transform().localPosition = {0, -0.5f, -4};
    ParticleSystem& ps = smoke.add<ParticleSystem>();
    ps.kind = ParticleSystem::Kind::SpeedLines;
    ps.rate = 40;
    GameObject& cam = w.create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 10, 12};
    cam.transform().setLocalEulerAngles({10, 0, 0});
    cam.add<Camera>();

    GameObject& canvas = w.create("gamePlay");
    canvas.add<Canvas>();
    canvas.add<RectTransform>();
    GameObject& throttle = w.create("Throttle", &canvas);
    throttle.add<RectTransform>(Vec2{1, 0}, Vec2{90, 300}, Vec2{1, 0}).setLocalPosition({-40, 40});
    throttle.add<Slider>().vertical = true;
    GameObject& stick = w.create("joyStick", &canvas);
    stick.add<RectTransform>(Vec2{0, 0}, Vec2{220, 220}, Vec2{0, 0}).setLocalPosition({40, 40});
    stick.add<Image>(Color{1, 1, 1, 0.35f}, "circle");
    GameObject& knob = w.create("knob", &stick);
    knob.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{90, 90});
    knob.add<Image>(Color{1, 1, 1, 0.9f}, "circle");
    const char* icons[] = {"icon:pause", "icon:camera", "icon:gear", "icon:boost", "icon:brake"};
    for (int i = 0; i < 5; ++i) {
        GameObject& b = w.create("button", &canvas);
        b.add<RectTransform>(Vec2{1, 1}, Vec2{84, 84})
            .setLocalPosition({-60, -60 - 100.0f * static_cast<float>(i)});
        b.add<Image>(Color::rgb(70, 140, 230), "circle");
        b.add<Button>();
        GameObject& ic = w.create("icon", &b);
        ic.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{50, 50});
        ic.add<Image>(Color::white(), icons[i]);
    }
    GameObject& speed = w.create("speedText", &canvas);
    speed.add<RectTransform>(Vec2{0.5f, 1}, Vec2{400, 60}).setLocalPosition({0, -50});
    Text& t = speed.add<Text>("Speed 120 km/h   Altitude 30 m", 30);
    t.bold = true;
}

void BM_EmptyFrame(benchmark::State& state) {
    auto window = gl::Window::create(options());
    if (!window) {
        state.SkipWithError("no window (no display?)");
        return;
    }
    World w;
    for (auto _ : state) {
        window->draw(w);
        window->swap();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FlightSceneFrame(benchmark::State& state) {
    auto window = gl::Window::create(options());
    if (!window) {
        state.SkipWithError("no window (no display?)");
        return;
    }
    World w;
    buildFlightScene(w);
    Time::reset();
    for (int i = 0; i < 30; ++i) { // warm up: caches, particle pools, glyphs
        w.frame(1.0f / 60);
        window->draw(w);
        window->swap();
    }
    const uint64_t before = bench::allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        w.frame(1.0f / 60);
        window->draw(w);
        window->swap();
        ++frames;
    }
    state.counters["triangles"] = window->lastTriangles();
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(frames ? frames : 1);
    state.SetLabel(window->glDescription());
}
BENCHMARK(BM_FlightSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MissionFrame(benchmark::State& state) {
    auto window = gl::Window::create(options());
    if (!window) {
        state.SkipWithError("no window (no display?)");
        return;
    }
    app::resetClassState();
    Log::setEcho(false);
    TouchInput::resetAll();
    InputFeed::reset();
    app::Options o;
    o.headless = true;
    o.prefs = ":memory:";
    o.seedSet = true;
    app::Game game(o);
    game.loadFirstScene(static_cast<int>(state.range(0)));
    const auto step = [&] {
        InputFeed::beginFrame();
        game.frame(1.0f / 60);
        window->draw(game.world());
        window->swap();
    };
    step();
    if (GameObject* t = game.world().findAny("Throttle"))
        if (auto* s = t->get<Slider>()) s->setValueFromUser(0.6f);
    for (int i = 0; i < 300; ++i) step(); // five seconds: the intro is over, caches are warm
    const uint64_t before = bench::allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        step();
        ++frames;
    }
    state.counters["triangles"] = window->lastTriangles();
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_MissionFrame)->DenseRange(2, 6)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// From nothing to the first frame on screen: window, context, shaders, meshes, font atlas,
// the scene, one frame drawn and swapped.
void BM_TimeToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto window = gl::Window::create(options());
        if (!window) {
            state.SkipWithError("no window (no display?)");
            return;
        }
        World w;
        buildFlightScene(w);
        w.frame(1.0f / 60);
        window->draw(w);
        window->swap(); // the software renderer finishes the frame inside the swap
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(BM_TimeToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
