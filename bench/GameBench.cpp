// The real game's cost: a frame of each mission in steady flight (the argument is the
// scene's build index, 2 "Level1" to 6 "Level5"), the heap allocations a frame makes in
// steady play (flying, with target marks on and off screen, and the menu idling on its main
// panel and on the store screen; the target is 0), and the time each mission takes to load.
//
// The allocation counts run twice: with the in-memory store (argument 0) and with the
// saved-progress file the game really plays with (argument 1), whose SQLite allocations
// are counted as well.
#include "AllocCounter.h"
#include "aircraft/HeliController.h"
#include "app/App.h"
#include "app/GameClasses.h"
#include "cameras/pointer.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "frontend/Menu_Manager.h"
#include "missions/Game_Manager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMenu = 1;
constexpr int kLevel1 = 2;
constexpr int kLevel5 = 6;
constexpr int kWarmUpFrames = 300; // five seconds
// Allocations are counted after the log has filled up once: the target indicators write a
// line or two a frame, and the log allocates only until its kept lines are all in use.
constexpr int kSteadyFrames = 1500;

/// The class-level state back to a fresh start, so each benchmark plays as the first run.
void resetClassState() {
    app::resetClassState();
    engine::Log::setEcho(false);
}

/// A fresh saved-progress file for one benchmark, removed afterwards.
struct StoreFile {
    std::string path;
    explicit StoreFile(bool wanted) {
        if (!wanted) return;
        path = (std::filesystem::temp_directory_path() /
                ("vantorel-bench-" + std::to_string(::getpid()) + ".db"))
                   .string();
        remove();
    }
    ~StoreFile() { remove(); }
    void remove() {
        if (path.empty()) return;
        std::error_code ec;
        for (const char* side : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + side, ec);
    }
    std::string prefs() const { return path.empty() ? ":memory:" : path; }
};

std::unique_ptr<app::Game> makeGame(const std::string& prefs = ":memory:") {
    resetClassState();
    engine::TouchInput::resetAll();
    engine::InputFeed::reset();
    app::Options o;
    o.headless = true;
    o.prefs = prefs;
    o.seedSet = true;
    return std::make_unique<app::Game>(o);
}

void frame(app::Game& g) {
    engine::InputFeed::beginFrame();
    g.frame(kFrame);
}

void frames(app::Game& g, int n) {
    for (int i = 0; i < n; ++i) frame(g);
}

/// A mission loaded, the throttle at 0.6 as a player would set it, five seconds flown (a
/// parked start rolls down its runway meanwhile).
std::unique_ptr<app::Game> steadyFlight(const std::string& prefs = ":memory:", int scene = kLevel1) {
    auto g = makeGame(prefs);
    g->loadFirstScene(scene);
    frame(*g);
    engine::GameObject* o = g->world().findAny("Throttle");
    engine::Slider* throttle = o ? o->get<engine::Slider>() : nullptr;
    if (!throttle) return nullptr;
    throttle->setValueFromUser(0.6f);
    frames(*g, kWarmUpFrames);
    return g;
}

/// The menu on its main panel, or on the store screen with its opening played.
std::unique_ptr<app::Game> idleMenu(bool storeScreen, const std::string& prefs) {
    auto g = makeGame(prefs);
    g->loadFirstScene(kMenu);
    frame(*g);
    if (storeScreen) {
        Menu_Manager* m = g->world().findObjectOfType<Menu_Manager>();
        if (!m) return nullptr;
        m->store_View();
    }
    frames(*g, kWarmUpFrames);
    return g;
}

/// Still flying, not crashed, paused, failed or done: the frames timed are steady play.
bool stillFlying() {
    return HeliController::instance && !HeliController::isPlane_hitted && !Game_Manager::isPause &&
           !Game_Manager::isFailed && !Game_Manager::isComplete;
}

void BM_MissionFrame(benchmark::State& state) {
    auto g = steadyFlight(":memory:", static_cast<int>(state.range(0)));
    if (!g) return state.SkipWithError("no \"Throttle\" slider in the mission");
    engine::Vec3 from = HeliController::instance->transform().position();
    for (auto _ : state) frame(*g);
    engine::Vec3 to = HeliController::instance->transform().position();
    // Shows the aircraft really flew while timed.
    state.counters["metres_flown"] = (to - from).length();
    state.counters["height"] = to.y;
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Each frame is 1/60 s of play.
    state.counters["sim_s_per_real_s"] =
        benchmark::Counter(double(state.iterations()) / 60, benchmark::Counter::kIsRate);
    if (!stillFlying()) state.SkipWithError("the flight did not stay steady while timed");
}
BENCHMARK(BM_MissionFrame)->DenseRange(kLevel1, kLevel5)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void countAllocations(benchmark::State& state, app::Game& g) {
    uint64_t before = bench::allocations();
    int64_t n = 0;
    bench::traceAllocations(true);
    for (auto _ : state) {
        frame(g);
        ++n;
    }
    bench::traceAllocations(false);
    uint64_t made = bench::allocations() - before;
    state.counters["allocs_per_frame"] = double(made) / double(std::max<int64_t>(n, 1));
    state.counters["allocs_total"] = double(made);
}

