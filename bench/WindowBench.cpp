// What a drawn frame costs in the window build: a flight scene of about 5,000 triangles
// with the flight screen over it, against an empty frame (clear and swap) in the same run,
// and the time from nothing to the first drawn frame. Needs a display; under CI run it
// as `xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/vantorel_window_bench`
// (Mesa's software renderer then does the drawing).
//
// The real missions are drawn too: each mission scene (argument: its build index, 2
// "Level1" to 6 "Level5") in steady flight, the throttle at 0.6, game frame and drawn frame;
// "Level1" also at 1280x720 and 1920x1080 beside an empty frame of the same window. The
// start-up timeline is measured beside a bare SDL2 + OpenGL program's first swap.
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

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    state.counters["draw_calls"] = window->lastDrawCalls();
    // What the UI's triangles cover, overlaps counted as often as filled.
    state.counters["ui_fill_px"] = window->lastUiFill();
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(frames ? frames : 1);
    state.SetLabel(window->glDescription());
}
BENCHMARK(BM_FlightSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// A first run of the game without a window of its own (the bench draws it), on the
/// scene with this build index.
std::unique_ptr<app::Game> freshGame(int scene) {
    app::resetClassState();
    Log::setEcho(false);
    TouchInput::resetAll();
    InputFeed::reset();
    app::Options o;
    o.headless = true;
    o.prefs = ":memory:";
    o.seedSet = true;
    auto game = std::make_unique<app::Game>(o);
    game->loadFirstScene(scene);
    return game;
}

void BM_MissionFrame(benchmark::State& state) {
    auto window = gl::Window::create(options());
    if (!window) {
        state.SkipWithError("no window (no display?)");
        return;
    }
    const std::unique_ptr<app::Game> fresh = freshGame(static_cast<int>(state.range(0)));
    app::Game& game = *fresh;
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
    state.counters["draw_calls"] = window->lastDrawCalls();
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_MissionFrame)->DenseRange(2, 6)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// The process's peak resident memory (VmHWM) in MiB; run one benchmark per process for a
/// figure that belongs to it alone.
double peakResidentMiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
    std::fclose(f);
    return kib / 1024;
}

