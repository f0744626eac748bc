/*
 * Drives the live game one step at a time and turns mission flights into replayable scripts. When
 * the game asks for a mission, a hook set in makeGame() only notes its index; step() later closes
 * the flight under way, and beginFlight() writes what the old game leaves behind as header text,
 * builds a new Game and runs that text in it. Frames, input and poses then go to the Recorder in
 * flight_ until endFlight() adds a state digest and stores the text. Order matters: a header is
 * taken before makeGame(), a digest before its game is dropped.
 */
#include "app/LastFlight.h"

#include "app/FlightStore.h"

#include "app/Runner.h"
#include "app/SceneList.h"
#include "app/scenes/AdsKit.h"
#include "app/scenes/GhostKit.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Tilt.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "engine/ui/DeviceInput.h"
#include "engine/ui/Ui.h"
#include "frontend/SavedKeys.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <variant>

namespace app {

namespace fs = std::filesystem;

namespace {

// Built on the first call and then kept, so a reference to an entry's name stays valid while games
// are replaced. The position in the list is the build index.
const std::vector<engine::SceneEntry>& sceneList() {
    static const std::vector<engine::SceneEntry> list = buildList();
    return list;
}

struct FieldLines : engine::Fields {
    std::string cls, out;
    void field(const char* name, engine::FieldRef ref) override {
        // An empty buf means that no line is written below: that is how links and non-finite
        // numbers are left out. Strings bypass it, as they may be longer than 96 bytes.
        char buf[96] = {};
        std::visit(
            [&](auto&& r) {
                using R = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<R, bool*>)
                    std::snprintf(buf, sizeof buf, "%s", *r ? "true" : "false");
                else if constexpr (std::is_same_v<R, int32_t*>)
                    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(*r));
                else if constexpr (std::is_same_v<R, float*>) {
                    // Nine significant digits bring a float back exactly, and 17 do so for a
                    // double.
                    if (std::isfinite(*r)) std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*r));
                } else if constexpr (std::is_same_v<R, double*>) {
                    if (std::isfinite(*r)) std::snprintf(buf, sizeof buf, "%.17g", *r);
                } else if constexpr (std::is_same_v<R, engine::Vec2*>) {
                    // A Vec2 is written with a third number, as a Vec3 is: (1.5, -2) gives "1.5 -2
                    // 0".
                    if (std::isfinite(r->x) && std::isfinite(r->y))
                        std::snprintf(buf, sizeof buf, "%.9g %.9g 0", static_cast<double>(r->x),
                                      static_cast<double>(r->y));
                } else if constexpr (std::is_same_v<R, engine::Vec3*>) {
                    if (std::isfinite(r->x) && std::isfinite(r->y) && std::isfinite(r->z))
                        std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g", static_cast<double>(r->x),
                                      static_cast<double>(r->y), static_cast<double>(r->z));
                } else if constexpr (std::is_same_v<R, std::string*>) {
                    out += "set " + cls + "." + name + " " + app::quoted(*r) + "\n";
                }
            },
            ref);
        if (buf[0]) out += "set " + cls + "." + name + " " + buf + "\n";
    }
};

// Clock ticks, not random bits: the seed only has to differ from one flight to the next.
uint64_t freshSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

// "saves/game.dat" gives "saves/last-flight.vrec". A bare file name has no parent folder and gives
// just "last-flight.vrec", a case the LiveSession constructor handles for its store.
std::string lastFlightPath(const std::string& prefsPath) {
    if (prefsPath == ":memory:") return {};
    const fs::path p(prefsPath.empty() ? engine::Prefs::defaultPath() : prefsPath);
    return (p.parent_path() / "last-flight.vrec").string();
}

std::string bestFlightPath(const std::string& lastFlight, const char* what, int mission) {
    return (fs::path(lastFlight).parent_path() /
            ("best-" + std::string(what) + "-" + std::to_string(mission) + ".vrec"))
        .string();
}

// The range is checked before the list is read, so -1 or an index past the end is simply no
// flight. The name only has to begin with "Level".
bool isFlightScene(int buildIndex) {
    const auto& list = sceneList();
    return buildIndex >= 0 && buildIndex < static_cast<int>(list.size()) &&
           list[static_cast<size_t>(buildIndex)].name.rfind("Level", 0) == 0;
}

std::string classFieldLines() {
    FieldLines lines;
    for (const std::string& cls : engine::ClassRegistry::names())
        if (auto st = engine::ClassRegistry::find(cls)) {
            // Set before the call: field() puts the class name into the lines it writes.
            lines.cls = cls;
            st(lines);
        }
    return lines.out;
}

