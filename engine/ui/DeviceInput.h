// The raw events of a device (keys, the mouse, fingers) as the game takes them: the
// window feeds them here, and so does a replay, so a recorded session goes through the
// very same steps when it is played back. Each event can be written out as a line of a
// scenario script ("input key down G", "input pointer 0 began X Y", "input mouse X Y
// true") for recordings.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

class DeviceInput {
public:
    /// Receives one script line per event while a session is recorded.
    using Sink = void (*)(void* user, const char* line);
    static void setRecorder(Sink sink, void* user);

    /// A key went down or up: the raw key, and the on-screen control it works (G, C and
    /// Space tap "landingDownGear", "switchCamera" and "boostButton"; B holds "pressed").
    static void key(Key k, bool down);
    /// A pointer (mouse or finger) in pixels from the bottom left: the raw touch, and the
    /// UI's pointer routing in canvas units.
    static void pointer(int id, TouchPhase phase, Vec2 pixels);
    static void mouse(Vec2 pixels, bool held);
    /// A gamepad's left stick, -1..1 with the dead zone taken out (x right, y forward): it
    /// sets "Horizontal" and "Vertical" as the on-screen stick does (forward is the Up key).
    static void padStick(Vec2 v);
    /// A gamepad's throttle, -1..1 (right trigger minus left trigger, or the right stick):
    /// it moves the slider on "Throttle" as the throttle keys do, in proportion.
    static void padThrottle(float v);
    /// The device's orientation, as the browser's deviceorientation event gives it: beta
    /// and gamma in degrees and the screen's angle (see TiltInput::reading).
    static void tilt(float beta, float gamma, float screenAngle);
    /// Once a frame, after the events: tilt steering writes its axes (TiltInput::frame),
    /// and held throttle keys (Shift / Page Up raise, Ctrl / Page Down lower) move the
    /// slider on "Throttle" by 0.5 a second.
    static void frame(float dt);
    /// Forget held keys and controls (a new game).
    static void reset();

    static constexpr int kKeyboardPointer = 99; ///< pointer id of key-held controls
    static constexpr float kThrottleRate = 0.5f;
};

/// Key names as scripts write them ("Escape", "G", "Shift", ...); false for an unknown name.
bool keyFromName(const char* name, Key& out);
const char* keyName(Key k);

} // namespace engine
