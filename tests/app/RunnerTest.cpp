// The scenario runner: every command against a small scene, and the exit codes.
#include "app/Runner.h"
#include "app/App.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

using namespace engine;

namespace {

// The component the scripts act on. A script reaches it as "Panel.name": values go through
// fields() and staticFields(), calls go through operations(), and update() records what input a
// frame saw so that a later expect can check it.
class Panel : public Behaviour {
    ENGINE_COMPONENT(Panel)
public:
    // Shared by all panels, so it outlives a scene and a game. play() sets it back to 0, which is
    // what lets a script count on 1 after its first tap.
    static inline int32_t opened = 0; // class-level
    float speed = 0.5f;
    int32_t presses = 0;
    bool held = false;
    bool music = true;
    Vec3 rot{1, 2, 3};
    std::string label = "hello";
    float lastAxis = 0;
    int backDowns = 0;
    int touches = 0;
    int began = 0, moved = 0, ended = 0; ///< frames that saw a touch in that phase
    void open() { ++opened; }
    void press() { ++presses; }
    // These values change only when a frame runs, so a script has to let one pass before it checks
    // them. After "key down Escape" the test expects backDowns to be 1 with no "frames" line
    // between, so that command has to bring about an update itself.
    void update() override {
        lastAxis = TouchInput::getAxis("Vertical");
        if (TouchInput::backKeyDown()) ++backDowns;
        touches = Input::touchCount();
        for (const Touch& t : Input::touches()) {
            // Each comparison adds 0 or 1 per touch. With one finger down, a phase delivered in a
            // single frame adds exactly 1, however many frames follow.
            began += t.phase == TouchPhase::Began;
            moved += t.phase == TouchPhase::Moved;
            // A cancelled touch counts as ended too, since either way the finger is gone.
            ended += t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        }
    }
    // The strings are the names scripts use, so renaming one breaks the scripts even though the
    // member still compiles. A name not listed here is answered with "no field", as the altitude
    // case checks.
    void fields(Fields& f) override {
        f("speed", speed);
        f("presses", presses);
        f("held", held);
        f("music", music);
        f("rot", rot);
        f("label", label);
        f("lastAxis", lastAxis);
        f("backDowns", backDowns);
        f("touches", touches);
        f("began", began);
        f("moved", moved);
        f("ended", ended);
    }
    // Static because it needs no panel: play() hands it to ClassRegistry before any scene exists.
    static void staticFields(Fields& f) { f("opened", opened); }
    void operations(Operations& o) override {
        // The lambdas capture this, so an operation may only be called while its panel is alive.
        o("open", [this] { open(); });
        o.opBool("setMusic", [this](bool on) { music = on; });
    }
};

// Builds one object for each kind of command. Names, tags and starting values here are repeated in
// the scripts below, so a change has to be made in both places.
void buildTestScene(World& w) {
    auto& root = w.create("root");
    auto& panel = root.add<Panel>();
    auto& btn = w.create("open", &root);
    btn.add<RectTransform>();
    btn.add<Button>().bind(panel, &Panel::open);
    auto& hold = w.create("hold", &root);
    hold.add<RectTransform>();
    auto& et = hold.add<EventTrigger>();
    // Both handlers hold a reference to the panel made above, so the component must stay at the
    // same address for as long as the handlers can fire. Separate down and up handlers let the
    // script see held turn true on press and false on release.
    et.onPointerDown = [&panel](const EventTrigger::PointerEvent&) { panel.held = true; };
    et.onPointerUp = [&panel](const EventTrigger::PointerEvent&) { panel.held = false; };
    auto& sl = w.create("Throttle", &root);
    sl.add<RectTransform>();
    sl.add<Slider>();
    auto& label = w.create("title", &root);
    label.add<RectTransform>();
    label.add<Text>("Vantorel");
    // Lets the script find this object as "tag:popup" as well as by its name.
    label.tag = "popup";
    auto& hidden = w.create("dialog", &root);
    hidden.add<RectTransform>();
    hidden.add<Button>();
    // Starts inactive so that "tap dialog" fails with "no shown object", while "set active dialog
    // true" is enough to make it shown.
    hidden.setActive(false);
}

// The tests write ::Run because a TEST body is a member of a class derived from testing::Test,
// which has a member function Run that would hide this type.
struct Run {
    int code;
    std::string out;
};

// Runs a script in a new game and returns its exit code with everything the runner printed. A
// script that load() refuses gives 2 and is never run; otherwise the code is the one run()
// returns.
Run play(const std::string& script) {
    Panel::opened = 0;
    ClassRegistry::add("Panel", &Panel::staticFields);
    app::Options o;
    o.prefs = ":memory:";
    o.script = "test";
    // The order of this list matters: "Zero" has index 0 and "Test" has index 1, and the long
    // script checks both the index and "scene 0".
    app::Game game(o, nullptr, {{"Zero", [](World& w) { w.create("zero"); }}, {"Test", buildTestScene}});
    std::ostringstream out;
    app::ScenarioRunner runner(game, out);
    std::istringstream in(script);
    // "t" is the name the runner puts before line numbers, hence "t:2:" in the expected messages.
    if (!runner.load(in, "t")) return {2, out.str()};
    int code = runner.run();
    return {code, out.str()};
}

} // namespace

