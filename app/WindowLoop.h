// The game in a window: real-time frames, sound through OpenAL, screenshots.
#pragma once

#include "app/App.h"

namespace app {
int runWindowLoop(const Options& o);
} // namespace app
