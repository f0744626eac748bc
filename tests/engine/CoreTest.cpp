#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Core, Placeholder) { SUCCEED(); }
