/*
 * Drives the engine's calendar, clock, random, link, share, waypoint and notice code and compares
 * the results with known values, the C library or what a test callback recorded. Much of the code
 * under test keeps static state, such as the clock's offset, the log, the platform hooks and the
 * time scale, so fixtures and tests put it back for whichever test runs next. Motion and notice
 * timing come from stepping a World in frames of 1/60 second, which makes those results depend on
 * frame counts and not on the speed of the machine.
 */
#include "engine/platform/Platform.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/PlatformNotice.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <set>
#include <vector>

using namespace engine;

namespace {

// ---- date and time text ------------------------------------------------------------

struct DateCase {
    // The same moment in three forms; the test converts between them in both directions, so the
    // three must agree exactly.
    DateTime dt;
    const char* text;
    // Counted from the start of 1970 with no time zone applied, and negative before it: one second
    // earlier is -1. It needs 64 bits, since the rows for years 1 and 9999 lie far outside a
    // 32-bit range.
    int64_t seconds;
};

class DateText : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateText, RoundTripsThroughTextAndSeconds) {
    const DateCase& c = GetParam();
    EXPECT_EQ(c.dt.toText(), c.text);
    EXPECT_EQ(c.dt.toSeconds(), c.seconds);
    auto parsed = DateTime::parse(c.text);
    // Stops the test here on a failed parse, because the next line dereferences the optional.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, c.dt);
    EXPECT_EQ(DateTime::fromSeconds(c.seconds), c.dt);
}

// The rows sit on calendar edges. 2000 is a leap year because 400 divides it, while 2100 is not,
// so its 1 March follows 28 February. The two 2024 rows are 86400 seconds apart, which places 29
// February directly before 1 March. 2147483648 is one more than a signed 32-bit count can hold.
INSTANTIATE_TEST_SUITE_P(
    Calendar, DateText,
    ::testing::Values(DateCase{{1970, 1, 1, 0, 0, 0}, "01/01/1970 00:00:00", 0},
                      DateCase{{1969, 12, 31, 23, 59, 59}, "12/31/1969 23:59:59", -1},
                      DateCase{{2000, 1, 1, 0, 0, 0}, "01/01/2000 00:00:00", 946684800},
                      DateCase{{2000, 2, 29, 12, 30, 5}, "02/29/2000 12:30:05", 951827405},
                      DateCase{{2024, 2, 29, 0, 0, 0}, "02/29/2024 00:00:00", 1709164800},
                      DateCase{{2024, 3, 1, 0, 0, 0}, "03/01/2024 00:00:00", 1709251200},
                      DateCase{{2023, 12, 31, 23, 59, 59}, "12/31/2023 23:59:59", 1704067199},
                      DateCase{{2038, 1, 19, 3, 14, 8}, "01/19/2038 03:14:08", 2147483648},
                      DateCase{{2100, 3, 1, 7, 8, 9}, "03/01/2100 07:08:09", 4107568089},
                      DateCase{{1, 1, 1, 0, 0, 0}, "01/01/0001 00:00:00", -62135596800},
                      DateCase{{9999, 12, 31, 23, 59, 59}, "12/31/9999 23:59:59", 253402300799}));

