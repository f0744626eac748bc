// Recorded sessions. A recording is a scenario script: a version line, the seed, the
// clock, the screen and the saved values it started from, then every input the game saw,
// frame by frame, and last the digest of the state it ended in. `--script` plays it back
// through the same input steps and checks that digest.
#pragma once

#include "app/App.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// Bumped whenever the file's meaning changes; with the game's version it is the first
/// line of every recording, since a build that plays differently cannot honour it.
/// 2: a recording may start at a mission's load ("flight"), with the class-level fields.
constexpr int kReplayFormat = 2;
const char* gameVersion();
/// A text as a script writes it: in double quotes, with \" \\ and \n.
std::string quoted(const std::string& s);

/// A hash of the state a session ends in: the scene, the time scale, every object's
/// name, active flag, position and rotation, every behaviour's listed fields and every
/// saved value. Two runs that ended alike give the same 16 hex digits. Objects only for
/// the eye (GameObject::outsideState: a mission's ghost) are left out.
std::string stateDigest(Game& game);

/// A script read before the game starts: whether it is a recording and, if so, the screen
/// it was made on. Any `replay` line makes it one, however many comments or blank lines
/// stand before it (one that is not first is refused when the script loads).
struct ReplayHeader {
    bool isReplay = false;
    int width = 0, height = 0;
};
ReplayHeader peekReplay(const Options& o);

/// Losing focus during a mission pauses it, as the pause button does. True when it did.
bool pauseOnFocusLoss(engine::World& world);

/// The pace of a replay on the screen. The game still runs every recorded 1/60 s step,
/// one after another; this only decides which of them are drawn and when the next may
/// run, so a replay ends in the same state at every speed, paused or stepped.
class ReplayViewer {
public:
    /// A viewer key: '1', '2', '4' the speed (game frames per drawn frame), 'p' or ' '
    /// pause and go on, '.' or 'n' one frame while paused. Others are ignored.
    void command(char key);
    /// A game frame has run: true when it is to be drawn.
    bool frameDone();
    /// True while the next game frame must wait (paused, no step asked for).
    bool holding() const { return paused_ && steps_ == 0; }
    int speed() const { return speed_; }
    bool paused() const { return paused_; }
    /// Frames run since the replay started.
    long long frames() const { return frames_; }
    /// Back (Escape, or the back button) was asked for: the viewer is left.
    bool back() const { return back_; }

    struct Box {
        float x = 0, y = 0, w = 0, h = 0; ///< pixels from the top left
    };
    /// Where the viewer's `count` buttons sit on a `width` x `height` window: a row at the
    /// bottom left, under the flight screen's stick and left of its speed read-out, sized
    /// with the screen as the flight screen is (it measures 720 canvas units high).
    static std::vector<Box> buttonRow(int width, int height, size_t count);
    /// The same buttons for fingers (the browser), in rows of three over the stick: each
    /// at least 44 CSS pixels each way on a phone held in landscape (88 canvas units of a
    /// screen 720 units high).
    static std::vector<Box> touchButtonRow(int width, int height, size_t count);

private:
    bool back_ = false;
    int speed_ = 1;
    bool paused_ = false;
    int steps_ = 0;
    int sinceDrawn_ = 0;
    long long frames_ = 0;
};

class Recorder;

/// The first lines of a recording made now: the replay line, the seed, the clock, the
/// screen, the saved values and the --ads settings (`live`: then "start").
std::string sessionHeader(uint64_t seed, bool live, const std::string& ads);

/// The recording `--record` asks for, opened and its header written (`live`: the session
/// starts at the first scene); `out` stays empty without `--record`. False, with the reason
/// printed, when the file cannot be opened.
bool startRecording(const Options& o, bool live, std::unique_ptr<Recorder>& out);
/// Completes a session: prints the digest (when recording, or asked with --digest) and
/// closes the recording. Returns `rc`, or 2 when the recording could not be written.
int finishSession(Game& game, const Options& o, Recorder* recorder, int rc);
/// Settles the options of a recording or a replay before the game starts (a replay
/// keeps its saved values in memory; a recording fixes its seed). False: refused.
bool prepareSession(Options& o);

class Recorder {
public:
    /// Opens `path` for writing; ok() false (with `error`) when it cannot.
    explicit Recorder(const std::string& path);
    /// Kept in memory (text()), up to `limit` bytes: past it, overflowed() and nothing more
    /// is written.
    explicit Recorder(size_t limit);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    /// The header: call after the game is made and before its first scene loads.
    /// `live`: the session starts at the first scene, as the game does (not from a script).
    /// `ads`: the --ads settings the session runs with ("fill=0,latency=0.5").
    void begin(uint64_t seed, bool live, const std::string& ads = "");
    /// A header made elsewhere (a flight's, see LastFlight.h), written as it is.
    void beginWith(const std::string& header);
    /// A device event of the frame under way (it is played back on the same frame).
    void input(const char* line);
    /// A command run between frames (scripted sessions), or a comment, written as it is.
    void command(std::string_view line);
    /// A frame has run. While `suppressed` (a command that runs its own frames) the
    /// frames are not counted: the command itself plays them back.
    void frameDone();
    bool suppressed = false;
    /// The digest line and the end of the file; false when the file could not be written.
    bool finish(const std::string& digest);

    /// A recording kept in memory as it would be if it finished now on `digest`, while it
    /// goes on: "" past its limit (or for a file).
    std::string snapshot(const std::string& digest) const;

    /// The recording kept in memory, once finished.
    const std::string& text() const { return text_; }
    bool overflowed() const { return overflowed_; }

private:
    void flushFrames();
    void write(std::string_view line);
    void listen();
    std::ofstream file_;
    std::ostringstream memory_;
    std::ostream* out_ = nullptr;
    size_t limit_ = 0;
    bool overflowed_ = false;
    std::string path_, error_, text_;
    bool ok_ = false, finished_ = false;
    long long pendingFrames_ = 0;
};

} // namespace app