// One script shares one scene, so later lines depend on earlier ones: the tap takes opened from 0
// to 1 and the direct call takes it to 2. Inserting a command that runs a frame can change the
// touch and key counts that follow.
TEST(ScenarioRunner, EveryCommandAgainstASmallScene) {
    ::Run r = play(R"(
        scene Test                      # by name
        expect scene "Test"
        expect sceneindex 1
        tap open
        expect Panel.opened 1           # class-level field
        call Panel.open
        expect Panel.opened 2
        call Panel.setMusic false
        expect Panel.music false
        press hold
        expect Panel.held true
        release hold
        expect Panel.held false
        slider Throttle 0.75
        expect near Slider.value 0.75 0.001
        axis Vertical 1
        frames 1
        expect Panel.lastAxis 1
        key down Escape
        expect Panel.backDowns 1
        frames 2
        expect Panel.backDowns 1        # the event lasted one frame
        touch 0 began 100 100
        frames 1
        expect Panel.touches 1
        expect Panel.began 1
        touch 0 moved 140 100
        frames 2
        expect Panel.moved 1            # each phase reaches the game once
        touch 0 ended 140 100
        key down Escape
        expect Panel.ended 1
        frames 1
        expect Panel.touches 0
        expect Panel.began 1
        expect Panel.ended 1
        pref set p_Cash 250
        pref set lastTime "01/02/2026 10:00:00"
        expect pref p_Cash 250
        expect pref lastTime "01/02/2026 10:00:00"
        set Panel.speed 1.35
        expect near Panel.speed 1.35 0.0001
        set Panel.rot.y 9
        expect Panel.rot 1 9 3
        expect Panel.label "hello"
        expect text title "Vantorel"
        expect text tag:popup "Vantorel"
        expect active dialog false
        expect shown title true
        set active dialog true
        expect shown dialog true
        expect enabled root Panel true
        set timescale 0.5
        expect timescale 0.5
        set position root 1 2 3
        expect position root 1 2 3
        log clear
        expect log "never written" false
        wait 0.5
        clock advance 60
        print Panel.speed
        scene 0
        expect scene "Zero"
    )");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Panel.speed = "), std::string::npos) << r.out;
}

TEST(ScenarioRunner, FailedExpectExitsOneWithLineExpectedAndActual) {
    ::Run r = play("scene Test\nexpect Panel.speed 2\nexpect Panel.presses 0\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("t:2:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("expected 2, got 0.5"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 passed, 1 failed"), std::string::npos) << r.out;
}

TEST(ScenarioRunner, CommandsThatCannotRunFail) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"scene Test\ntap dialog\n", "no shown object"},
        {"scene Test\ncall Panel.fly\n", "no operation 'fly'"},
        {"scene Test\ncall Nobody.fly\n", "no enabled Nobody"},
        {"scene Test\nexpect Panel.altitude 1\n", "no field 'altitude'"},
        {"scene Nowhere\n", "no scene"},
        {"scene Test\nslider title 1\n", "no slider"},
    };
    for (auto& c : cases) {
        ::Run r = play(c.script);
        EXPECT_EQ(r.code, 1) << c.script << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.script << r.out;
    }
}

TEST(ScenarioRunner, MalformedLinesExitTwoBeforeAnythingRuns) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"jump 3\n", "unknown command 'jump'"},
        {"wait soon\n", "must be a number"},
        {"frames -2\n", "whole number"},
        {"expect Panel.speed\n", "the value"},
        {"expect near Panel.speed 1\n", "tolerance"},
        {"key down Q\n", "unknown key"},
        {"touch 0 wobble 1 1\n", "unknown touch phase"},
        {"print \"x\n", "not closed"},
        {"expect bogus 1\n", "unknown target"},
        {"pref set k 1.5\n", "integer or a"},
        {"key left\n", "unknown command 'key' (there is 'key down' or 'key up')"},
        {"clock 5\n", "(there is 'clock advance' or 'clock at')"},
        // What a line can never do is refused as it is read, not once the script has run to it.
        {"set scene \"Menu\"\n", "set scene: cannot be set (use the 'scene'"},
        {"set axis Vertical 1\n", "set axis Vertical: cannot be set (use the 'axis' command)"},
        {"expect near Panel.label \"hello\" 1\n", "not a number or three numbers"},
        {"expect near Panel.music true 1\n", "not a number or three numbers"},
    };
    for (auto& c : cases) {
        ::Run r = play(std::string("scene Test\n") + c.script);
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_NE(r.out.find("t:2:"), std::string::npos) << c.script << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.script << r.out;
    }
}