TEST(DateTimeCalendar, AgreesWithTheCLibraryDayByDay) {
    // Every day from 1899 to 2101 (across the 1900 and 2100 non-leap centuries), at an
    // odd time of day, against timegm.
    std::tm tm{};
    // tm_year counts from 1900, so -1 means 1899.
    tm.tm_year = -1;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_hour = 13;
    tm.tm_min = 7;
    tm.tm_sec = 42;
    int64_t previous = 0;
    // 202 * 366 is 73932 days, a little more than 202 real years, so the walk ends in June 2101,
    // past the missing leap day of 2100.
    for (int i = 0; i < 202 * 366; ++i) {
        std::tm day = tm;
        // Pushes the day of the month far out of range on purpose. With i = 31 it becomes 32,
        // which timegm folds into 1 February 1899.
        day.tm_mday += i;
        const int64_t expected = timegm(&day); // normalises `day` too
        // Must follow the timegm call, which turns the oversized day into a real date. The
        // additions are needed because tm holds years since 1900 and months from 0.
        DateTime dt{day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, day.tm_hour, day.tm_min, day.tm_sec};
        ASSERT_EQ(dt.toSeconds(), expected) << dt.toText();
        ASSERT_EQ(DateTime::fromSeconds(expected), dt) << dt.toText();
        // The first day has no predecessor to compare with; from then on a step of other than
        // 86400 would mean a day was skipped or repeated in the reference itself.
        if (i > 0) {
            ASSERT_EQ(expected - previous, 86400);
        }
        previous = expected;
    }
}

TEST(DateTimeParse, RejectsAnythingButTheExactFormat) {
    const char* bad[] = {
        "",
        "garbage",
        "02/29/2023 12:00:00", // not a leap year
        "02/29/1900 12:00:00", // century, not a leap year
        "04/31/2024 00:00:00",
        "13/01/2024 00:00:00",
        "00/10/2024 00:00:00",
        "01/00/2024 00:00:00",
        "01/32/2024 00:00:00",
        "01/01/0000 00:00:00",
        "01/01/2024 24:00:00",
        "01/01/2024 23:60:00",
        "01/01/2024 23:59:60",
        "01/01/2024 00:00:00 ",
        " 01/01/2024 00:00:00",
        "01/01/2024 00:00:00Z",
        "01/01/2024 00:00",
        "1/1/2024 0:00:00",
        "01-01-2024 00:00:00",
        "01/01/2024T00:00:00",
        "+1/01/2024 00:00:00",
        "01/01/2024 -1:00:00",
        "2024-01-01 00:00:00",
        "ab/cd/efgh ij:kl:mn",
    };
    for (const char* t : bad) EXPECT_FALSE(DateTime::parse(t).has_value()) << '"' << t << '"';
    // Exactly 19 characters, the length of a valid text, but the last one is a NUL in place of a
    // digit. A length check alone would let it through.
    EXPECT_FALSE(DateTime::parse(std::string_view("01/01/2024 00:00:0\0", 19)).has_value());
    // A valid text followed by a NUL, 20 characters in all. Code that read it as a C string would
    // stop at the NUL and accept it.
    EXPECT_FALSE(DateTime::parse(std::string("01/01/2024 00:00:00\0", 20)).has_value());
}

// ---- clock -------------------------------------------------------------------------------

class ClockTest : public ::testing::Test {
protected:
    // Freezing and the offset are static, so both are cleared before a test as well as after it; a
    // leftover advance would shift the expected times.
    void SetUp() override {
        Clock::unfreeze();
        Clock::resetOffset();
    }
    void TearDown() override {
        Clock::unfreeze();
        Clock::resetOffset();
    }
};

TEST_F(ClockTest, FollowsTheMachineLocalTimePlusTheOffset) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ASSERT_NE(localtime_r(&t, &tm), nullptr);
    // The local calendar fields go straight into toSeconds, so this counts local wall time and not
    // UTC. Comparing the clock with the raw time_t would be wrong by the zone's offset.
    const int64_t machine =
        DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec}.toSeconds();
    // The two clocks are read at different moments, so a second may turn between them; the margin
    // of 2 absorbs that.
    EXPECT_NEAR(static_cast<double>(Clock::nowSeconds()), static_cast<double>(machine), 2.0);
    Clock::advance(330);
    EXPECT_NEAR(static_cast<double>(Clock::nowSeconds()), static_cast<double>(machine + 330), 2.0);
    EXPECT_EQ(Clock::now(), DateTime::fromSeconds(Clock::nowSeconds()));
}

