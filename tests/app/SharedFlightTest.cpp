// Shared flights: real recorded flights go through the file and the link and come back
// byte for byte; a file or link cut short, changed, from a newer game, foreign, empty or
// far too large is refused with the reason a player reads.
#include "app/SharedFlight.h"
#include "app/LastFlight.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "engine/scenes/Scenes.h"
#include "engine/ui/DeviceInput.h"

#include "RunProgram.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using app::FlightRefusal;

namespace {

using apptest::readAll;

void putU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}
/// The header's checksum made good again after a change to it.
void resealHeader(std::string& s) {
    putU32(s, 18, app::crc32(std::string_view(s).substr(0, 18)));
}

/// A flight recorded by the real program from a scenario, once per test run.
const std::string& recorded(const char* name) {
    static std::map<std::string, std::string> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    const fs::path rec =
        fs::temp_directory_path() / ("vantorel-shared-" + std::to_string(getpid()) + "-" + name);
    const apptest::Result r =
        apptest::runProgram({"--headless", "--prefs", ":memory:", "--record", rec.string(), "--script",
                             std::string(VANTOREL_SOURCE_DIR) + "/tests/scenarios/" + name},
                            120);
    EXPECT_EQ(r.code, 0) << r.out;
    std::string text = readAll(rec);
    fs::remove(rec);
    return made.emplace(name, std::move(text)).first->second;
}

std::string replayText(const std::string& body) {
    return "replay " + std::to_string(app::kReplayFormat) + " \"" + app::gameVersion() + "\"\n" + body;
}

/// A minute of mission 1 flown live, as the window keeps it: a finger on the stick that
/// moves every frame, the throttle and the gear on keys.
const std::string& liveFlight() {
    static std::string kept;
    if (!kept.empty()) return kept;
    app::Options o;
    o.prefs = ":memory:";
    o.ads = "fill=0";
    app::LiveSession live(o, nullptr, "", true);
    EXPECT_TRUE(live.start());
    auto steps = [&](int n, const std::function<void(int)>& input) {
        for (int i = 0; i < n; ++i)
            live.step([&] {
                if (input) input(i);
                engine::DeviceInput::frame(app::ScenarioRunner::kFrameTime);
                return true;
            });
    };
    steps(200, {});
    std::ostringstream log;
    app::ScenarioRunner menu(live.game(), log);
    std::istringstream in("tap play\nwait 0.2\ntap select_to_level\ntap start\n");
    EXPECT_TRUE(menu.load(in, "menu"));
    EXPECT_EQ(menu.run(), 0) << log.str();
    for (int i = 0; i < 600 && !live.flying(); ++i) steps(1, {});
    EXPECT_TRUE(live.flying());
    steps(3600, [](int i) {
        using engine::DeviceInput;
        const engine::Vec2 at{200.0f + 60.0f * std::sin(float(i) * 0.013f),
                              180.0f + 40.0f * std::sin(float(i) * 0.021f)};
        if (i == 0)
            DeviceInput::pointer(1, engine::TouchPhase::Began, at);
        else if (i == 3599)
            DeviceInput::pointer(1, engine::TouchPhase::Ended, at);
        else if (i % 2 == 0)
            DeviceInput::pointer(1, engine::TouchPhase::Moved, at);
        if (i == 10) DeviceInput::key(engine::Key::Shift, true);
        if (i == 90) DeviceInput::key(engine::Key::Shift, false);
        if (i == 400) DeviceInput::key(engine::Key::G, true);
        if (i == 401) DeviceInput::key(engine::Key::G, false);
    });
    live.finish();
    kept = live.keptFlight();
    EXPECT_FALSE(kept.empty());
    return kept;
}

} // namespace

TEST(SharedFlight, ALiveFlightPacksSmallAndReplaysToItsEndAfterTheTrip) {
    const std::string& text = liveFlight();
    ASSERT_GT(text.size(), 20000u);
    const std::string link = app::flightLink(app::packFlight(text));
    ASSERT_FALSE(link.empty());
    std::printf("a minute of live flight: %zu bytes of replay, %zu characters of link\n", text.size(),
                link.size());
    const app::OpenedFlight back = app::openFlightLink(std::string(app::kFlightLinkKey) + link);
    ASSERT_TRUE(back.ok()) << back.message;
    ASSERT_EQ(back.text, text);
    // Played in a game of its own, it ends on the digest it was kept with.
    app::Options ro;
    ro.prefs = ":memory:";
    ro.script = "shared flight";
    app::Game game(ro);
    std::ostringstream log;
    app::ScenarioRunner runner(game, log);
    std::istringstream in(back.text);
    ASSERT_TRUE(runner.load(in, "shared flight")) << log.str();
    EXPECT_EQ(runner.run(), 0) << log.str();
}

