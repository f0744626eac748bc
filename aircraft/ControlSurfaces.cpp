#include "aircraft/ControlSurfaces.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

#include <algorithm>

namespace {

void hinge(engine::ObjectRef& part, engine::Vec3 euler) {
    if (engine::GameObject* o = part.get()) o->transform().setLocalEulerAngles(euler);
}

} // namespace

void ControlSurfaces::update() {
    const float roll = std::clamp(engine::TouchInput::getAxis("Horizontal"), -1.0f, 1.0f);
    const float pitch = std::clamp(engine::TouchInput::getAxis("Vertical"), -1.0f, 1.0f);
    // About a tenth of a second behind the stick.
    const float k = std::clamp(engine::Time::unscaledDeltaTime * 10, 0.0f, 1.0f);
    roll_ += (roll - roll_) * k;
    pitch_ += (pitch - pitch_) * k;
    // A right roll raises the right aileron and lowers the left; the stick forward lowers
    // the elevator's trailing edge; the rudder follows the roll for a coordinated turn.
    // (A turn about x by a positive angle lifts a trailing edge.)
    hinge(aileronLeft, {-roll_ * maxAngle, 0, 0});
    hinge(aileronRight, {roll_ * maxAngle, 0, 0});
    hinge(elevator, {-pitch_ * maxAngle, 0, 0});
    hinge(rudder, {0, -roll_ * maxAngle * 0.6f, 0});
}

void ControlSurfaces::fields(engine::Fields& f) {
    f("aileronLeft", aileronLeft);
    f("aileronRight", aileronRight);
    f("elevator", elevator);
    f("rudder", rudder);
    f("maxAngle", maxAngle);
}