TEST_F(ClockTest, FrozenClockMovesOnlyWithFramesAndAdvance) {
    Clock::freezeAtMachineTime();
    ASSERT_TRUE(Clock::frozen());
    const int64_t start = Clock::nowSeconds();
    const DateTime startDate = Clock::now();

    // Sixty rounded sixtieths need not add up to exactly 1.0, yet they must count as one full
    // second.
    for (int i = 0; i < 60; ++i) Clock::tick(1.0 / 60.0);
    EXPECT_EQ(Clock::nowSeconds(), start + 1);
    Clock::advance(360); // one energy refill step
    EXPECT_EQ(Clock::nowSeconds(), start + 361);
    // Advancing works backwards too: 1 ticked second + 360 - 61 leaves the clock 300 past the
    // start.
    Clock::advance(-61);
    EXPECT_EQ(Clock::nowSeconds(), start + 300);
    Clock::tick(0.4);
    EXPECT_EQ(Clock::nowSeconds(), start + 300); // whole seconds only
    // The 0.4 from the earlier tick must have been kept, since 0.6 alone would not complete a
    // second.
    Clock::tick(0.6);
    EXPECT_EQ(Clock::nowSeconds(), start + 301);

    // The stored text of "now" reads back as the same moment.
    auto back = DateTime::parse(Clock::now().toText());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->toSeconds(), start + 301);
    EXPECT_EQ(DateTime::fromSeconds(startDate.toSeconds() + 301), *back);

    // Drops what advance added, 360 - 61 = 299, but keeps the ticked time: 301 - 299 = 2, one
    // second from the sixty frames and one from 0.4 + 0.6.
    Clock::resetOffset();
    EXPECT_EQ(Clock::nowSeconds(), start + 2);
}

// ---- random ------------------------------------------------------------------------------

TEST(RandomTest, RangesStayInsideAndRepeatUnderASeed) {
    // Puts three kinds of draw in one vector, so equality also checks that mixing the calls
    // repeats in the same order. A double holds an int or a float exactly, so nothing is lost by
    // storing them this way.
    auto draw = [](uint64_t seed) {
        Random::seed(seed);
        std::vector<double> out;
        for (int i = 0; i < 2000; ++i) {
            out.push_back(Random::range(3, 10));
            out.push_back(Random::range(-2.5f, 4.0f));
            out.push_back(Random::value());
        }
        return out;
    };
    const auto a = draw(42), b = draw(42), c = draw(43);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);

    std::set<int> ints;
    // Steps by three because a round stored its draws as integer, bounded float, then value().
    for (size_t i = 0; i < a.size(); i += 3) {
        const int v = static_cast<int>(a[i]);
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 10); // the top is exclusive
        ints.insert(v);
        EXPECT_GE(a[i + 1], -2.5);
        EXPECT_LE(a[i + 1], 4.0);
        EXPECT_GE(a[i + 2], 0.0);
        EXPECT_LE(a[i + 2], 1.0);
    }
    // The values are 3 to 9. With 2000 draws a missing one would point to a faulty range and not
    // to bad luck, and the fixed seed makes the outcome repeatable.
    EXPECT_EQ(ints.size(), 7u); // every value of the range comes up

    // An integer range that is empty or reversed gives back its first argument, so callers need no
    // check of their own.
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(5, 2), 5);
    EXPECT_EQ(Random::range(1.5f, 1.5f), 1.5f);
    for (int i = 0; i < 100; ++i) {
        // The width, INT_MAX - INT_MIN, does not fit in an int, so a plain signed subtraction
        // would overflow here.
        const int wide = Random::range(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
        // Reversed float bounds behave differently from integer ones: the result still falls
        // between the two.
        const float reversed = Random::range(2.0f, -2.0f);
        EXPECT_GE(reversed, -2.0f);
        EXPECT_LE(reversed, 2.0f);
    }
}

