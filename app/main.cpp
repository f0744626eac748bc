// Entry point. Window builds open the game in a window; headless builds (and --headless)
// run without one.
#include "app/App.h"
#include "engine/platform/Platform.h"

#include <csignal>
#include <iostream>

#if defined(VANTOREL_HAS_WINDOW) && __has_include("engine/render/gl/Window.h")
#include "app/WindowLoop.h"
#define VANTOREL_WINDOW_LOOP 1
#endif

namespace app {

int runWindowed(const Options& o) {
#ifdef VANTOREL_WINDOW_LOOP
    return runWindowLoop(o);
#else
    (void)o;
    std::cerr << "vantorel: this build has no window; run with --headless\n";
    return 2;
#endif
}

} // namespace app

int main(int argc, char** argv) {
    engine::Platform::catchStopSignals();
    const int rc = app::run(std::vector<std::string>(argv, argv + argc), app::runWindowed);
    // Stopped by a signal: everything is saved; the caller still learns how it ended.
    if (const int sig = engine::Platform::stopSignal()) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return rc;
}