// The clock and the screen are read at the moment of the call, so a caller freezes the clock
// first. The `flight` line stays last: it loads the scene, which must find the values set by the
// lines above it.
std::string flightHeader(const std::string& sceneName, uint64_t seed, const std::string& ads) {
    // What every recording starts from, then what a flight carries over from the game it leaves.
    return sessionHeader(seed, false, ads) + classFieldLines() + "flight " + app::quoted(sceneName) + "\n";
}

void enterFlightScene(Game& game, int buildIndex, bool replaying) {
    kit::addAdController(game.world(), false);
    // The flight ended where the game asked for the next mission: its replay stops there too.
    if (replaying) game.scenes().takeOver = [](int index) { return isFlightScene(index); };
    game.loadFirstScene(buildIndex);
}

bool runHeader(Game& game, const std::string& text, std::string* messages) {
    // Run as a plain script: the replay line (and with it the closing digest) is the file's.
    std::string body;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("replay ", 0) != 0) body += line + "\n";
    // The runner's messages are handed back whether or not the script played through.
    std::ostringstream out;
    ScenarioRunner runner(game, out);
    std::istringstream in(body);
    const bool ok = runner.load(in, "flight header") && runner.run() == 0;
    if (messages) *messages = out.str();
    return ok;
}

// The folder is worked out from keepPath_, not from the parameter, which has been moved from by
// then; so keepPath_ must stay declared before store_. A bare file name means the current folder
// ".", because an empty string stands for a store in memory.
LiveSession::LiveSession(const Options& options, AudioMaker audio, std::string keepPath, bool keep)
    : options_(options), audio_(std::move(audio)), keepPath_(std::move(keepPath)), keep_(keep),
      store_(keepPath_.empty()                           ? std::string()
             : fs::path(keepPath_).parent_path().empty() ? std::string(".")
                                                         : fs::path(keepPath_).parent_path().string()) {
    // The three hooks below hold `this`, so they must not outlive the session: the destructor
    // clears them. Neither a last nor a best flight is offered while another is under way.
    engine::Platform::lastFlightHook = [this] { return flightKept() && !flying(); };
    // A mission's ghost flies the kept flight of its best time.
    mission::bestTimeFlight = [this](int mission) -> std::string {
        return store_.read(bestFlightName("time", mission)).value_or(std::string());
    };
    engine::Platform::bestFlightHook = [this](int mission) {
        return keep_ && !flying() && store_.offered(bestFlightName("time", mission));
    };
    FlightStore::setCurrent(&store_);
}

// The hooks go first, so nothing calls into a session half taken down, and the recorders go before
// the game. The current store is cleared only if it is still this one; a session made later may
// have set its own.
LiveSession::~LiveSession() {
    engine::Platform::lastFlightHook = nullptr;
    mission::bestTimeFlight = nullptr;
    engine::Platform::bestFlightHook = nullptr;
    if (FlightStore::current() == &store_) FlightStore::setCurrent(nullptr);
    flight_.reset();
    whole_.reset();
    game_.reset();
}

void LiveSession::makeGame() {
    // Read before the old game goes; tiltAgain() hands the reading to the new one.
    tilted_ = engine::TiltInput::lastReading(tilt_[0], tilt_[1], tilt_[2]);
    // The old game is destroyed before the new one is built, so that the two never exist side by
    // side.
    game_.reset();
    game_ = std::make_unique<Game>(options_, audio_ ? audio_() : nullptr);
    screenW_ = engine::Screen::width;
    screenH_ = engine::Screen::height;
    if (!keep_) return;
    engine::SceneManager& scenes = game_->scenes();
    // Only notes the index, because the call comes from inside the game that beginFlight() is
    // going to destroy. Returning true tells the scene manager that the load is taken care of.
    scenes.takeOver = [this](int index) {
        if (!isFlightScene(index)) return false;
        pendingFlight_ = index;
        return true;
    };
    // The handler already in place is kept and called first. The flight is not ended here but
    // after the step, so that the frame which loaded the scene still counts in the recording.
    auto loaded = scenes.onLoaded;
    scenes.onLoaded = [this, loaded](int index) {
        if (loaded) loaded(index);
        if (flight_ && !isFlightScene(index)) endAfterStep_ = true;
    };
}