TEST(RandomTest, IntegerRangeIsEven) {
    Random::seed(7);
    int counts[4] = {};
    const int n = 40000;
    for (int i = 0; i < n; ++i) ++counts[Random::range(0, 4)];
    // Expects 10000 hits per value, give or take 1000. Chance alone spreads a count by roughly 87,
    // so a miss means real bias.
    for (int c : counts) EXPECT_NEAR(c, n / 4, n / 40);
}

// ---- share, links, quit --------------------------------------------------------------------

class PlatformHooks : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clear();
        Platform::lastUrl.clear();
        Platform::lastShare.clear();
    }
    void TearDown() override {
        // The hooks can hold lambdas that capture a test's locals by reference. Left installed,
        // they would be called after those locals are gone.
        Platform::openUrlHook = nullptr;
        Platform::clipboardHook = nullptr;
        Platform::clearQuit();
        Log::setEcho(true);
    }
};

TEST_F(PlatformHooks, OpensOnlyWebLinks) {
    std::vector<std::string> opened;
    // Takes the browser's place and records what would be opened, so a refusal can be proved by
    // the list not growing.
    Platform::openUrlHook = [&](const std::string& u) {
        opened.push_back(u);
        return true;
    };
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.com/store?id=vantorel", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/privacy", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(document.cookie)", false},
        {"market://details?id=vantorel", false},
        {"https://", false},
        {"http:///etc/passwd", false},
        {"https://exa mple.com", false},
        {"https://example.com\n; rm -rf ~", false},
        {" https://example.com", false},
        {"-https://example.com", false},
        {"httpsx://example.com", false},
        {"", false},
    };
    for (auto& c : cases) {
        // Starts each row with an empty log, because a refusal is expected to leave exactly one
        // line.
        Log::clear();
        const size_t before = opened.size();
        EXPECT_EQ(Platform::openUrl(c.url), c.ok) << c.url;
        if (c.ok) {
            ASSERT_EQ(opened.size(), before + 1) << c.url;
            EXPECT_EQ(opened.back(), c.url);
            EXPECT_EQ(Platform::lastUrl, c.url);
        } else {
            EXPECT_EQ(opened.size(), before) << c.url;
            // A refused link must not be recorded as the last one opened.
            EXPECT_NE(Platform::lastUrl, c.url);
            ASSERT_EQ(Log::lines().size(), 1u) << c.url;
            EXPECT_NE(Log::lines()[0].find("Refused"), std::string::npos);
            EXPECT_EQ(Log::lines()[0].find('\n'), std::string::npos); // no forged second line
        }
    }
}

TEST_F(PlatformHooks, WithoutABrowserALinkIsALogLine) {
    // With no hook installed the call still reports success, and the log is where the address can
    // be found.
    EXPECT_TRUE(Platform::openUrl("https://example.com/privacy"));
    EXPECT_TRUE(Log::contains("https://example.com/privacy"));
    Platform::openUrlHook = [](const std::string&) { return false; };
    EXPECT_FALSE(Platform::openUrl("https://example.com/other")); // the browser's answer counts
}

TEST_F(PlatformHooks, ShareWritesTheLineAndTheClipboard) {
    std::string clip;
    Platform::share("Vantorel", "Fly with me");
    EXPECT_TRUE(Log::contains("Share: Vantorel: Fly with me"));
    // Assigning the view to a string copies the characters, so clip does not depend on the view
    // after the call. The hook receives the text without the title.
    Platform::clipboardHook = [&](std::string_view t) { clip = t; };
    Platform::share("Vantorel", "https://example.com/app");
    EXPECT_EQ(clip, "https://example.com/app");
    EXPECT_EQ(Platform::lastShare, "https://example.com/app");
}

TEST_F(PlatformHooks, QuitRaisesTheFlag) {
    // Relies on TearDown lowering the flag after earlier tests, since SetUp does not touch it.
    EXPECT_FALSE(Platform::quitRequested());
    Platform::quit();
    EXPECT_TRUE(Platform::quitRequested());
    Platform::clearQuit();
    EXPECT_FALSE(Platform::quitRequested());
}