/// Arguments: the mission's build index, and 1 to play with the saved-progress file.
void BM_MissionAllocationsPerFrame(benchmark::State& state) {
    StoreFile file(state.range(1) != 0);
    auto g = steadyFlight(file.prefs(), static_cast<int>(state.range(0)));
    if (!g) return state.SkipWithError("no \"Throttle\" slider in the mission");
    frames(*g, kSteadyFrames - kWarmUpFrames);
    countAllocations(state, *g);
    if (!stillFlying()) state.SkipWithError("the flight did not stay steady while counted");
}
// Twenty seconds of flight.
BENCHMARK(BM_MissionAllocationsPerFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(kLevel1, kLevel5, 1), {0, 1}})
    ->Iterations(1200);

void BM_MenuAllocationsPerFrame(benchmark::State& state) {
    StoreFile file(state.range(0) != 0);
    auto g = idleMenu(false, file.prefs());
    if (!g) return state.SkipWithError("no menu");
    countAllocations(state, *g);
}
BENCHMARK(BM_MenuAllocationsPerFrame)->Arg(0)->Arg(1)->Iterations(1200);

void BM_StoreAllocationsPerFrame(benchmark::State& state) {
    StoreFile file(state.range(0) != 0);
    auto g = idleMenu(true, file.prefs());
    if (!g) return state.SkipWithError("no menu");
    countAllocations(state, *g);
}
BENCHMARK(BM_StoreAllocationsPerFrame)->Arg(0)->Arg(1)->Iterations(1200);

/// Steady flight with target marks: six targets carried along with the main camera, three
/// on screen (markers) and three off it or behind it (arrows), each logging its screen
/// point every frame. Warmed up past the log's limit, so its recycling is what is counted.
void BM_TargetMarksAllocationsPerFrame(benchmark::State& state) {
    auto g = steadyFlight();
    if (!g) return state.SkipWithError("no \"Throttle\" slider in Level1");
    engine::World& w = g->world();
    engine::Camera* cam = engine::Camera::main();
    engine::GameObject* canvas = w.findAny("UI");
    if (!cam || !canvas) return state.SkipWithError("no main camera or canvas in Level1");
    engine::GameObject& holder = w.create("targetMarks", canvas);
    holder.add<engine::RectTransform>().pixelUnits = true;
    engine::GameObject& arrow = w.create("targetArrow", canvas);
    arrow.add<engine::RectTransform>(engine::Vec2{0.5f, 0.5f}, engine::Vec2{40, 40});
    auto& image = arrow.add<engine::Image>(engine::Color::white(), "icon:down");
    arrow.setActive(false);
    auto& marks = holder.add<pointer>();
    marks.arrowPrefeb = &image;
    marks.PlayerTag = "Player";
    marks.EnemyTag = "benchTarget";
    marks.IndicatorTex = std::make_shared<engine::GuiTexture>(engine::GuiTexture{"ring", 64, 64});
    const engine::Vec3 offsets[] = {{0, 0, 60},  {8, 4, 60},    {-6, -3, 50},
                                    {0, 0, -60}, {-400, 0, 30}, {0, 500, 40}};
    for (engine::Vec3 at : offsets) {
        engine::GameObject& t = w.create("benchTarget", &cam->gameObject());
        t.tag = "benchTarget";
        t.transform().localPosition = at;
    }
    frames(*g, 1200);
    countAllocations(state, *g);
    state.counters["arrows"] = double(marks.arrowPool.size());
    if (!stillFlying()) state.SkipWithError("the flight did not stay steady while counted");
}
BENCHMARK(BM_TargetMarksAllocationsPerFrame)->Iterations(1200);

/// Building a mission scene and playing its first frame.
void BM_MissionLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto g = makeGame();
        state.ResumeTiming();
        g->loadFirstScene(static_cast<int>(state.range(0)));
        frame(*g);
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MissionLoad)->DenseRange(kLevel1, kLevel5)->Unit(benchmark::kMillisecond);

} // namespace
