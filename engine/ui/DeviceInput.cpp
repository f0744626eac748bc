/*
 * Turns raw device events into engine input and, while a sink is set, into script lines. Each
 * event method writes its line first, then passes the event on: keys to InputFeed and the
 * on-screen controls, pointers to InputFeed and the UI, the stick to the axes. Held keys, the
 * control held by a key and the pad's throttle stay in one shared State between calls. frame()
 * reads that state to move the throttle slider, so it has to run after the frame's events.
 */
#include "engine/ui/DeviceInput.h"

#include "engine/core/World.h"
#include "engine/input/Tilt.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace engine {

namespace {

// Keys that work the on-screen controls, by the name of the object holding the control.
// A tap clicks the object's Button (or presses and releases its EventTrigger); a hold
// presses its EventTrigger while the key is down.
struct KeyControl {
    Key key;
    const char* object;
    bool hold;
};
constexpr KeyControl kKeyControls[] = {
    {Key::G, "landingDownGear", false},
    {Key::C, "switchCamera", false},
    {Key::Space, "boostButton", false},
    {Key::B, "pressed", true}, // the hold-to-brake trigger, named after its operation
};

// Indexed by the value of Key, so the order must be that of the enum. The assert below compares
// only the counts: two swapped names would still compile.
constexpr const char* kKeyNames[] = {"Escape", "Space", "Return", "G",        "B",  "C", "Up",
                                     "Down",   "Left",  "Right",  "W",        "A",  "S", "D",
                                     "Shift",  "Ctrl",  "PageUp", "PageDown", "F11"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));

// Indexed by the value of TouchPhase, in the enum's order.
constexpr const char* kPhaseNames[] = {"began", "moved", "stationary", "ended", "cancelled"};

struct State {
    DeviceInput::Sink sink = nullptr;
    void* user = nullptr;
    bool held[static_cast<int>(Key::Count)] = {};
    Handle<EventTrigger> holding; ///< control held by a key (B)
    // Last value given, -1..1; it stays until the next one, so a trigger held still goes on moving
    // the slider.
    float padThrottle = 0;
};
State& state() {
    static State& s = *new State; // kept to the very end: handles may outlive a static's turn
    return s;
}

// Written with enough digits to come back bit for bit.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...) {
    State& s = state();
    if (!s.sink) return;
    char line[160];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    // The line lives on this stack frame: a sink that wants to keep it must copy it.
    s.sink(s.user, line);
}

GameObject* control(const char* name) {
    World* w = World::current();
    return w ? w->find(name) : nullptr;
}

EventTrigger::PointerEvent eventAt(GameObject& o) {
    EventTrigger::PointerEvent e;
    e.pointerId = DeviceInput::kKeyboardPointer;
    if (auto* rt = o.get<RectTransform>()) e.position = rt->canvasRect().center();
    return e;
}

// A hold is released through the handle stored at the press, not by looking the name up again, so
// the up goes to the same trigger that got the down. Taps act on the press alone.
void keyControl(Key k, bool down) {
    State& s = state();
    for (const KeyControl& kc : kKeyControls) {
        if (kc.key != k) continue;
        if (kc.hold) {
            if (down) {
                GameObject* o = control(kc.object);
                EventTrigger* t = o ? o->get<EventTrigger>() : nullptr;
                if (t && t->isActiveAndEnabled()) {
                    t->pointerDown(eventAt(*o));
                    s.holding = t;
                }
            } else if (EventTrigger* t = s.holding.get()) {
                // Cleared before the call, so a handler that comes back into this code finds
                // nothing held.
                s.holding.reset();
                t->pointerUp(eventAt(t->gameObject()));
            }
        } else if (down) {
            GameObject* o = control(kc.object);
            if (!o) continue;
            // A Button wins over an EventTrigger on the same object; only one of them gets the
            // tap.
            if (auto* b = o->get<Button>())
                b->click();
            else if (auto* t = o->get<EventTrigger>(); t && t->isActiveAndEnabled()) {
                const auto e = eventAt(*o);
                t->pointerDown(e);
                t->pointerUp(e);
            }
        }
    }
}

} // namespace

void DeviceInput::setRecorder(Sink sink, void* user) {
    state().sink = sink;
    state().user = user;
}

// k must be below Key::Count, as it indexes the held array unchecked.
void DeviceInput::key(Key k, bool down) {
    record("input key %s %s", down ? "down" : "up", keyName(k));
    state().held[static_cast<int>(k)] = down;
    if (down)
        InputFeed::keyDown(k);
    else
        InputFeed::keyUp(k);
    keyControl(k, down);
}