// ---- waypoint mover ------------------------------------------------------------------------

class Mover : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        obj = &world.create("rival");
        mover = &obj->add<WaypointMover>();
        // Three legs of 10 units starting at the origin: along z, along x, then back along z. At
        // speed 10 a leg takes one second.
        mover->waypoints = {{0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
        mover->speed = 10;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60.0f);
    }
    World world;
    // Both pointers borrow from world, which must outlive their use.
    GameObject* obj = nullptr;
    WaypointMover* mover = nullptr;
};

TEST_F(Mover, ReachesEachWaypointInOrderAtItsSpeed) {
    mover->moveOnStart = true;
    std::vector<int> order{mover->currentWaypoint()};
    std::vector<int> framesAt;
    // 240 frames are four seconds, one more than the three legs take, so the mover also has time
    // to go wrong after finishing.
    for (int f = 1; f <= 240; ++f) {
        frames(1);
        if (mover->currentWaypoint() != order.back()) {
            order.push_back(mover->currentWaypoint());
            framesAt.push_back(f);
        }
        if (f == 30) { // half way along the first leg, facing it
            EXPECT_NEAR(obj->transform().position().z, 5.0f, 0.2f);
            EXPECT_NEAR(obj->transform().forward().z, 1.0f, 1e-3f);
        }
        if (f == 90) { // half way along the second leg, turned to face it
            EXPECT_NEAR(obj->transform().position().x, 5.0f, 0.2f);
            EXPECT_NEAR(obj->transform().forward().x, 1.0f, 1e-3f);
        }
    }
    // The index runs one past the last waypoint; 3 is the state after all three have been reached.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(framesAt.size(), 3u);
    // 10 units at 10 per second: one second (60 frames) a leg, give or take a frame.
    for (size_t i = 0; i < framesAt.size(); ++i) EXPECT_NEAR(framesAt[i], 60 * (i + 1) + 1, 1);
    EXPECT_TRUE(mover->finished());
    EXPECT_FALSE(mover->moving());
    EXPECT_EQ(obj->transform().position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(WaypointMover::instance.get(), mover);
}

TEST_F(Mover, WaitsForStartAndFollowsSpeedAndTimeScale) {
    frames(30);
    EXPECT_EQ(obj->transform().position(), Vec3{});
    EXPECT_EQ(mover->currentWaypoint(), 0);

    mover->startMoving();
    // Replaces the speed of 10 set up by the fixture, so 60 frames cover 5 units and not 10.
    mover->changeSpeed(5);
    frames(60);
    EXPECT_NEAR(obj->transform().position().z, 5.0f, 0.1f);

    Time::timeScale = 0;
    frames(60);
    EXPECT_NEAR(obj->transform().position().z, 5.0f, 0.1f);
    // Must come back before the stop is tested, or the zero time scale would hold the object still
    // and hide a stopMoving that did nothing.
    Time::timeScale = 1;

    mover->stopMoving();
    frames(60);
    EXPECT_NEAR(obj->transform().position().z, 5.0f, 0.1f);
}

TEST_F(Mover, LoopsBackToTheFirstWaypoint) {
    mover->loop = true;
    mover->speed = 60; // a 10-unit leg in 10 frames
    mover->startMoving();
    std::vector<int> seen;
    // The way back from the last waypoint to the first is diagonal, about 14.1 units or 15 frames.
    // Three legs of 10 frames and that one take about 45, so 80 frames are enough to see the index
    // wrap and go on to 1.
    for (int f = 0; f < 80; ++f) {
        frames(1);
        if (seen.empty() || seen.back() != mover->currentWaypoint()) seen.push_back(mover->currentWaypoint());
    }
    // Guards the slice of five elements below.
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ((std::vector<int>(seen.begin(), seen.begin() + 5)), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_TRUE(mover->moving());

    // A path whose points coincide must not hang the frame.
    mover->waypoints = {{1, 1, 1}, {1, 1, 1}};
    // About 16.7 units a frame, more than the distance to the point from anywhere on the old
    // route. The first frame therefore arrives with motion to spare while looping is still on, and
    // the next legs have no length to use it up.
    mover->speed = 1000;
    frames(5);
    EXPECT_EQ(obj->transform().position(), (Vec3{1, 1, 1}));
}

} // namespace

TEST_F(PlatformHooks, BrowserGetsOnlyHttpsLinksToTheGamesHosts) {
    // A link's host must equal one of these in full, ignoring case; sharing a beginning or an
    // ending is not enough.
    const std::vector<std::string> hosts = {"vantorel.example.com", "help.example.org"};
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://vantorel.example.com/privacy", true},
        {"https://VANTOREL.example.COM/games?x=1#top", true},
        {"HTTPS://help.example.org", true},
        {"https://help.example.org?q", true},
        {"http://vantorel.example.com/privacy", false},      // not https
        {"https://evil.example.com/", false},                // another host
        {"https://vantorel.example.com.evil.net/", false},   // a host that only starts alike
        {"https://x.vantorel.example.com/", false},          // nor a subdomain
        {"https://vantorel.example.com@evil.net/", false},   // a user name hiding the host
        {"https://vantorel.example.com:8443/", false},       // a port
        {"https://vantorel%2eexample.com/", false},          // an escaped host
        {"https://vantorel.example.com/a b", false},         // spaces
        {"https://vantorel.example.com/\n;rm -rf ~", false}, // control characters
        {"https://vantorel.example.com/\\..\\", false},      // back slashes
        {"https://vantorel.example.com/\xc3\xa9", false},    // bytes a shell or browser may read otherwise
        {"file:///etc/passwd", false},
        {"https://", false},
        {"", false},
    };
    // Asks for the verdict alone, so no hook is needed and nothing is opened.
    for (const auto& c : cases) EXPECT_EQ(Platform::linkAllowed(c.url, hosts), c.ok) << c.url;
    EXPECT_FALSE(Platform::linkAllowed("https://vantorel.example.com/", {})) << "no hosts, no links";
}