TEST(SharedFlight, RecordedFlightsComeBackWholeThroughTheFileAndTheLink) {
    // A landing with stick, throttle and gear; a rescue and a race over mission 5's random
    // scenery; the whole menu loop.
    for (const char* name : {"level1_landing.vtest", "level5_rescue_race.vtest", "whole_loop.vtest"}) {
        SCOPED_TRACE(name);
        const std::string& text = recorded(name);
        ASSERT_GT(text.size(), 300u);
        const std::string file = app::packFlight(text);
        ASSERT_FALSE(file.empty());
        const app::OpenedFlight fromFile = app::unpackFlight(file);
        ASSERT_TRUE(fromFile.ok()) << fromFile.message;
        EXPECT_EQ(fromFile.text, text);

        const std::string link = app::flightLink(file);
        ASSERT_FALSE(link.empty()) << "a mission's flight fits a link";
        EXPECT_EQ(link.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        for (const std::string& l : {link, std::string(app::kFlightLinkKey) + link}) {
            const app::OpenedFlight fromLink = app::openFlightLink(l);
            ASSERT_TRUE(fromLink.ok()) << fromLink.message;
            EXPECT_EQ(fromLink.text, text);
        }
        // Packing is deterministic: the same flight gives the same file and link.
        EXPECT_EQ(app::packFlight(text), file);
    }
}

TEST(SharedFlight, TheCompressorKeepsEveryKindOfText) {
    std::mt19937 rng(7);
    std::string noise(70000, '\0');
    for (char& c : noise) c = char(rng());
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(char(i));
    std::string runs(100000, 'a'); // matches far longer than the longest coded
    runs += std::string(300, 'b') + "ab";
    std::string columns;
    for (int i = 0; i < 4000; ++i)
        columns += "input pointer 0 moved " + std::to_string(600 + i % 37) + " 412\n";
    for (const std::string& t : {std::string("x"), std::string("xy"), std::string("xyz"), std::string("abab"),
                                 noise, bytes, runs, columns}) {
        SCOPED_TRACE(t.size());
        const std::string packed = app::compressText(t);
        std::string back;
        ASSERT_TRUE(app::decompressText(packed, t.size(), back));
        EXPECT_EQ(back, t);
        // Half the packed bytes cannot give the whole text.
        if (t.size() > 1) {
            EXPECT_FALSE(app::decompressText(packed.substr(0, packed.size() / 2), t.size(), back));
        }
    }
    // Noise stored as it is rather than grown; the envelope says so and still opens.
    const std::string file = app::packFlight(replayText(noise));
    EXPECT_LE(file.size(), noise.size() + 200 + app::kSharedFlightHeader);
    EXPECT_TRUE(app::unpackFlight(file).ok());
}

TEST(SharedFlight, ANonsensePayloadNeverGoesPastItsBounds) {
    // What a crafted file could hand the decompressor once its checksums are made good:
    // it must stop with a refusal (or some text of the size asked), never overrun.
    std::mt19937 rng(11);
    const std::string good = app::compressText(liveFlight());
    for (int round = 0; round < 300; ++round) {
        std::string p = good;
        if (round % 3 == 0) {
            p.resize(size_t(rng() % 4000));
            for (char& c : p) c = char(rng());
        } else {
            for (int k = 0; k < 1 + round % 5; ++k) p[rng() % p.size()] ^= char(1 + rng() % 255);
        }
        std::string out;
        const size_t want = 1 + rng() % 200000;
        if (app::decompressText(p, want, out)) {
            EXPECT_EQ(out.size(), want);
        }
    }
}

TEST(SharedFlight, BadFilesAreRefusedWithTheirReason) {
    const std::string& text = liveFlight();
    const std::string good = app::packFlight(text);
    ASSERT_GT(good.size(), 200u);

    std::string newer = good;
    newer[4] = char(app::kSharedFlightFormat + 1);
    resealHeader(newer);
    std::string newerLayout = "VFLT";
    newerLayout += char(app::kSharedFlightFormat + 1);
    newerLayout += "a header this game does not know";
    std::string formatZero = good;
    formatZero[4] = 0;
    resealHeader(formatZero);
    std::string bomb = good; // a tiny payload that claims to open to 9 MiB
    putU32(bomb, 6, 9u << 20);
    resealHeader(bomb);
    std::string longer = good; // the header's text length one more than the payload gives
    putU32(longer, 6, uint32_t(text.size() + 1));
    resealHeader(longer);
    std::string trailing = good + "x";

    std::string changedPayload = good;
    changedPayload[good.size() / 2] ^= 0x20;

    std::string otherVersionText = text;
    otherVersionText.replace(0, otherVersionText.find('\n'), "replay 2 \"0.0\"");
    std::string newerReplayText = text;
    newerReplayText.replace(0, newerReplayText.find('\n'),
                            "replay " + std::to_string(app::kReplayFormat + 1) + " \"99.0\"");

    struct Case {
        const char* what;
        std::string bytes;
        FlightRefusal why;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"empty", "", FlightRefusal::Empty, "empty"},
        {"cut in the magic", good.substr(0, 3), FlightRefusal::CutShort, "cut short"},
        {"cut after the magic", good.substr(0, 4), FlightRefusal::CutShort, "cut short"},
        {"cut in the header", good.substr(0, 15), FlightRefusal::CutShort, "cut short"},
        {"cut after the header", good.substr(0, app::kSharedFlightHeader), FlightRefusal::CutShort,
         "cut short"},
        {"cut in half", good.substr(0, good.size() / 2), FlightRefusal::CutShort, "cut short"},
        {"last byte lost", good.substr(0, good.size() - 1), FlightRefusal::CutShort, "cut short"},
        {"a byte changed in the flight", changedPayload, FlightRefusal::Damaged, "damaged"},
        {"a byte added", trailing, FlightRefusal::Damaged, "damaged"},
        {"a length changed, header resealed", longer, FlightRefusal::Damaged, "damaged"},
        {"format 0", formatZero, FlightRefusal::Damaged, "damaged"},
        {"a newer format", newer, FlightRefusal::Newer, "newer version of the game"},
        {"a newer format's own header", newerLayout, FlightRefusal::Newer, "newer version of the game"},
        {"a newer replay inside", app::packFlight(newerReplayText), FlightRefusal::Newer,
         "newer version of the game"},
        {"another game version inside", app::packFlight(otherVersionText), FlightRefusal::OtherVersion,
         "version 0.0 of the game"},
        {"the replay itself, not packed", text, FlightRefusal::Foreign, "not a Vantorel flight"},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0'), FlightRefusal::Foreign,
         "not a Vantorel flight"},
        {"a packed text that is no replay", app::packFlight("seed 0\nframes 10\n"), FlightRefusal::Foreign,
         "not a Vantorel flight"},
        {"a 10 MB file", "VFLT" + std::string(10'000'000, 'x'), FlightRefusal::TooLarge, "too large"},
        {"a decompression bomb", bomb, FlightRefusal::TooLarge, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const app::OpenedFlight f = app::unpackFlight(c.bytes);
        EXPECT_EQ(f.refusal, c.why) << f.message;
        EXPECT_TRUE(f.text.empty());
        EXPECT_NE(f.message.find(c.says), std::string::npos) << f.message;
    }

    // Any single byte changed anywhere is refused: the magic as foreign, the format byte as
    // newer or damaged, the rest as damaged.
    for (size_t at = 0; at < good.size(); at += at < 64 ? 1 : 97) {
        std::string b = good;
        b[at] ^= char(1u << (at % 8));
        const app::OpenedFlight f = app::unpackFlight(b);
        SCOPED_TRACE(at);
        ASSERT_FALSE(f.ok());
        if (at < 4)
            EXPECT_EQ(f.refusal, FlightRefusal::Foreign);
        else if (at == 4)
            EXPECT_TRUE(f.refusal == FlightRefusal::Newer || f.refusal == FlightRefusal::Damaged);
        else
            EXPECT_EQ(f.refusal, FlightRefusal::Damaged) << f.message;
    }
}

