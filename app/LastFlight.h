// The game as a player plays it live (in the window), one fixed 1/60 s step at a time,
// keeping the last mission flight as a replay.
//
// A flight starts where the game loads a mission: that load is taken over, and the mission
// starts in a fresh game from what the old one carried into it (the saved values, the
// class-level fields, the clock, a new seed, the screen), all written down as the
// recording's header. Its replay runs the very same header through the scenario runner,
// so the flight and its replay start alike. The flight ends at the next scene load, or
// when the game closes; it is then kept in the session's FlightStore (app/FlightStore.h) as
// the last flight (a new flight replaces it), and as a mission's best flight when it set one.
#pragma once

#include "app/App.h"
#include "app/FlightStore.h"
#include "app/Replay.h"
#include "missions/Ghost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace app {

/// Where the window build keeps the last flight: beside the save file. "" for a store
/// kept in memory (the flights are then kept in memory only). See FlightStore.
std::string lastFlightPath(const std::string& prefsPath);

/// Where the flight that set a mission's best is kept, beside the last flight:
/// "best-time-N.vrec" or "best-landing-N.vrec" (`what` "time" or "landing", N from 1).
std::string bestFlightPath(const std::string& lastFlight, const char* what, int mission);

/// True for the scenes a flight is kept of (the missions).
bool isFlightScene(int buildIndex);

/// The class-level fields, as the lines (`set Class.field VALUE`) that give them back
/// exactly; links to objects are left out (a fresh game has none).
std::string classFieldLines();

/// The header a session starts from at `sceneName`: the replay line, `seed`, `clock at`,
/// `screen`, the saved values, the ad settings, the class-level fields, then
/// `flight "SCENE"`.
std::string flightHeader(const std::string& sceneName, uint64_t seed, const std::string& ads);

/// What `flight SCENE` does once its header has run: the ad controller the menu keeps,
/// then the scene, loaded now. A replay of a flight leaves a later mission's load undone,
/// as the flight did.
void enterFlightScene(Game& game, int buildIndex, bool replaying);

/// Runs a header (or any script) against `game`; false, with the messages, when it did not
/// play through.
bool runHeader(Game& game, const std::string& text, std::string* messages = nullptr);

class LiveSession {
public:
    /// Largest flight kept: about an hour of busy flying, and at most four hours of steps
    /// however little happens in them (a longer one is not kept, nor offered from a file).
    static constexpr size_t kMaxFlightBytes = FlightStore::kMaxFlightBytes;
    static constexpr long long kMaxFlightFrames = FlightStore::kMaxFlightFrames;

    using AudioMaker = std::function<std::unique_ptr<engine::AudioDevice>()>;
    /// `keepPath`: the file the last flight is kept in ("" keeps it in memory); the best
    /// flights are kept beside it, in the same FlightStore. `keep` false keeps none (a
    /// session recorded whole with --record). The session's store is FlightStore::current()
    /// while it lives.
    LiveSession(const Options& options, AudioMaker audio, std::string keepPath, bool keep);
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    Game& game() { return *game_; }
    /// Where this session's flights are kept.
    FlightStore& store() { return store_; }
    /// The first scene, as the game starts; the whole-session recording (--record) begins.
    bool start();
    /// One step: `events` feeds the step's input (false: the window closed), then one
    /// frame of 1/60 s. False once the session is over (closed or quit).
    bool step(const std::function<bool()>& events);
    /// A device event the window handles itself (focus), for the recordings.
    void input(const char* line);

    /// A flight kept (finished), and its text.
    bool flightKept() const { return !kept_.empty(); }
    const std::string& keptFlight() const { return kept_; }
    /// The digest the kept flight ended with.
    const std::string& keptDigest() const { return keptDigest_; }
    bool flying() const { return flight_ != nullptr; }
    /// The flight to share: the one under way as it stands now (it ends here in its
    /// replay, on the state it is in), else the kept one; "" for none.
    std::string shareableFlight();

    /// The player asked to watch a kept flight, the last one or a mission's best (once;
    /// the request is then cleared). requestedFlight() then names it, and flightText() has it.
    bool takeReplayRequest();
    const std::string& requestedFlight() const { return requested_; }
    /// The mission of the best flight asked for (0: the last flight).
    int requestedMission() const { return requestedMission_; }
    /// The text of a kept flight that can be offered ("" when it cannot).
    std::string flightText(const std::string& name) const;
    /// Ends this game for a replay (its saved values are written); comeBack() starts it
    /// again at the menu with the class-level fields it had, or with `mission` from 1 at
    /// the level selection, that mission selected.
    void leave();
    void comeBack(int mission = 0);
    /// Quitting where a program cannot end itself (a browser tab): the session goes on at
    /// the first scene, as a fresh start would.
    void restart();

    /// Ends the session: a flight under way is kept, the --record recording written.
    /// Returns the exit code.
    int finish();

private:
    void makeGame();
    void beginFlight(int index);
    void endFlight();
    void noteScreen();
    void tiltAgain();

    Options options_;
    AudioMaker audio_;
    std::string keepPath_;
    bool keep_ = false;
    FlightStore store_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<Recorder> whole_;  ///< --record
    std::unique_ptr<Recorder> flight_; ///< the flight under way
    /// The player's poses, kept in the flight for its ghost.
    ghost::PoseSampler poses_;
    std::string kept_, keptDigest_;
    std::string comeBackLines_;
    std::string requested_;
    int requestedMission_ = 0;
    int pendingFlight_ = -1;
    /// The mission under way (from 1; 0 none) and its bests as the flight began: a flight
    /// that changes one is kept as that best's flight too.
    int flightMission_ = 0;
    int32_t bestTimeBefore_ = 0, bestLandingBefore_ = 0;
    long long flightFrames_ = 0;
    bool endAfterStep_ = false;
    int screenW_ = 0, screenH_ = 0;
    bool tilted_ = false; ///< the device's last tilt reading, taken from the game just left
    float tilt_[3] = {};
    bool over_ = false;
};

} // namespace app
