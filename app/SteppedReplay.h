// A kept or shared flight played back a drawn frame at a time, for a loop that must return
// between frames (the browser's animation frames): each advance() runs the game frames of
// one drawn frame (one, or two or four at the viewer's 2x and 4x; none while it is paused)
// and returns. The flight plays in a game of its own, its saved values in memory, so the
// player's store and kept flights are never touched; it plays exactly as the blocking
// viewer of the window plays it (the same runner, the same frames, the same digest).
#pragma once

#include "app/App.h"
#include "app/Replay.h"
#include "app/Runner.h"

#include <memory>
#include <sstream>
#include <string>

namespace engine {
class AudioDevice;
}

namespace app {

/// The options a flight is watched with: `o`'s, on a store in memory, nothing recorded.
Options watchOptions(const Options& o, const std::string& name);

class SteppedReplay {
public:
    /// Loads `text` (a recording) as `name` into a fresh game. False, with the runner's
    /// messages in `why`, when it is refused.
    bool start(const Options& o, const std::string& text, const std::string& name,
               std::unique_ptr<engine::AudioDevice> audio, std::string* why = nullptr);
    /// The viewer: its keys and buttons ('1', '2', '4', 'p', '.', Escape: see ReplayViewer).
    ReplayViewer& viewer() { return viewer_; }
    /// One drawn frame's game frames; false once the flight is over (played to its end, or
    /// the viewer's back asked for).
    bool advance();
    bool over() const { return over_; }
    /// Played to its end: 0 the state it ended in is the recorded one, 1 it is not; -1 not
    /// played to its end (left by back, or still playing).
    int result() const { return result_; }
    Game& game() { return *game_; }
    /// What the runner wrote (the digest line, a difference).
    std::string output() const { return out_.str(); }
    /// The digest the flight was recorded with.
    const std::string& expectedDigest() const { return expected_; }

private:
    std::unique_ptr<Game> game_;
    std::ostringstream out_;
    std::unique_ptr<ScenarioRunner> runner_;
    ReplayViewer viewer_;
    std::string expected_;
    bool started_ = false, over_ = true;
    int result_ = -1;
};

} // namespace app
