// The saved keys live below the game folders now, with the mission session.
#pragma once

#include "game/SavedKeys.h"
