/*
 * Collects the raw touches, keys, mouse and acceleration of a frame, and derives named axes and a
 * touch list without widget touches from them. InputFeed writes the static state in Input;
 * TouchInput reads it and adds its own axes, which other code sets, holds or inverts.
 * InputFeed::beginFrame has to run before a frame's events, since it clears the one-frame key
 * flags. InputFeed::reset leaves the axes alone; TouchInput::resetAll drops them.
 */
#include "engine/input/Input.h"

#include "engine/core/Time.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

int keyIndex(Key k) {
    const int i = static_cast<int>(k);
    // Key::Count itself is out of range; on -1 the feed ignores the event instead of writing past
    // the key arrays.
    return i >= 0 && i < static_cast<int>(Key::Count) ? i : -1;
}

float keyboardAxis(std::string_view name) {
    auto held = [](Key a, Key b) { return Input::getKey(a) || Input::getKey(b); };
    if (name == "Horizontal")
        return (held(Key::Right, Key::D) ? 1.0f : 0.0f) - (held(Key::Left, Key::A) ? 1.0f : 0.0f);
    if (name == "Vertical")
        return (held(Key::Up, Key::W) ? 1.0f : 0.0f) - (held(Key::Down, Key::S) ? 1.0f : 0.0f);
    return 0;
}

bool onWidget(const Touch& t) {
    return UiInput::overWidget(t.fingerId);
}

} // namespace

// ---- the touch-input layer -----------------------------------------------------------

TouchInput::Axis* TouchInput::axis(std::string_view name, bool create) {
    for (auto& a : axes_)
        if (a.name == name) return &a;
    if (!create) return nullptr;
    // Growing the list can move its entries, so a returned pointer is good only until another axis
    // is created.
    axes_.push_back(Axis{std::string(name), 0, false, 0});
    return &axes_.back();
}

float TouchInput::getAxis(std::string_view name) {
    const Axis* a = axis(name, false);
    const float v = rawAxis(name, a);
    // The sign flips after the source is chosen, so held, pointer, stick and keyboard values all
    // turn round alike.
    return a && a->inverted ? -v : v;
}

void TouchInput::setInverted(std::string_view name, bool inverted) {
    axis(name, true)->inverted = inverted;
}

bool TouchInput::inverted(std::string_view name) {
    const Axis* a = axis(name, false);
    return a && a->inverted;
}

float TouchInput::rawAxis(std::string_view name, const Axis* a) {
    if (a && a->held) return a->heldValue;
    // At a canvas scale of 2, a move of 40 pixels gives 40 / 2 / 10 = 2, so this axis is not
    // limited to -1..1.
    if (name == "Mouse X") return (Input::mouse_.x - Input::prevMouse_.x) / Screen::canvasScale() / 10;
    if (name == "Mouse Y") return (Input::mouse_.y - Input::prevMouse_.y) / Screen::canvasScale() / 10;
    const float v = a ? a->value : 0;
    if (std::fabs(v) > 1e-6f) return v;
    return keyboardAxis(name);
}

void TouchInput::setAxis(std::string_view name, float value) {
    if (std::isnan(value)) value = 0;
    axis(name, true)->value = value;
}

void TouchInput::holdAxis(std::string_view name, float value) {
    // A held value is returned unchecked, so a NaN stored here would reach every reader until the
    // release.
    if (std::isnan(value)) value = 0;
    Axis* a = axis(name, true);
    a->held = true;
    a->heldValue = value;
}

void TouchInput::releaseAxis(std::string_view name) {
    // A value given to setAxis during the hold was kept and counts again from here.
    if (Axis* a = axis(name, false)) a->held = false;
}

void TouchInput::resetAll() {
    axes_.clear();
}

int TouchInput::touchCount() {
    int n = 0;
    for (const Touch& t : Input::touches_)
        if (!onWidget(t)) ++n;
    return n;
}

const Touch& TouchInput::getTouch(int i) {
    // The index counts down only on touches off widgets, as && skips i-- for the others: with the
    // first of three touches on a widget, i = 1 gives the third.
    for (const Touch& t : Input::touches_)
        if (!onWidget(t) && i-- == 0) return t;
    // Out of range is a caller's bug; hand back something harmless rather than crash.
    static const Touch none{-1, {}, {}, 0, 0, TouchPhase::Canceled};
    return none;
}

// ---- the feed ------------------------------------------------------------------------

void InputFeed::beginFrame() {
    std::fill(std::begin(Input::down_), std::end(Input::down_), false);
    std::fill(std::begin(Input::up_), std::end(Input::up_), false);
    auto& ts = Input::touches_;
    // Ended touches go first: the loop below makes every remaining phase Stationary, and an ended
    // one would then no longer be recognised for removal.
    ts.erase(std::remove_if(ts.begin(), ts.end(),
                            [](const Touch& t) {
                                return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                            }),
             ts.end());
    for (Touch& t : ts) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = 0;
    }
    Input::prevMouse_ = Input::mouse_;
}

void InputFeed::keyDown(Key k) {
    const int i = keyIndex(k);
    if (i < 0) return;
    // Key repeat from the window does not make a new press.
    if (!Input::held_[i]) Input::down_[i] = true;
    Input::held_[i] = true;
}

void InputFeed::keyUp(Key k) {
    const int i = keyIndex(k);
    if (i < 0) return;
    // A key not recorded as held gives no up event, so one swallowed while down stays silent when
    // released.
    if (Input::held_[i]) Input::up_[i] = true;
    Input::held_[i] = false;
}

void InputFeed::swallow(Key k) {
    const int i = keyIndex(k);
    if (i < 0) return;
    Input::down_[i] = false;
    Input::up_[i] = false;
    Input::held_[i] = false;
}

void InputFeed::touch(int id, TouchPhase phase, Vec2 pixels) {
    auto& ts = Input::touches_;
    if (ts.capacity() < 16) ts.reserve(16);
    auto it = std::find_if(ts.begin(), ts.end(), [id](const Touch& t) { return t.fingerId == id; });
    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
    if (it == ts.end()) {
        if (ending) return; // never seen it go down
        ts.push_back(Touch{id, pixels, {}, Time::unscaledDeltaTime, 1, TouchPhase::Began});
        return;
    }
    if (phase == TouchPhase::Began) {
        *it = Touch{id, pixels, {}, Time::unscaledDeltaTime, 1, TouchPhase::Began};
        return;
    }
    // Deltas add up over the frame: x going from 10 to 15 to 22 gives 5 + 7 = 12.
    it->deltaPosition = it->deltaPosition + (pixels - it->position);
    it->position = pixels;
    it->deltaTime = Time::unscaledDeltaTime;
    if (ending) it->phase = phase;
    // A touch that began this frame still reads Began; a move is not undone by a later
    // stationary report in the same frame.
    else if (it->phase == TouchPhase::Stationary)
        it->phase = phase;
}

void InputFeed::mouse(Vec2 pixels, bool held) {
    Input::mouse_ = pixels;
    Input::mouseHeld_ = held;
}

void InputFeed::acceleration(Vec3 g) {
    Input::acceleration_ = g;
}

void InputFeed::reset() {
    Input::state.reset();
}

} // namespace engine
