// Entry point. Window builds open the game in a window; headless builds (and --headless)
// run without one.
#include "app/App.h"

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
    return app::run(std::vector<std::string>(argv, argv + argc), app::runWindowed);
}
