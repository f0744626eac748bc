// The scenario runner: plays a script of commands against the game, frame by frame at
// a fixed 60 frames a second, and checks `expect` lines. Exit codes: 0 every expect
// held, 1 one failed (or a command could not be carried out), 2 a malformed line.
#pragma once

#include "app/App.h"
#include "app/Replay.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

class Recorder;

class ScenarioRunner {
public:
    explicit ScenarioRunner(Game& game, std::ostream& out);

    /// Called after every frame the runner runs (the window draws there).
    std::function<void()> afterFrame;
    /// Set while the session is recorded: the commands that move the game are written to it.
    Recorder* recorder = nullptr;
    /// Set (from afterFrame) to leave the script where it is: no more frames or commands.
    bool stopRequested = false;
    /// Set (from afterFrame) to hand control back after this frame: run() or resume() then
    /// returns kPaused, and resume() goes on with the next frame. Honoured in the frames of
    /// `frames` and `wait`, where a replay spends its time: the browser plays a replay one
    /// drawn frame per animation frame this way, never holding up the page.
    bool pauseRequested = false;
    static constexpr int kPaused = -1;

    /// Parse the whole script; false (with messages printed) on a malformed line.
    bool load(std::istream& script, const std::string& name);
    /// Parse a script file ("-" for standard input); false when it cannot be read or
    /// has a malformed line (messages printed).
    bool loadFile(const std::string& path);
    /// The options' script: its file, or standard input as read before the game started.
    bool loadScript(const Options& o);
    /// Reads a whole script as load() would, without running anything: is it a recording
    /// (a `replay` line anywhere), and the screen its header names.
    static ReplayHeader peek(std::istream& script);
    /// Run the loaded script; returns the exit code (kPaused: paused, see pauseRequested).
    int run();
    /// Goes on with a paused run, as run() would have; the exit code, or kPaused again.
    int resume();

    static constexpr float kFrameTime = 1.0f / 60.0f;

    /// The script commands, one a line as the README lists them: each command's usage
    /// and what it does, read from the table the runner checks and runs them by.
    static std::string commandHelp();
    /// Is `verb` (one or two words, "wait", "key down") a script command?
    static bool isCommand(const std::string& verb);
    /// Every command's name, in the table's order.
    static std::vector<std::string> commandNames();

    struct Command {
        int line = 0;
        std::string verb;              ///< first word(s), e.g. "expect", "key down"
        std::vector<std::string> args; ///< the rest, quoted texts unquoted and marked
        std::vector<bool> quoted;
    };

private:
    struct Verbs; ///< the command table: each verb's checks, run and help (Runner.cpp)
    bool execute(const Command& c);
    void runFrames(int n);
    /// Feed the input queued for this frame (only the raw touches, for a key's own frame).
    void applyQueued(bool touchesOnly = false);
    void fail(const Command& c, const std::string& message);

    Game& game_;
    std::ostream& out_;
    std::string name_;
    std::vector<Command> commands_;
    int checks_ = 0;
    int failures_ = 0;
    bool pendingBackDown_ = false, pendingBackUp_ = false;
    bool replay_ = false;                ///< the script is a recording: its input goes through DeviceInput
    std::vector<const Command*> queued_; ///< device input for the next frame (in commands_)
    size_t at_ = 0;                      ///< the command running (a paused run goes on there)
    int framesLeft_ = 0;                 ///< frames of that command still to run after a pause
    bool pausable_ = false, paused_ = false;
    void runPausableFrames(int n); ///< `frames` and `wait`: a pause may come between their frames
};

} // namespace app