bool LiveSession::start() {
    // The live clock moves with the steps, as a replay's does; each flight sets it right.
    engine::Clock::freezeAtMachineTime();
    makeGame();
    if (!startRecording(options_, true, whole_)) return false;
    if (keep_)
        if (auto text = store_.read(kLastFlight)) {
            kept_ = std::move(*text);
            keptDigest_ = closingDigest(kept_);
        }
    game_->loadFirstScene(0);
    return true;
}

// For events that do not pass through DeviceInput; both recordings get the line.
void LiveSession::input(const char* line) {
    if (whole_) whole_->input(line);
    if (flight_) flight_->input(line);
}

// Must run before the frame: the `screen` line then stands ahead of that frame in the script, and
// the replay changes size at the same point. makeGame() notes the size a flight starts with, so
// only later changes are written.
void LiveSession::noteScreen() {
    if (engine::Screen::width == screenW_ && engine::Screen::height == screenH_) return;
    screenW_ = engine::Screen::width;
    screenH_ = engine::Screen::height;
    if (!flight_) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "screen %d %d %.9g", screenW_, screenH_,
                  static_cast<double>(engine::Screen::dpi));
    flight_->command(buf);
}

// The order within a step is the order in the recording: input, screen size, frame, pose. Scene
// changes wait until the frame is recorded, and a flight that has to end does so before the next
// begins.
bool LiveSession::step(const std::function<bool()>& events) {
    if (over_ || !game_) return false;
    if (engine::Platform::stopSignal()) {
        over_ = true;
        return false;
    }
    engine::InputFeed::beginFrame();
    if (!events()) {
        over_ = true;
        return false;
    }
    noteScreen();
    game_->frame(ScenarioRunner::kFrameTime);
    // Moved by the fixed step and not by the time really passed, so a slow machine records the
    // same clock as a fast one.
    engine::Clock::tick(ScenarioRunner::kFrameTime);
    if (whole_) whole_->frameDone();
    if (flight_) {
        flight_->frameDone();
        // command() first writes out the frames counted so far, so the pose stands right after the
        // frame it was taken from.
        if (const std::string_view pose = poses_.take(game_->world()); !pose.empty()) flight_->command(pose);
        // A flight of exactly kMaxFlightFrames is still kept; one frame more drops it. Only the
        // recorder goes: the mission plays on and the flight kept earlier stays.
        if (flight_->overflowed() || ++flightFrames_ > kMaxFlightFrames) {
            engine::Log::warning("This flight is too long to keep as a replay");
            flight_.reset();
        }
    }
    if (endAfterStep_) {
        endAfterStep_ = false;
        endFlight();
    }
    // A full-screen ad on screen (the interstitial before a mission) closes only by its
    // button or the back key: the flight, which starts a fresh game, waits for it.
    if (pendingFlight_ >= 0 && !engine::ads::MobileAds::showing()) {
        // Cleared before beginFlight(), so that a load noted while the new game starts is not
        // wiped out afterwards.
        const int index = pendingFlight_;
        pendingFlight_ = -1;
        endFlight();
        beginFlight(index);
    }
    if (engine::Platform::quitRequested()) over_ = true;
    return !over_;
}

void LiveSession::beginFlight(int index) {
    const std::string& name = sceneList()[static_cast<size_t>(index)].name;
    engine::Prefs::flush();
    engine::Clock::freezeAtMachineTime();
    // Taken while the class-level fields still hold what the old game left in them; the saved
    // values were flushed just above.
    const std::string header = flightHeader(name, freshSeed(), options_.ads);
    makeGame();
    std::string messages;
    if (!runHeader(*game_, header, &messages)) {
        // Cannot happen with a header of our own; the mission still starts.
        engine::Log::warning("A flight could not start as recorded: " + messages);
        if (engine::SceneManager::activeSceneIndex() != index) enterFlightScene(*game_, index, false);
        return;
    }
    // Made only once the header has run, so nothing the header does is recorded a second time.
    // beginWith() writes the same text and starts listening, and tiltAgain() comes after it so
    // that its reading is written down.
    flight_ = std::make_unique<Recorder>(kMaxFlightBytes);
    flight_->beginWith(header);
    poses_.reset();
    tiltAgain();
    // The number after the five letters of "Level": "Level12" gives 12. Without digits it is 0,
    // and endFlight() then keeps no best flight.
    flightMission_ = name.size() > 5 ? std::atoi(name.c_str() + 5) : 0;
    bestTimeBefore_ = engine::Prefs::getInt(keys::bestTime(flightMission_));
    // The default is -1 because 0 counts as a landing result, while a time of 0 means none yet.
    bestLandingBefore_ = engine::Prefs::getInt(keys::bestLanding(flightMission_), -1);
    flightFrames_ = 0;
}

