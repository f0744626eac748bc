// The game in a window: real-time frames, sound through OpenAL, screenshots.
#pragma once

#include "app/App.h"

#include <functional>

namespace engine::gl {
class Window;
}

namespace app {

class LiveSession;

/// For tests that play the window as a player would: called after every step of live play,
/// and after every frame of a replay watched from the menu, with the window to post input to.
struct WindowDriver {
    std::function<void(engine::gl::Window&, LiveSession&)> afterStep;
    std::function<void(engine::gl::Window&, Game&)> afterReplayFrame;
};

int runWindowLoop(const Options& o, const WindowDriver* driver = nullptr);

} // namespace app