/// Hands freed heap back to the system and restarts the peak (VmHWM) from the memory
/// resident now.
void startPeakHere() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/// CPU seconds of the whole process, every thread (the software rasteriser's too): on a
/// busy machine a steadier figure than the wall clock.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// The real "Level1" (build index 2) in steady flight at the size asked for, game frame and
/// drawn frame, beside an empty frame (clear and swap) of the same window measured just
/// before in the same process: `ratio_to_empty` is what the mission adds to the floor.
void level1Frame(benchmark::State& state, int width, int height, bool sceneMeshes, bool ui) {
    // The library calls this several times to settle on a count, each call with a window, a
    // context and a mission of its own: what the earlier calls freed goes back first and the
    // peak counts from here, so that it is the figure of one mission.
    startPeakHere();
    gl::WindowOptions wo = options();
    wo.width = width;
    wo.height = height;
    auto window = gl::Window::create(wo);
    if (!window) {
        state.SkipWithError("no window (no display?)");
        return;
    }
    double emptyMs = 0, emptyCpuMs = 0;
    {
        World empty;
        for (int i = 0; i < 30; ++i) {
            window->draw(empty);
            window->swap();
        }
        constexpr int kEmptyFrames = 200;
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = processCpuSeconds();
        for (int i = 0; i < kEmptyFrames; ++i) {
            window->draw(empty);
            window->swap();
        }
        emptyCpuMs = (processCpuSeconds() - c0) * 1000 / kEmptyFrames;
        emptyMs = secondsSince(t0) * 1000 / kEmptyFrames;
    }
    window->setDrawnParts(sceneMeshes, ui);
    const std::unique_ptr<app::Game> fresh = freshGame(2);
    app::Game& game = *fresh;
    const auto step = [&] {
        InputFeed::beginFrame();
        game.frame(1.0f / 60);
        window->draw(game.world());
        window->swap();
    };
    step();
    if (GameObject* t = game.world().findAny("Throttle"))
        if (auto* s = t->get<Slider>()) s->setValueFromUser(0.6f);
    for (int i = 0; i < 300; ++i) step();
    const uint64_t before = bench::allocations();
    int64_t frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = processCpuSeconds();
    for (auto _ : state) {
        step();
        ++frames;
    }
    const double frameCpuMs = (processCpuSeconds() - c0) * 1000 / static_cast<double>(frames ? frames : 1);
    const double frameMs = secondsSince(t0) * 1000 / static_cast<double>(frames ? frames : 1);
    state.counters["empty_ms"] = emptyMs;
    state.counters["frame_ms"] = frameMs;
    state.counters["ratio_to_empty"] = emptyMs > 0 ? frameMs / emptyMs : 0;
    state.counters["pct_of_60Hz"] = frameMs / (1000.0 / 60) * 100;
    state.counters["empty_cpu_ms"] = emptyCpuMs;
    state.counters["frame_cpu_ms"] = frameCpuMs;
    state.counters["cpu_ratio_to_empty"] = emptyCpuMs > 0 ? frameCpuMs / emptyCpuMs : 0;
    state.counters["triangles"] = window->lastTriangles();
    state.counters["draw_calls"] = window->lastDrawCalls();
    state.counters["ui_fill_px"] = window->lastUiFill();
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(frames ? frames : 1);
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
void BM_Level1FrameAtSize(benchmark::State& state) {
    level1Frame(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true, true);
}
BENCHMARK(BM_Level1FrameAtSize)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

/// The same frame at 1280x720 with parts of it left out: the scenes' meshes (range 0), the
/// UI (range 1). The game and the sky, shadows and particles run in all four, so the
/// differences are what each part costs to draw on this machine's renderer.
void BM_Level1FrameParts(benchmark::State& state) {
    level1Frame(state, 1280, 720, state.range(0) != 0, state.range(1) != 0);
}
BENCHMARK(BM_Level1FrameParts)
    ->ArgNames({"meshes", "ui"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

/// The floor for start-up and memory: a bare SDL2 program that opens an OpenGL 3.3 window,
/// clears it and swaps once. Run alone for its peak memory.
void BM_BareSdlGlFirstSwap(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError("no video (no display?)");
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280,
                                           720, SDL_WINDOW_OPENGL);
        SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
        if (ctx) {
            glClearColor(0.2f, 0.3f, 0.4f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(win);
        }
        state.SetIterationTime(secondsSince(t0));
        if (ctx) SDL_GL_DeleteContext(ctx);
        if (win) SDL_DestroyWindow(win);
        SDL_Quit();
        if (!ctx) {
            state.SkipWithError("no OpenGL 3.3 context");
            return;
        }
    }
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_BareSdlGlFirstSwap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

/// The floor for the window build's peak memory: a bare SDL2 program with what the game's
/// window has of the driver's own (an OpenGL 3.3 window with a depth buffer, the game's
/// number of shader programs, range 0: six of the scene's and two of the UI's) drawing with
/// each program in turn, depth-tested and blended as the game's passes are, for 600 frames
/// at 1280x720. Run alone, beside BM_Level1FrameAtSize/1280/720 alone, for the ratio:
///   for f in BM_BareSdlGlPrograms BM_Level1FrameAtSize/1280/720; do xvfb-run -a -s
///     "-screen 0 1280x720x24" build/release/bench/vantorel_window_bench --benchmark_filter=$f; done
void BM_BareSdlGlPrograms(benchmark::State& state) {
    const int programs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError("no video (no display?)");
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280,
                                           720, SDL_WINDOW_OPENGL);
        SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
        if (!ctx) {
            if (win) SDL_DestroyWindow(win);
            SDL_Quit();
            state.SkipWithError("no OpenGL 3.3 context");
            return;
        }
        // Each program its own pair of shaders: a lit-looking vertex stage and a fog-like
        // fragment stage, different in a constant so the driver compiles each apart.
        std::vector<GLuint> ids;
        for (int i = 0; i < programs; ++i) {
            const std::string k = std::to_string(0.1 + 0.01 * i);
            const std::string vs =
                "#version 330 core\nlayout(location = 0) in vec3 aPos;\n"
                "layout(location = 1) in vec4 aColor;\nout vec4 vColor;\nout vec3 vWorld;\n"
                "void main() { vWorld = aPos; vColor = aColor * " +
                k + "; gl_Position = vec4(aPos, 1.0); }\n";
            const std::string fs =
                "#version 330 core\nin vec4 vColor;\nin vec3 vWorld;\nout vec4 fragColor;\n"
                "void main() { float f = clamp(length(vWorld) * " +
                k + ", 0.0, 1.0); fragColor = vec4(mix(vColor.rgb, vec3(0.5), f), vColor.a); }\n";
            const GLuint p = glCreateProgram();
            for (const auto& [type, src] :
                 {std::pair{GL_VERTEX_SHADER, &vs}, std::pair{GL_FRAGMENT_SHADER, &fs}}) {
                const GLuint sh = glCreateShader(type);
                const char* text = src->c_str();
                glShaderSource(sh, 1, &text, nullptr);
                glCompileShader(sh);
                glAttachShader(p, sh);
                glDeleteShader(sh);
            }
            glLinkProgram(p);
            ids.push_back(p);
        }
        const float tri[] = {-0.9f, -0.9f, 0.5f, 1, 0,    0,    1, 0.9f, -0.9f, 0.5f, 0,
                             1,     0,     1,    0, 0.9f, 0.5f, 0, 0,    1,     1};
        GLuint vao = 0, vbo = 0;
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        for (int frame = 0; frame < 600; ++frame) {
            glClearColor(0.2f, 0.3f, 0.4f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (int i = 0; i < programs; ++i) {
                // The first half opaque and depth-tested, the rest blended over, as the
                // scene's solids and then its transparent shapes and the UI are.
                if (i < programs / 2) {
                    glEnable(GL_DEPTH_TEST);
                    glDisable(GL_BLEND);
                } else {
                    glDisable(GL_DEPTH_TEST);
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                }
                glUseProgram(ids[static_cast<size_t>(i)]);
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
            SDL_GL_SwapWindow(win);
        }
        state.counters["peak_rss_MiB"] = peakResidentMiB();
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        for (GLuint p : ids) glDeleteProgram(p);
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(win);
        SDL_Quit();
    }
}
BENCHMARK(BM_BareSdlGlPrograms)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The game's own start, as the window build runs it: window (video, context, renderer and
/// UI set-up), sound, the first scene (the splash), the first frame drawn and swapped.
/// Each phase in ms; the iteration time is the whole.
void BM_StartupTimeline(benchmark::State& state) {
    double window = 0, audio = 0, scene = 0, swap = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto w = gl::Window::create(options());
        if (!w) {
            state.SkipWithError("no window (no display?)");
            return;
        }
        const double tWindow = secondsSince(t0);
        auto device = gl::makeOpenAlDevice(kAssets + "/audio");
        const double tAudio = secondsSince(t0);
        app::resetClassState();
        Log::setEcho(false);
        app::Options o;
        o.prefs = ":memory:";
        o.seedSet = true;
        {
            app::Game game(o, std::move(device));
            game.loadFirstScene(0);
            const double tScene = secondsSince(t0);
            game.frame(1.0f / 60);
            w->draw(game.world());
            w->swap();
            const double tSwap = secondsSince(t0);
            state.SetIterationTime(tSwap);
            window += tWindow;
            audio += tAudio - tWindow;
            scene += tScene - tAudio;
            swap += tSwap - tScene;
            ++n;
        }
    }
    const double k = n ? 1000.0 / n : 0;
    state.counters["window_ms"] = window * k;
    state.counters["audio_ms"] = audio * k;
    state.counters["first_scene_ms"] = scene * k;
    state.counters["first_frame_ms"] = swap * k;
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_StartupTimeline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
