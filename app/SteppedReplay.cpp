/*
 * Plays a recording in slices: start() loads it into a fresh Game and runner, whose after-frame
 * hook lets the viewer request a pause, and each advance() runs on to that pause or the end.
 */
#include "app/SteppedReplay.h"

#include "app/FlightStore.h"
#include "app/scenes/GhostKit.h"
#include "engine/audio/Audio.h"

namespace app {

Options watchOptions(const Options& o, const std::string& name) {
    Options ro = o;
    ro.prefs = ":memory:";
    ro.script = name;
    ro.record.clear();
    ro.seedSet = false;
    return ro;
}

bool SteppedReplay::start(const Options& o, const std::string& text, const std::string& name,
                          std::unique_ptr<engine::AudioDevice> audio, std::string* why) {
    // The runner was built on *game_, so it goes first.
    runner_.reset();
    game_.reset();
    out_.str({});
    game_ = std::make_unique<Game>(watchOptions(o, name), std::move(audio));
    runner_ = std::make_unique<ScenarioRunner>(*game_, out_);
    std::istringstream in(text);
    if (!runner_->load(in, name)) {
        if (why) *why = out_.str();
        over_ = true;
        return false;
    }
    expected_ = closingDigest(text);
    runner_->afterFrame = [this] {
        if (viewer_.frameDone()) runner_->pauseRequested = true;
    };
    viewer_ = ReplayViewer{};
    started_ = false;
    over_ = false;
    result_ = -1;
    return true;
}

bool SteppedReplay::advance() {
    if (over_) return false;
    // Leaving by back keeps result_ at -1, so it never reads as a finished replay.
    if (viewer_.back()) {
        over_ = true;
        return false;
    }
    if (started_ && viewer_.holding()) return true;
    const mission::NoGhostWhileWatching watching;
    // kPaused means only that this drawn frame is done; any other code ends the flight and becomes
    // result_.
    const int rc = started_ ? runner_->resume() : runner_->run();
    started_ = true;
    if (rc == ScenarioRunner::kPaused) return true;
    result_ = rc;
    over_ = true;
    return false;
}

} // namespace app
