// Games played one after another in one process: each starts as a fresh program would.
// Nothing of an earlier game (class-level fields, pools, the clock, the random numbers,
// the ads SDK, input held, the platform's notices) may change how the next one plays, or
// a replay watched after a flight in the window would end somewhere else.
#include "app/App.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string scenario(const char* name) {
    std::ifstream f(std::string(VANTOREL_SOURCE_DIR) + "/tests/scenarios/" + name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

/// Plays `script` in a new game, on a clock stopped at a fixed moment; the end state's digest.
std::string play(const std::string& script, const char* name) {
    app::Options o;
    o.prefs = ":memory:";
    o.script = name;
    engine::Clock::freezeAt(1.7e9);
    app::Game game(o);
    std::ostringstream out;
    app::ScenarioRunner runner(game, out);
    std::istringstream in(script);
    EXPECT_TRUE(runner.load(in, name)) << out.str();
    EXPECT_EQ(runner.run(), 0) << out.str();
    return app::stateDigest(game);
}

TEST(Sessions, AGamePlaysAlikeWhateverWasPlayedBeforeItInTheProcess) {
    // The whole loop (splash, ads, menu, store, a mission and back), a rescue and race on
    // random scenery, a revive paid by a rewarded video, a pause in a revive.
    const char* names[] = {"whole_loop.vtest", "level5_rescue_race.vtest", "level1_crash_revive.vtest",
                           "level1_pause_during_revive.vtest", "store_buying.vtest"};
    std::vector<std::string> first;
    for (const char* n : names) first.push_back(play(scenario(n), n));
    // Again, in the opposite order, each after every other.
    for (int i = static_cast<int>(std::size(names)) - 1; i >= 0; --i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(play(scenario(names[i]), names[i]), first[static_cast<size_t>(i)]);
    }
}

TEST(Sessions, EveryScenarioEndsAlikeAfterAllTheOthers) {
    std::vector<std::string> names;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(VANTOREL_SOURCE_DIR) + "/tests/scenarios"))
        if (e.path().extension() == ".vtest") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_GT(names.size(), 20u);
    std::vector<std::string> first;
    for (const std::string& n : names) first.push_back(play(scenario(n.c_str()), n.c_str()));
    for (size_t i = names.size(); i-- > 0;) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(play(scenario(names[i].c_str()), names[i].c_str()), first[i]);
    }
}

TEST(Sessions, AQuitOrANoticeOfAnEarlierGameDoesNotCarryOver) {
    engine::Platform::quit();
    engine::Platform::showNotice("Copied to the clipboard");
    const std::string after = play("scene Menu\nframes 30\n", "after");
    EXPECT_FALSE(engine::Platform::quitRequested());
    EXPECT_EQ(after, play("scene Menu\nframes 30\n", "again"));
}

} // namespace
