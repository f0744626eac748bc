// The program: options, the world with its systems, and the frame loop (headless or in
// a window).
#pragma once

#include "engine/core/World.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scenes/Scenes.h"

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    std::string script; ///< file, or "-" for standard input
    /// The script's text when it is read before the game starts: standard input's (it is
    /// read only once), or the replay a shared flight's file holds.
    std::shared_ptr<const std::string> stdinScript;
    std::string prefs; ///< store path; empty for the default; ":memory:" for none
    uint64_t seed = 0;
    bool seedSet = false;
    std::string screenshot;  ///< PNG path
    float screenshotAt = -1; ///< seconds after start; < 0: after the script (or never)
    int width = 1280, height = 720;
    bool fullscreen = false;
    int frames = -1;       ///< headless without a script: stop after N frames
    std::string ads;       ///< offline ad network settings, "fill=0,latency=0.5"
    bool debugLog = false; ///< echo the development lines some behaviours write every frame
    std::string record;    ///< write the session to this file as a replayable script
    bool digest = false;   ///< print the state digest when a script ends
    bool sizeSet = false;  ///< --size was given
    int msaa = -1;         ///< samples a pixel in the window; -1: the window's own choice
    bool version = false;
};

/// Parses the command line; on a bad option returns false with `error` set.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usage();

/// The game's world with physics, animation, sound and scenes, and the store opened.
class Game {
public:
    /// `audio` null: the silent device. `scenes` empty: the game's build list.
    Game(const Options& options, std::unique_ptr<engine::AudioDevice> audio = nullptr,
         std::vector<engine::SceneEntry> scenes = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::World& world() { return *world_; }
    engine::SceneManager& scenes() { return *scenes_; }
    /// Run one frame of `realDt` real seconds (input for it must be fed before).
    void frame(float realDt);
    /// Load a scene now (before the first frame).
    void loadFirstScene(int index);

private:
    std::unique_ptr<engine::World> world_;
    engine::SceneManager* scenes_ = nullptr;
};

/// main(): parse, then run headless, scripted or in a window (through `windowed`, which
/// window builds provide). Returns the exit code.
int run(const std::vector<std::string>& args, int (*windowed)(const Options&));

} // namespace app