TEST(SharedFlight, BadLinksAreRefusedWithTheirReason) {
    const std::string link = app::flightLink(app::packFlight(liveFlight()));
    ASSERT_GT(link.size(), 200u);
    std::string changed = link;
    changed[link.size() / 2] = changed[link.size() / 2] == 'A' ? 'B' : 'A';
    std::string mangled = link; // a messenger that "fixed" a character
    mangled[link.size() / 3] = '+';
    struct Case {
        const char* what;
        std::string link;
        FlightRefusal why;
    };
    const std::vector<Case> cases = {
        {"nothing after the key", std::string(app::kFlightLinkKey), FlightRefusal::Empty},
        {"cut to a few characters", link.substr(0, 5), FlightRefusal::CutShort},
        {"cut in half", link.substr(0, link.size() / 2), FlightRefusal::CutShort},
        {"the last character lost", link.substr(0, link.size() - 1), FlightRefusal::CutShort},
        {"a character changed", changed, FlightRefusal::Damaged},
        {"a character outside the alphabet", mangled, FlightRefusal::Damaged},
        {"another site's link", "aHR0cHM6Ly9leGFtcGxlLm9yZy8", FlightRefusal::Foreign},
        {"longer than any shared link", std::string(app::kMaxFlightLinkChars + 1, 'A'),
         FlightRefusal::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const app::OpenedFlight f = app::openFlightLink(c.link);
        EXPECT_EQ(f.refusal, c.why) << f.message;
        EXPECT_EQ(f.message, app::refusalMessage(c.why));
    }
    // A flight too long for a link gives none: it is shared as a file.
    std::mt19937 rng(3);
    std::string noisy = replayText("");
    for (int i = 0; i < 60000; ++i) noisy.push_back(char(rng()));
    const std::string file = app::packFlight(noisy);
    EXPECT_TRUE(app::unpackFlight(file).ok());
    EXPECT_EQ(app::flightLink(file), "");
}

TEST(SharedFlight, AFlightSharedMidwayPlaysFromItsFileToThatMomentAndTheStoreIsLeftAlone) {
    const fs::path dir = apptest::makeTempFolder("vantorel-share");
    ASSERT_FALSE(dir.empty());
    const fs::path db = dir / "progress.db";
    // A player's store, with something in it.
    ASSERT_EQ(apptest::runProgram(
                  {"--headless", "--prefs", db.string(), "--script",
                   (std::ofstream(dir / "setup.vtest") << "pref set Cash 777\nscene Menu\nframes 3\n",
                    (dir / "setup.vtest").string())},
                  60)
                  .code,
              0);
    const std::string store = readAll(db);
    ASSERT_FALSE(store.empty());

    // SHARE while the flight goes on: the flight as it stands, ending on the state it is in.
    app::Options o;
    o.prefs = ":memory:";
    o.ads = "fill=0";
    std::string shared, digestThen;
    {
        app::LiveSession live(o, nullptr, "", true);
        ASSERT_TRUE(live.start());
        auto steps = [&](int n) {
            for (int i = 0; i < n; ++i)
                live.step([&] {
                    const engine::Vec2 at{300.0f + float(i % 50), 200.0f};
                    engine::DeviceInput::pointer(
                        1, i == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved, at);
                    engine::DeviceInput::frame(app::ScenarioRunner::kFrameTime);
                    return true;
                });
        };
        steps(200);
        std::ostringstream log;
        app::ScenarioRunner menu(live.game(), log);
        std::istringstream in("tap play\nwait 0.2\ntap select_to_level\ntap start\n");
        ASSERT_TRUE(menu.load(in, "menu"));
        ASSERT_EQ(menu.run(), 0) << log.str();
        for (int i = 0; i < 600 && !live.flying(); ++i) steps(1);
        ASSERT_TRUE(live.flying());
        steps(500);
        shared = live.shareableFlight();
        digestThen = app::stateDigest(live.game());
        steps(100); // the flight goes on, and is kept whole at its end
        live.finish();
        EXPECT_NE(live.keptFlight(), shared);
        EXPECT_EQ(live.keptFlight().substr(0, 200), shared.substr(0, 200));
    }
    ASSERT_NE(shared.find("\ndigest \"" + digestThen + "\"\n"), std::string::npos);

    // Two shares in the same second: two files, neither over the other.
    const std::string packed = app::packFlight(shared);
    std::string error;
    const std::time_t when = 1799031339;
    const std::string first = app::writeFlightFile(dir.string(), packed, when, error);
    const std::string second = app::writeFlightFile(dir.string(), packed, when, error);
    ASSERT_FALSE(first.empty()) << error;
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_EQ(fs::path(first).filename().string(), app::flightFileName(when));
    EXPECT_EQ(fs::path(second).filename().string(),
              app::flightFileName(when).substr(0, app::flightFileName(when).size() - 8) + "-2.vflight");
    EXPECT_EQ(readAll(first), packed);

    // The program plays it to that moment, on saved values of its own.
    const apptest::Result played =
        apptest::runProgram({"--headless", "--script", first, "--prefs", db.string()}, 120);
    EXPECT_EQ(played.code, 0) << played.out;
    EXPECT_NE(played.out.find("digest " + digestThen), std::string::npos) << played.out;
    EXPECT_EQ(readAll(db), store) << "the player's store is untouched";

    // Bad files: each refused with its reason (exit status 2), the store untouched.
    std::string changed = packed;
    changed[packed.size() / 2] ^= 0x04;
    std::string newer = packed;
    newer[4] = char(app::kSharedFlightFormat + 1);
    struct Bad {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const std::vector<Bad> bad = {
        {"cut.vflight", packed.substr(0, packed.size() - 10), "cut short"},
        {"changed.vflight", changed, "damaged"},
        {"newer.vflight", newer, "newer version of the game"},
        {"picture.vflight", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x'),
         "not a Vantorel flight"},
        {"huge.vflight", "VFLT" + std::string(10'000'000, 'x'), "too large"},
        {"empty.vflight", "", "empty"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        std::ofstream(dir / b.name, std::ios::binary) << b.bytes;
        const apptest::Result r = apptest::runProgram(
            {"--headless", "--script", (dir / b.name).string(), "--prefs", db.string()}, 60);
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find(b.says), std::string::npos) << r.out;
        EXPECT_EQ(readAll(db), store);
    }
    fs::remove_all(dir);
}