TEST(PlatformNoticeStrip, ShowsEachNoticeForAFewRealSecondsEvenWhilePaused) {
    Time::reset();
    World world;
    world.makeCurrent();
    Platform::showNotice("an old one"); // from before the game: not shown
    GameObject& root = PlatformNotice::create(world);
    auto* notice = root.get<PlatformNotice>();
    ASSERT_TRUE(notice && notice->strip.get() && notice->label);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60.0f);
    };
    // Gives the strip a few frames in which the earlier notice would show up if it were picked up.
    frames(3);
    EXPECT_FALSE(notice->strip.get()->activeSelf());

    Time::timeScale = 0; // a paused mission still counts the notice down
    Platform::showNotice("Copied to the clipboard");
    frames(1);
    EXPECT_TRUE(notice->strip.get()->activeSelf());
    EXPECT_EQ(notice->label->text, "Copied to the clipboard");
    EXPECT_FALSE(notice->strip.get()->get<Image>()->raycastTarget) << "it takes no touches";
    // Two seconds. Showing the text again restarts the count, so after 120 more frames the strip
    // is still up although four seconds have passed since the first call. Another 40 make 160
    // frames, about 2.7 seconds after the second call, and it must be gone.
    frames(120);
    Platform::showNotice("Copied to the clipboard"); // the same again starts over
    frames(120);
    EXPECT_TRUE(notice->strip.get()->activeSelf());
    frames(40);
    EXPECT_FALSE(notice->strip.get()->activeSelf());
    // The time scale is static and no fixture restores it here; left at 0 it would freeze motion
    // in later tests that do not reset it.
    Time::timeScale = 1;
}
