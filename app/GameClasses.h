// Registers the class-level fields of every game class with engine::ClassRegistry.
#pragma once

namespace app {
void registerGameClasses();
} // namespace app
