// A mission's bests in the saved-progress store: each kept on its own, and a bests record
// damaged on the disk handled as any damaged record is.
#include "missions/MissionBests.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include "tests/engine/PrefsDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using engine::Log;
using engine::Prefs;
namespace fs = std::filesystem;

namespace {

using enginetest::readBytes;
using enginetest::writeBytes;

TEST(MissionBests, EachBestIsKeptOnItsOwn) {
    struct Case {
        const char* name;
        MissionBests kept, flight, after;
        bool time, landing, stars; // "NEW BEST"
    };
    const Case cases[] = {
        {"first completion sets all, no news", {}, {900, 60, 2}, {900, 60, 2}, false, false, false},
        {"faster, worse landing", {900, 70, 2}, {800, 40, 2}, {800, 70, 2}, true, false, false},
        {"slower, better landing, more stars", {900, 70, 2}, {950, 80, 3}, {900, 80, 3}, false, true, true},
        {"a landing of 0 still beats none", {900, -1, 1}, {950, 0, 1}, {900, 0, 1}, false, false, false},
        {"no touchdown keeps the landing", {900, 70, 2}, {950, -1, 1}, {900, 70, 2}, false, false, false},
        {"a tie is no news", {900, 70, 2}, {900, 70, 2}, {900, 70, 2}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::openMemory();
        if (c.kept.time) Prefs::setInt("best_Time_3", c.kept.time);
        if (c.kept.landing != MissionBests::kNoLanding) Prefs::setInt("best_Landing_3", c.kept.landing);
        if (c.kept.stars) Prefs::setInt("best_Stars_3", c.kept.stars);
        const MissionBests::Improved news = MissionBests::record(3, c.flight);
        const MissionBests b = MissionBests::load(3);
        EXPECT_EQ(b.time, c.after.time);
        EXPECT_EQ(b.landing, c.after.landing);
        EXPECT_EQ(b.stars, c.after.stars);
        EXPECT_EQ(news.time, c.time);
        EXPECT_EQ(news.landing, c.landing);
        EXPECT_EQ(news.stars, c.stars);
        EXPECT_EQ(MissionBests::load(2).time, 0) << "another mission's bests are its own";
    }
    Prefs::close();
}

TEST(MissionBests, LandingScoreWeighsSinkCentrelineAndStop) {
    EXPECT_EQ(MissionBests::landingScore(0, 0, 0, 100), 100);
    EXPECT_EQ(MissionBests::landingScore(1.5f, 0, 0, 100), 75);
    EXPECT_EQ(MissionBests::landingScore(0, 5, 0, 100), 88);
    EXPECT_EQ(MissionBests::landingScore(0, 0, -25, 100), 88);
    EXPECT_EQ(MissionBests::landingScore(9, 40, 80, 100), 0) << "each part floors at nothing";
}

// One bit of a bests record flipped on the disk reads as another time a flight could have
// set (844 -> 845): only the record's checksum finds it. The file is then damaged like any
// other: kept aside, the last good copy restored, the usual notice, and the progress kept.
TEST(MissionBests, ABestDamagedOnTheDiskRestoresTheLastGoodCopy) {
    std::string tmpl = (fs::temp_directory_path() / "vantorel-bests-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const std::string path = (dir / "progress.db").string();
    Log::setEcho(false);

    ASSERT_TRUE(Prefs::open(path));
    Prefs::setInt("p_Cash", 5000);
    Prefs::setInt("level_Unlocked", 2);
    MissionBests::record(1, {900, 69, 3});
    Prefs::sceneLoaded(); // the last good copy
    MissionBests::record(1, {844, 65, 3});
    Prefs::close();

    std::string b = readBytes(path);
    const std::string needle = std::string("best_Time_1") + '\x03' + '\x4c';
    const size_t at = b.find(needle);
    ASSERT_NE(at, std::string::npos);
    b[at + needle.size() - 1] ^= 1;
    writeBytes(path, b);

    ASSERT_TRUE(Prefs::open(path));
    EXPECT_EQ(Prefs::notice(), "Saved progress was damaged: the last good copy was restored");
    const MissionBests kept = MissionBests::load(1);
    EXPECT_EQ(kept.time, 900) << "the copy's time, never the flipped one";
    EXPECT_EQ(kept.landing, 69);
    EXPECT_EQ(kept.stars, 3);
    EXPECT_EQ(Prefs::getInt("p_Cash"), 5000);
    EXPECT_EQ(Prefs::getInt("level_Unlocked"), 2);
    Prefs::close();
    Log::setEcho(true);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