void DeviceInput::pointer(int id, TouchPhase phase, Vec2 pixels) {
    record("input pointer %d %s %.9g %.9g", id, kPhaseNames[static_cast<int>(phase)],
           static_cast<double>(pixels.x), static_cast<double>(pixels.y));
    InputFeed::touch(id, phase, pixels);
    const Vec2 c = Screen::toCanvas(pixels);
    switch (phase) {
    case TouchPhase::Began:
        UiInput::pointerDown(id, c);
        break;
    case TouchPhase::Moved:
    // A finger at rest is routed as a move to the same spot.
    case TouchPhase::Stationary:
        UiInput::pointerMove(id, c);
        break;
    case TouchPhase::Ended:
        UiInput::pointerUp(id, c);
        break;
    case TouchPhase::Canceled:
        UiInput::pointerCancel(id, c);
        break;
    }
}

void DeviceInput::mouse(Vec2 pixels, bool held) {
    record("input mouse %.9g %.9g %s", static_cast<double>(pixels.x), static_cast<double>(pixels.y),
           held ? "true" : "false");
    InputFeed::mouse(pixels, held);
}

void DeviceInput::padStick(Vec2 v) {
    record("input pad stick %.9g %.9g", static_cast<double>(v.x), static_cast<double>(v.y));
    TouchInput::setAxis("Horizontal", std::clamp(v.x, -1.0f, 1.0f));
    TouchInput::setAxis("Vertical", std::clamp(v.y, -1.0f, 1.0f));
}

void DeviceInput::tilt(float beta, float gamma, float screenAngle) {
    record("input tilt %.9g %.9g %.9g", static_cast<double>(beta), static_cast<double>(gamma),
           static_cast<double>(screenAngle));
    TiltInput::reading(beta, gamma, screenAngle);
}

void DeviceInput::padThrottle(float v) {
    record("input pad throttle %.9g", static_cast<double>(v));
    // clamp lets NaN through, and NaN would pass the zero test in frame() and reach the slider.
    state().padThrottle = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// The arrows and WASD reach "Horizontal" and "Vertical" through the held keys
// (TouchInput reads them while the stick is centred); the throttle keys move the
// slider here, as a finger on it would.
void DeviceInput::frame(float dt) {
    TiltInput::frame();
    auto h = [&](Key k) { return state().held[static_cast<int>(k)]; };
    const bool up = h(Key::Shift) || h(Key::PageUp);
    const bool downKey = h(Key::Ctrl) || h(Key::PageDown);
    // Opposite keys cancel out, and Shift with Page Up counts once.
    const float keys = up == downKey ? 0.0f : up ? 1.0f : -1.0f;
    // Keys and pad add up within full speed: key up with the pad at 0.5 gives 1, with the pad at
    // -0.4 gives 0.6.
    const float move = std::clamp(keys + state().padThrottle, -1.0f, 1.0f);
    if (move == 0) return;
    GameObject* o = control("Throttle");
    Slider* s = o ? o->get<Slider>() : nullptr;
    if (!s || !s->isActiveAndEnabled() || !s->interactable) return;
    // The slider's limits may be given in reverse, while clamp needs the lower one first.
    const float lo = std::min(s->minValue, s->maxValue), hi = std::max(s->minValue, s->maxValue);
    // The rate is in slider units: full throttle with dt 0.02 adds 0.01.
    const float v = std::clamp(s->value + move * kThrottleRate * dt, lo, hi);
    // At the end of its range the slider gets no call.
    if (v != s->value) s->setValueFromUser(v);
}

// The held control is dropped without a pointerUp, and the recorder stays set.
void DeviceInput::reset() {
    State& s = state();
    std::fill(std::begin(s.held), std::end(s.held), false);
    s.holding.reset();
    s.padThrottle = 0;
}

// Case matters; out is left untouched when the name is unknown.
bool keyFromName(const char* name, Key& out) {
    for (size_t i = 0; i < std::size(kKeyNames); ++i)
        if (std::strcmp(kKeyNames[i], name) == 0) {
            out = static_cast<Key>(i);
            return true;
        }
    return false;
}

const char* keyName(Key k) {
    const auto i = static_cast<size_t>(k);
    return i < std::size(kKeyNames) ? kKeyNames[i] : "?";
}

} // namespace engine
