// Out-of-range, NaN and infinite numbers in scripts and on the command line, through the
// real program: each is refused with a message and the right exit code before anything
// converts it (the sanitizer builds report any conversion that slips through).
#include "RunProgram.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using apptest::Result;

/// A 10 s limit stands in for "never stops".
Result runBinary(const std::vector<std::string>& args) {
    return apptest::runProgram(args, 10);
}

// Each test runs the real program as a separate process and judges it by exit code and printed
// text. Code 2 means the input was refused as malformed, 1 that a well-formed script step failed,
// and 0 that all went through.
class BadValues : public apptest::InTempFolder {
protected:
    BadValues() : InTempFolder("vantorel-bad") {}
    Result script(const std::string& text) {
        std::string p = (dir / "s.vtest").string();
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the program starts. A later call in the same test overwrites the file.
        std::ofstream(p) << text;
        return runBinary({"--headless", "--prefs", ":memory:", "--script", p});
    }
};

TEST_F(BadValues, ScriptNumbersOutOfRangeAreMalformedLines) {
    // Several numbers sit just past a limit: 2147483648 is one above the largest 32-bit integer,
    // and -9223372036854775809 one below the smallest 64-bit one. 4294967297 would turn into a
    // harmless-looking 1 if it were cut to 32 bits.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"frames 2147483648", "frame count"},
        {"frames 1e3", "frame count"},
        {"frames nan", "frame count"},
        {"scene 2147483648", "scene index"},
        {"scene -9223372036854775809", "scene index"},
        {"scene 1.5", "scene index"},
        {"touch 1e20 began 1 1", "touch id"},
        {"touch 0 began 1e20 1", "x must be"},
        {"touch 0 began 1 inf", "y must be"},
        {"clock advance 1e300", "the time must be"},
        {"clock advance -1e300", "the time must be"},
        {"clock advance nan", "must be a number"},
        {"wait 1e300", "the time must be"},
        {"axis Vertical 1e300", "the value must be"},
        {"pref set p_Cash 4294967297", "saved value is an integer or a"},
        {"pref set p_Cash 2147483648", "saved value is an integer or a"},
        {"set pref p_Cash 4294967297", "saved integer"},
        {"set timescale 1e300", "time scale"},
        {"set timescale nan", "the value must be"},
        {"set timescale -1", "time scale"},
        {"set position tag:Player 1e300 0 0", "the value must be"},
        {"expect position tag:Player 0 inf 0", "the value must be"},
    };
    for (auto& c : cases) {
        Result r = script(std::string("scene 0\n") + c.line + "\n");
        EXPECT_EQ(r.code, 2) << c.line << "\n" << r.out;
        EXPECT_NE(r.out.find(":2: "), std::string::npos) << c.line << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.line << "\n" << r.out;
        // The sanitizers print this phrase when a conversion goes out of range, so its absence
        // shows that the value was refused before it was converted.
        EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << c.line << "\n" << r.out;
    }
}

TEST_F(BadValues, ValuesTooBigForTheirFieldAreRefusedNotWrapped) {
    Result r = script("scene 0\n"
                      "set Game_Manager.score 2147483647\n"
                      "expect Game_Manager.score 2147483647\n"
                      "set Game_Manager.score 99999999999\n");
    // Code 1 and not 2: the line itself is well formed, and the number is refused only when the
    // step runs and meets the field's type.
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(":4: FAILED: set Game_Manager.score: needs an integer from"), std::string::npos)
        << r.out;
    // The `expect` before the failing line still counts in the summary.
    EXPECT_NE(r.out.find("1 passed"), std::string::npos) << r.out;

    // The biggest values that fit are taken as they are.
    r = script("pref set p_Cash 2147483647\nexpect pref p_Cash 2147483647\n"
               "pref set p_Cash -2147483648\nexpect pref p_Cash -2147483648\n"
               "frames 0\nset timescale 100\nexpect timescale 100\n");
    // Each limit is read back after it is set, so a value that was clamped or wrapped on the way
    // would fail here.
    EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(BadValues, CommandLineValuesAreCheckedBeforeConverting) {
    // The seed is an unsigned 64-bit number: 18446744073709551616 is one too many, while
    // 18446744073709551615 and 0 are accepted further down. The accepted rows really run, so they
    // keep their preferences in memory and stop after a few frames.
    struct Case {
        std::vector<std::string> args;
        const char* message; // empty: accepted
    } cases[] = {
        {{"--headless", "--frames", "1e300"}, "--frames needs a whole number"},
        {{"--headless", "--frames", "nan"}, "--frames needs a whole number"},
        {{"--headless", "--frames", "-5"}, "--frames needs a whole number"},
        {{"--headless", "--frames", "0"}, "--frames needs a whole number"},
        {{"--headless", "--frames", "2147483648"}, "--frames needs a whole number"},
        {{"--headless", "--frames", "2.5"}, "--frames needs a whole number"},
        {{"--headless", "--seed", "1e30"}, "--seed needs a whole number"},
        {{"--headless", "--seed", "nan"}, "--seed needs a whole number"},
        {{"--headless", "--seed", "-1"}, "--seed needs a whole number"},
        {{"--headless", "--seed", "18446744073709551616"}, "--seed needs a whole number"},
        {{"--headless", "--at", "nan"}, "--at needs a number"},
        {{"--headless", "--at", "inf"}, "--at needs a number"},
        {{"--headless", "--at", "1e300"}, "--at needs a time"},
        {{"--headless", "--size", "99999999999x720"}, "--size needs"},
        {{"--headless", "--size", "1280x720x5"}, "--size needs"},
        {{"--headless", "--msaa", "3"}, "--msaa needs"},
        {{"--headless", "--msaa", "-4"}, "--msaa needs"},
        {{"--headless", "--msaa", "32"}, "--msaa needs"},
        {{"--headless", "--prefs", ":memory:", "--frames", "1", "--msaa", "0"}, ""},
        {{"--headless", "--prefs", ":memory:", "--frames", "3", "--seed", "18446744073709551615"}, ""},
        {{"--headless", "--prefs", ":memory:", "--frames", "1", "--seed", "0"}, ""},
    };
    for (auto& c : cases) {
        Result r = runBinary(c.args);
        std::string shown;
        // The whole command is joined into one text so that a failed check names the row it came
        // from.
        for (auto& a : c.args) shown += a + " ";
        // An empty message has the terminating zero as its first character, which marks a row that
        // must be accepted.
        if (*c.message) {
            EXPECT_EQ(r.code, 2) << shown << "\n" << r.out;
            EXPECT_NE(r.out.find(c.message), std::string::npos) << shown << "\n" << r.out;
        } else {
            EXPECT_EQ(r.code, 0) << shown << "\n" << r.out;
        }
    }
}

TEST_F(BadValues, AScriptThatIsNotAReadableFileIsAnError) {
    // The folder itself is passed as the script. On some platforms a folder can be opened like a
    // file and gives no text, which would look like an empty script that succeeds.
    Result r = runBinary({"--headless", "--prefs", ":memory:", "--script", dir.string()});
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("is a folder"), std::string::npos) << r.out;
    // Rules out that the program went on to run an empty script and print a summary.
    EXPECT_EQ(r.out.find("0 passed"), std::string::npos) << r.out;

    // A missing file gets the same exit code as a folder but a message of its own.
    r = runBinary({"--headless", "--prefs", ":memory:", "--script", (dir / "missing.vtest").string()});
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("cannot read the script"), std::string::npos) << r.out;
}

} // namespace
