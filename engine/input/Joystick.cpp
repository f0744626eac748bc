/*
 * Turns one pointer's position over a UI rectangle into two axis values written to TouchInput. A
 * pointer going down claims the stick, its moves pass through follow(), and lifting it or
 * switching the stick off ends in release(). All sticks share heldCount_, so each claim must be
 * matched by one decrement, in release() or the destructor.
 */
#include "engine/input/Joystick.h"

#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The pointer and reading are not copied: a copy that looked held would lower heldCount_ on
// destruction without having raised it.
Joystick::Joystick(const Joystick& o)
    : Component(o), PointerHandler(o), knob(o.knob), radius(o.radius), deadZone(o.deadZone),
      horizontalAxis(o.horizontalAxis), verticalAxis(o.verticalAxis) {}

Joystick::~Joystick() {
    if (held()) --heldCount_;
}

RectTransform* Joystick::knobTransform() const {
    if (RectTransform* k = knob.get()) return k;
    for (Transform* c : transform().children())
        if (auto* rt = c->gameObject().get<RectTransform>()) return rt;
    return nullptr;
}

void Joystick::handlePointerDown(int id, Vec2 p) {
    if (held() || !isActiveAndEnabled()) return; // a second finger does not steal the stick
    pointer_ = id;
    ++heldCount_;
    follow(p);
}

void Joystick::handlePointerMove(int id, Vec2 p) {
    if (id == pointer_) follow(p);
}

void Joystick::handlePointerUp(int id, Vec2) {
    if (id == pointer_) release();
}

void Joystick::follow(Vec2 p) {
    const RectTransform* rt = gameObject().get<RectTransform>();
    if (!rt) return;
    const Rect r = rt->canvasRect();
    const Vec2 scale = rt->totalScale();
    // Reach is in canvas units: a radius of 50 at scale 2 gives 100.
    float reach = radius > 0 ? radius * std::fabs(scale.x) : std::min(r.w, r.h) * 0.5f;
    if (reach <= 0) return;
    Vec2 off = p - r.center();
    const float len = off.length();
    if (len > reach) off = off * (reach / len);

    if (RectTransform* k = knobTransform()) {
        // The knob is a child of the stick: its offset is in the stick's local units.
        Vec2 local{std::fabs(scale.x) > 1e-12f ? off.x / scale.x : 0,
                   std::fabs(scale.y) > 1e-12f ? off.y / scale.y : 0};
        k->setLocalPosition(local);
    }

    Vec2 v = off / reach;
    const float mag = v.length();
    const float dz = clamp(deadZone, 0.0f, 0.95f);
    // With a dead zone of 0.1, a magnitude of 0.55 becomes 0.45 / 0.9 = 0.5 in the same direction.
    // A magnitude of 0 ends here too, which keeps the division below from dividing by zero.
    if (mag <= dz)
        v = {};
    else
        v = v * ((mag - dz) / (1 - dz) / mag);
    value_ = {clamp(v.x, -1.0f, 1.0f), clamp(v.y, -1.0f, 1.0f)};
    TouchInput::setAxis(horizontalAxis, value_.x);
    TouchInput::setAxis(verticalAxis, value_.y);
}

void Joystick::release() {
    // Read before pointer_ is cleared, because held() depends on it.
    const bool wasHeld = held();
    if (wasHeld) --heldCount_;
    pointer_ = -1;
    value_ = {};
    if (RectTransform* k = knobTransform()) k->setLocalPosition({0, 0});
    if (wasHeld) {
        TouchInput::setAxis(horizontalAxis, 0);
        TouchInput::setAxis(verticalAxis, 0);
    }
}

void Joystick::onLiveChanged(bool live) {
    // A stick hidden under the finger must not leave the aircraft turning.
    if (!live && held()) release();
}

} // namespace engine