namespace {

/// The text of the first ``` block after `heading` in the README.
std::string readmeBlock(const std::string& heading) {
    // If the file cannot be opened, the text stays empty, the heading is not found and the result
    // is an empty string.
    std::ifstream f(std::string(VANTOREL_SOURCE_DIR) + "/README.md");
    std::stringstream all;
    all << f.rdbuf();
    const std::string text = all.str();
    // The newlines on both sides make the heading match only as a whole line, not as part of a
    // longer one.
    size_t at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return {};
    // Only a bare fence matches. A block opened with a language name after the backticks would be
    // passed over and its closing fence taken for the opening one.
    at = text.find("```\n", at);
    // When no opening fence was found, at + 4 wraps round to 3. The search is then harmless, and
    // the next line returns empty.
    const size_t end = text.find("```\n", at + 4);
    if (at == std::string::npos || end == std::string::npos) return {};
    // The 4 is the length of a fence with its newline. For a block holding "ab", at is 0 and end
    // is 7, so 3 characters are returned: "ab" and its newline.
    return text.substr(at + 4, end - at - 4);
}

/// The commands a block of usage lines names: the first word or two of each line and of
/// each form after a " | ".
std::set<std::string> commandsNamed(const std::string& block) {
    std::set<std::string> out;
    std::istringstream in(block);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ' ') continue; // a description goes on
        // Two spaces in a row divide the usage from its description. A line without them is taken
        // whole.
        std::string usage = line.substr(0, line.find("  "));
        for (size_t from = 0; from < usage.size();) {
            size_t bar = usage.find(" | ", from);
            if (bar == std::string::npos) bar = usage.size();
            std::istringstream form(usage.substr(from, bar - from));
            std::string one, two;
            form >> one >> two;
            // Two words are kept only if the runner knows them as a command, so "key down" stays
            // together while "wait 0.5" gives "wait".
            out.insert(app::ScenarioRunner::isCommand(one + " " + two) ? one + " " + two : one);
            // Steps over the three characters of " | ". After the last form this passes the end of
            // the usage, which ends the loop.
            from = bar + 3;
        }
    }
    return out;
}

} // namespace

// The README's list of script commands is printed from the runner's own table, and every
// command a recording's header shows is one of them: a command in one and not the other,
// or a help line changed in one place only, fails here.
TEST(ScenarioRunner, TheReadmeListsTheCommandsOfTheTable) {
    const std::string help = app::ScenarioRunner::commandHelp();
    const std::vector<std::string> names = app::ScenarioRunner::commandNames();
    const std::set<std::string> table(names.begin(), names.end());
    // The set drops repeats, so a smaller size means a name occurs twice.
    EXPECT_EQ(table.size(), names.size()) << "a command is in the table twice";
    EXPECT_EQ(commandsNamed(help), table) << "a command's help line does not name it";

    const std::string scripts = readmeBlock("### Scenario scripts");
    // Compares the text exactly, final newline included, and on failure prints the block to paste
    // into the README. The two loops below then name the commands that differ.
    EXPECT_EQ(scripts, help) << "README.md's list under \"Scenario scripts\" must read:\n" << help;
    const std::set<std::string> inReadme = commandsNamed(scripts);
    for (const std::string& n : names)
        EXPECT_TRUE(inReadme.count(n)) << "README.md does not list '" << n << "'";
    for (const std::string& n : inReadme)
        EXPECT_TRUE(table.count(n)) << "README.md lists '" << n << "', which is no command";

    // Checked one way only: the replay list may show fewer commands than the table. It must not be
    // empty, or the loop would pass without checking anything.
    const std::string replays = readmeBlock("### Replays");
    ASSERT_FALSE(replays.empty());
    for (const std::string& n : commandsNamed(replays))
        EXPECT_TRUE(table.count(n)) << "README.md's Replays list shows '" << n << "', which is no command";
}

TEST(ScenarioRunner, OptionsParseAndRejectBadValues) {
    app::Options o;
    std::string err;
    EXPECT_TRUE(app::parseOptions({"vantorel", "--headless", "--script", "-", "--prefs", ":memory:", "--seed",
                                   "7", "--size", "800x600", "--screenshot", "a.png", "--at", "2.5"},
                                  o, err));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.width, 800);
    EXPECT_FLOAT_EQ(o.screenshotAt, 2.5f);
    EXPECT_EQ(o.msaa, -1) << "the window picks its own anti-aliasing unless asked";
    // Parses into the same options again; msaa was still -1 after the first call, so the 8 comes
    // from this one.
    EXPECT_TRUE(app::parseOptions({"vantorel", "--msaa", "8"}, o, err));
    EXPECT_EQ(o.msaa, 8);
    // In turn: a negative seed, a size that is not numbers, an option without its value, an
    // unknown option and a time that is not a number.
    for (auto bad : std::vector<std::vector<std::string>>{{"v", "--seed", "-1"},
                                                          {"v", "--size", "big"},
                                                          {"v", "--script"},
                                                          {"v", "--frobnicate"},
                                                          {"v", "--at", "x"}}) {
        app::Options p;
        EXPECT_FALSE(app::parseOptions(bad, p, err)) << bad[1];
        EXPECT_FALSE(err.empty());
    }
}
