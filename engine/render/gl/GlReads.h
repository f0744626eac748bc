// Counting the calls that read state back from the driver (glGet*, glIsEnabled, glGetError,
// glGetString). Each one makes the CPU wait for the GPU, and in a browser it is a round trip
// to the GPU process, so steady frames make none: the engine knows the state it set. Tests
// switch the count on and check that.
#pragma once

namespace engine::gl {

/// Route the read entry points of both renderers (ours and the UI back end's) through
/// counters (`on`) or straight back to the driver. Valid once the window is open.
void countDriverReads(bool on);

/// Reads made since counting was last switched on.
long driverReads();

} // namespace engine::gl
