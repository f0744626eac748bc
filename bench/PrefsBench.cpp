// The cost of a saved-progress write as a frame pays it: one changed value committed to
// the file, as the cash pickups and the energy meter do. Reported as p50, p99 and p99.9
// of single writes over a long run, so the rare slow one (a log checkpoint) shows. Writes
// come with a gap between them (Arg 1, in microseconds) as frames space them in play; a
// gap of 0 writes back to back. Arg 2 is the writes between scene loads (where the store
// folds its log into the file, outside the timed writes); 0 means none at all, so only the
// store's own bound on the log applies.
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

void BM_PrefsWriteLatency(benchmark::State& state) {
    std::string tmpl = (fs::temp_directory_path() / "vantorel-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::Log::setEcho(false);
    engine::Prefs::open(tmpl + "/progress.db");
    const int writes = static_cast<int>(state.range(0));
    const auto gap = std::chrono::microseconds(state.range(1));
    const int sceneEvery = static_cast<int>(state.range(2));
    std::vector<double> us;
    us.reserve(static_cast<size_t>(writes));
    int32_t cash = 0;
    for (auto _ : state) {
        us.clear();
        for (int i = 0; i < writes; ++i) {
            if (sceneEvery > 0 && i % sceneEvery == sceneEvery - 1) engine::Prefs::sceneLoaded();
            auto t0 = std::chrono::steady_clock::now();
            engine::Prefs::setInt("p_Cash", ++cash);
            if (i % 8 == 0) engine::Prefs::setInt("health_Index", cash % 10);
            engine::Prefs::poll();
            us.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            if (gap.count() > 0) std::this_thread::sleep_for(gap);
        }
    }
    std::sort(us.begin(), us.end());
    auto at = [&](double q) {
        return us[std::min(us.size() - 1, static_cast<size_t>(q * double(us.size())))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["p99.9_us"] = at(0.999);
    state.counters["max_us"] = us.back();
    engine::Prefs::close();
    engine::Log::setEcho(true);
    std::error_code ec;
    fs::remove_all(tmpl, ec);
}
BENCHMARK(BM_PrefsWriteLatency)
    ->Args({20000, 0, 0})
    ->Args({20000, 250, 0})
    ->Args({20000, 0, 2000})
    ->Args({20000, 250, 2000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