void LiveSession::endFlight() {
    if (!flight_) return;
    // Taken first, from the state right after the last recorded frame; a replay must reach the
    // same one.
    const std::string digest = stateDigest(*game_);
    if (!flight_->finish(digest)) {
        engine::Log::warning("The flight was not kept: " + flight_->error());
        flight_.reset();
        return;
    }
    kept_ = flight_->text();
    keptDigest_ = digest;
    flight_.reset();
    store_.write(kLastFlight, kept_);
    // The flight that set a best is kept with it, until a flight beats that best.
    if (flightMission_ > 0) {
        const int32_t time = engine::Prefs::getInt(keys::bestTime(flightMission_));
        const int32_t landing = engine::Prefs::getInt(keys::bestLanding(flightMission_), -1);
        // A change is enough, whichever way it goes: 95 before and 90 now stores the flight, 95
        // and 95 does not.
        if (time > 0 && time != bestTimeBefore_) store_.write(bestFlightName("time", flightMission_), kept_);
        if (landing >= 0 && landing != bestLandingBefore_)
            store_.write(bestFlightName("landing", flightMission_), kept_);
    }
}

// The snapshot is a copy, so the flight goes on recording afterwards.
std::string LiveSession::shareableFlight() {
    if (flight_) return flight_->snapshot(stateDigest(*game_));
    return kept_;
}

// The request is cleared even when the answer is false, so a refused one does not come up again on
// the next call.
bool LiveSession::takeReplayRequest() {
    if (!engine::Platform::replayRequested()) return false;
    requestedMission_ = engine::Platform::replayMission();
    requested_ = requestedMission_ > 0 ? bestFlightName("time", requestedMission_) : std::string(kLastFlight);
    engine::Platform::clearReplayRequest();
    return !flying() && !flightText(requested_).empty();
}

std::string LiveSession::flightText(const std::string& name) const {
    // The last flight comes from memory, so it can be watched even if it could not be written to
    // disk.
    if (name == kLastFlight) return kept_;
    return store_.read(name).value_or(std::string());
}

// The game must still exist for endFlight(), and the fields are read before a replay can change
// them. Until comeBack() there is no game: step() returns false, finish() returns 0, and game()
// must not be called.
void LiveSession::leave() {
    endFlight();
    comeBackLines_ = classFieldLines();
    engine::Prefs::flush();
    game_.reset();
}

void LiveSession::comeBack(int mission) {
    engine::Clock::freezeAtMachineTime();
    makeGame();
    std::string messages;
    // Back where the replay was asked for: the main menu, not the level selection a
    // finished mission opens the menu on; or the level selection, on the mission whose
    // best flight was watched (as after flying it).
    const std::string where = mission > 0 ? "set Game_Manager.isLevel_Continue true\n"
                                            "set Game_Manager.current_Level_unlocked " +
                                                std::to_string(mission) + "\n"
                                          : "set Game_Manager.isLevel_Continue false\n";
    // `where` follows comeBackLines_ so that its values win over the saved ones. For mission 3 it
    // sets isLevel_Continue to true and current_Level_unlocked to 3. The shift keeps the seed
    // below 2^63.
    if (!runHeader(*game_,
                   "seed " + std::to_string(freshSeed() >> 1) + "\n" + comeBackLines_ + where +
                       "flight \"Menu\"\n",
                   &messages)) {
        engine::Log::warning("Back to the menu: " + messages);
        if (engine::SceneManager::activeSceneName() != "Menu")
            enterFlightScene(*game_, engine::SceneManager::indexOf("Menu"), false);
    }
    tiltAgain();
}

void LiveSession::tiltAgain() {
    // The device holds still as the game changes: it sends no new reading, so the one it
    // sent last is given to the fresh game (and written into the flight, which replays it).
    if (tilted_) engine::DeviceInput::tilt(tilt_[0], tilt_[1], tilt_[2]);
    // Used up: each reading is given once, and makeGame() takes a new one.
    tilted_ = false;
}

// Keeps the same Game object. The quit request has to be cleared, or the next step() would end the
// session again.
void LiveSession::restart() {
    endFlight();
    engine::Platform::clearQuit();
    over_ = false;
    game_->loadFirstScene(0);
}

int LiveSession::finish() {
    if (!game_) return 0;
    endFlight();
    return finishSession(*game_, options_, whole_.get(), 0);
}

} // namespace app
