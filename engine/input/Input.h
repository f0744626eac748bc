// Input. Two layers, as the game sees them:
//  - Input: the platform's raw state this frame: touches, mouse, keys, acceleration.
//  - TouchInput: the touch-input layer: named axes ("Horizontal", "Vertical", "Mouse X"),
//    the back key, and its own touch list (the same touches, filtered to those not on
//    a UI widget).
// Both are fed once a frame, before the frame runs, by the window build or the scenario
// runner, through InputFeed. A key down or up event lasts exactly one frame.
#pragma once

#include "engine/core/ClassState.h"
#include "engine/core/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};      ///< pixels from the bottom left
    Vec2 deltaPosition{}; ///< pixels since the last frame
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

enum class Key {
    Escape,
    Space,
    Return,
    G,
    B,
    C,
    Up,
    Down,
    Left,
    Right,
    W,
    A,
    S,
    D,
    Shift,
    Ctrl,
    PageUp,
    PageDown,
    F11,
    Count
};

class Input {
public:
    static int touchCount() { return static_cast<int>(touches_.size()); }
    static const Touch& getTouch(int i) { return touches_[static_cast<size_t>(i)]; }
    static const std::vector<Touch>& touches() { return touches_; }
    static bool getKey(Key k) { return held_[static_cast<int>(k)]; }
    static bool getKeyDown(Key k) { return down_[static_cast<int>(k)]; }
    static bool getKeyUp(Key k) { return up_[static_cast<int>(k)]; }
    static Vec2 mousePosition() { return mouse_; } ///< pixels from the bottom left
    static bool mouseButton() { return mouseHeld_; }
    /// Device acceleration in g, x right, y up, z out of the screen (0, 0, -1 lying flat).
    static Vec3 acceleration() { return acceleration_; }

private:
    friend class InputFeed;
    friend class TouchInput;
    static constexpr int kKeys = static_cast<int>(Key::Count);
    /// The raw input with its defaults; a new game starts from fresh ones.
    struct State {
        std::vector<Touch> touches_;
        bool held_[kKeys] = {};
        bool down_[kKeys] = {};
        bool up_[kKeys] = {};
        Vec2 mouse_{};
        Vec2 prevMouse_{};
        bool mouseHeld_ = false;
        Vec3 acceleration_{0, 0, -1};
    };
    static inline ClassState<State> state;
    static inline std::vector<Touch>& touches_ = state.touches_;
    static inline bool (&held_)[kKeys] = state.held_;
    static inline bool (&down_)[kKeys] = state.down_;
    static inline bool (&up_)[kKeys] = state.up_;
    static inline Vec2& mouse_ = state.mouse_;
    static inline Vec2& prevMouse_ = state.prevMouse_; ///< at the start of this frame, for "Mouse X"
    static inline bool& mouseHeld_ = state.mouseHeld_;
    static inline Vec3& acceleration_ = state.acceleration_;
};

class TouchInput {
public:
    /// -1..1 for "Horizontal" and "Vertical"; "Mouse X" is the pointer's movement this
    /// frame in canvas units / 10. Unknown names read 0. An axis held by a script wins;
    /// otherwise the value last set (the stick), or the keyboard (arrows, WASD) while
    /// that is 0.
    static float getAxis(std::string_view name);
    static bool backKeyDown() { return Input::getKeyDown(Key::Escape); }
    static bool backKeyUp() { return Input::getKeyUp(Key::Escape); }
    /// The raw touches, less those that went down on a UI widget (UiInput::overWidget),
    /// so a tap on a button is not also a swipe for the camera.
    static int touchCount();
    /// 0 <= i < touchCount().
    static const Touch& getTouch(int i);

    /// The on-screen stick and the keyboard write their axes here.
    static void setAxis(std::string_view name, float value);
    /// Axes held by a script override everything else until released.
    static void holdAxis(std::string_view name, float value);
    static void releaseAxis(std::string_view name);
    /// An inverted axis reads the other way round from every source (the player's
    /// invert-pitch setting); it stays so until set back.
    static void setInverted(std::string_view name, bool inverted);
    static bool inverted(std::string_view name);
    static void resetAll();

private:
    struct Axis {
        std::string name;
        float value = 0;
        bool held = false;
        float heldValue = 0;
        bool inverted = false;
    };
    static float rawAxis(std::string_view name, const Axis* a);
    static Axis* axis(std::string_view name, bool create);
    static inline std::vector<Axis> axes_;
};

/// Writes the raw input for the next frame.
class InputFeed {
public:
    /// Start a new frame: one-frame events from the last frame end, ended and cancelled
    /// touches go away, began and moved touches become stationary (delta 0). Touches fed
    /// after it get their deltaPosition from the position they had.
    static void beginFrame();
    static void keyDown(Key k);
    static void keyUp(Key k);
    /// Take a key's events of this frame away from the game (a screen on top used them).
    static void swallow(Key k);
    /// A touch by finger id: Began adds it (or restarts it), Moved/Stationary update it,
    /// Ended/Canceled mark it for removal at the next beginFrame. A Moved for an unknown
    /// finger counts as Began.
    static void touch(int id, TouchPhase phase, Vec2 pixels);
    static void mouse(Vec2 pixels, bool held);
    static void acceleration(Vec3 g);
    static void reset();
};

} // namespace engine
