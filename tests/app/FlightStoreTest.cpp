// The one place flights are kept: the same names and answers from files (the window build,
// and the browser's flights folder) and from memory (a store kept in memory); a damaged,
// foreign or over-long flight is never handed out, and a change is told to the page.
#include "app/FlightStore.h"
#include "app/LastFlight.h"
#include "app/Replay.h"
#include "engine/core/Log.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string flightText(const std::string& digest) {
    return "replay " + std::to_string(app::kReplayFormat) + " " + app::quoted(app::gameVersion()) +
           "\nseed 1\nflight \"Level1\"\ninput key down Shift\nframes 30\ndigest \"" + digest + "\"\n";
}

class FlightStores : public apptest::InTempFolder, public ::testing::WithParamInterface<bool> {
protected:
    FlightStores() : InTempFolder("vantorel-flights") {}
    bool files() const { return GetParam(); }
};

TEST_P(FlightStores, KeepReadListAndRemoveByName) {
    app::FlightStore store(files() ? dir.string() : std::string());
    EXPECT_EQ(store.inMemory(), !files());
    std::vector<std::string> told;
    store.onChange = [&](const std::string& name) { told.push_back(name); };

    EXPECT_FALSE(store.read(app::kLastFlight));
    EXPECT_FALSE(store.offered(app::kLastFlight));
    EXPECT_TRUE(store.list().empty());

    const std::string last = flightText("0123456789abcdef");
    const std::string best = flightText("fedcba9876543210");
    ASSERT_TRUE(store.write(app::kLastFlight, last));
    ASSERT_TRUE(store.write(app::bestFlightName("time", 3), best));
    EXPECT_EQ(store.read(app::kLastFlight).value_or(""), last);
    EXPECT_TRUE(store.offered(app::kLastFlight)) << "a flight written after a miss is offered";
    EXPECT_EQ(store.read("best-time-3").value_or(""), best);
    EXPECT_FALSE(store.offered("best-landing-3"));
    EXPECT_EQ(store.list(), (std::vector<std::string>{"best-time-3", "last"}));
    if (files()) {
        // The window's file names, beside the save file.
        EXPECT_EQ(store.pathOf(app::kLastFlight), app::lastFlightPath((dir / "progress.db").string()));
        EXPECT_EQ(store.pathOf("best-time-3"),
                  app::bestFlightPath(app::lastFlightPath((dir / "progress.db").string()), "time", 3));
        EXPECT_TRUE(fs::exists(dir / "last-flight.vrec"));
        EXPECT_TRUE(fs::exists(dir / "best-time-3.vrec"));
        EXPECT_FALSE(fs::exists(dir / "last-flight.vrec.part"));
    } else {
        EXPECT_EQ(store.pathOf(app::kLastFlight), "");
        EXPECT_TRUE(fs::is_empty(dir)) << "nothing on disk";
    }

    // A new flight replaces the old under its name.
    ASSERT_TRUE(store.write(app::kLastFlight, best));
    EXPECT_EQ(store.read(app::kLastFlight).value_or(""), best);
    store.remove("best-time-3");
    store.remove("best-time-3"); // twice: nothing more to tell
    EXPECT_FALSE(store.offered("best-time-3"));
    EXPECT_EQ(store.list(), (std::vector<std::string>{"last"}));
    EXPECT_EQ(told, (std::vector<std::string>{"last", "best-time-3", "last", "best-time-3"}));

    // Names become file names: only ours are taken.
    EXPECT_FALSE(store.write("../progress.db", last));
    EXPECT_FALSE(store.write("", last));
    EXPECT_FALSE(store.read("../progress.db"));
}

TEST_P(FlightStores, ADamagedForeignOrTooLongFlightIsNotOffered) {
    app::FlightStore store(files() ? dir.string() : std::string());
    const std::string good = flightText("0123456789abcdef");
    const struct {
        const char* what;
        std::string text;
        const char* why;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "it is damaged or cut short"},
        {"another version", "replay 1 \"0.0\"\n" + good.substr(good.find('\n') + 1),
         "recorded by another version"},
        {"garbage", std::string("\x01\x02\xff\n\"", 5), "recorded by another version"},
        {"too many steps",
         good.substr(0, good.rfind("digest")) + "frames 2147483647\ndigest \"0123456789abcdef\"\n",
         "longer than a kept flight can be"},
        {"more than 8 MiB",
         good.substr(0, good.rfind("digest")) + std::string(app::FlightStore::kMaxFlightBytes, '#') +
             "\ndigest \"0123456789abcdef\"\n",
         "larger than a kept flight can be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Log::clear();
        ASSERT_TRUE(store.write(app::kLastFlight, c.text));
        EXPECT_FALSE(store.offered(app::kLastFlight));
        EXPECT_FALSE(store.read(app::kLastFlight));
        EXPECT_TRUE(engine::Log::contains(std::string("last flight kept in ") +
                                          (files() ? store.pathOf(app::kLastFlight) : "memory") +
                                          " is not offered: "));
        EXPECT_TRUE(engine::Log::contains(c.why))
            << (engine::Log::lines().empty() ? "" : engine::Log::lines().back());
        EXPECT_EQ(store.list(), (std::vector<std::string>{"last"})) << "listed, not offered";
    }
    // Said once: a menu asking again and again logs nothing more.
    engine::Log::clear();
    EXPECT_FALSE(store.read(app::kLastFlight));
    EXPECT_FALSE(store.offered(app::kLastFlight));
    EXPECT_TRUE(engine::Log::lines().empty());
    // A good one written over it is offered again.
    ASSERT_TRUE(store.write(app::kLastFlight, good));
    EXPECT_TRUE(store.offered(app::kLastFlight));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FlightStores, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Files" : "Memory"; });

// A file damaged on disk, behind the store's back (a crash, a disk fault), is found at the
// next start: a fresh store over the same folder does not offer it.
TEST(FlightStoreFiles, AFileDamagedOnDiskIsNotOfferedByTheNextStart) {
    const fs::path dir = apptest::makeTempFolder("vantorel-flights");
    ASSERT_FALSE(dir.empty());
    {
        app::FlightStore store(dir.string());
        ASSERT_TRUE(store.write("best-landing-2", flightText("0123456789abcdef")));
        ASSERT_TRUE(store.offered("best-landing-2"));
    }
    fs::resize_file(dir / "best-landing-2.vrec", 40);
    app::FlightStore again(dir.string());
    engine::Log::clear();
    EXPECT_FALSE(again.offered("best-landing-2"));
    EXPECT_TRUE(engine::Log::contains("is not offered: it is damaged or cut short"));
    EXPECT_EQ(again.list(), (std::vector<std::string>{"best-landing-2"}));
    fs::remove_all(dir);
}

} // namespace
