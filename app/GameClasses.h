// The class-level fields of the game's classes: registered with engine::ClassRegistry for
// the scenario runner, and put back to their start values for tests and benchmarks.
#pragma once

namespace app {
void registerGameClasses();
/// Every class-level field back to what a fresh program start gives it. Scene loads never
/// do this; tests and benchmarks that play several runs in one process do.
void resetClassState();
} // namespace app
