#include "aircraft/speedometer.h"

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Gui.h"

void speedometer::start() {
    kph = 0;
    if (speedText) spText = speedText->getInChildren<engine::Text>();
}

void speedometer::onEnable() {
    // Away for a while (a dialogue, a revive that moved the aircraft): the next frame
    // starts the measure afresh instead of reading the jump as speed.
    measured = false;
}

float speedometer::objectSpeed() {
    // A body under gravity knows its velocity; a kinematic one (the aircraft in flight,
    // moved by its controller) reads zero there, so its speed is how far it went.
    auto* body = gameObject().get<engine::Rigidbody>();
    if (body && !body->isKinematic()) return body->velocity().length();
    const engine::Vec3 at = transform().position();
    const float dt = engine::Time::deltaTime;
    const float v = measured && dt > 0 ? engine::distance(at, lastPosition) / dt : 0.0f;
    lastPosition = at;
    measured = true;
    return v;
}

void speedometer::update() {
    const float v = objectSpeed();
    kph = static_cast<double>(v) * 3.6 * static_cast<double>(engine::Time::deltaTime);
    displayV = static_cast<float>(kph * 10.0);
    if (spText) spText->text = engine::format0_000(displayV);
    speedMov = displayV * 2;
}

float speedometer::needleAngle() const {
    // A dial set up with no range keeps its needle at rest rather than turning to NaN.
    const float t = topSpeed > 0 ? speedMov / topSpeed : 0.0f;
    return engine::Lerp(stopAngle, topSpeedAngle, t);
}

void speedometer::onGUI() {
    // The dial is measured against the screen's height and kept in the top left corner,
    // under the energy meter and right of the pitch meter. Measured against the width at
    // (0.45 W, 0.75 H), as it first was, it ran off the bottom of every screen wider than
    // 5:3 and sat over the route line in the middle; this way it keeps its shape, face,
    // pivot and needle at every screen shape, with the needle 0.4 of the face's side long.
    const float H = static_cast<float>(engine::Screen::height);
    const float side = 0.25f * H;
    const engine::Vec2 corner{0.111f * H, 0.125f * H};
    const engine::Vec2 pivot{corner.x + 0.5f * side, corner.y + 0.5f * side};
    if (dialTex) engine::Gui::drawTexture({corner.x, corner.y, side, side}, dialTex->name);
    engine::Gui::rotateAroundPivot(needleAngle(), pivot);
    if (needleTex) {
        const float half = static_cast<float>(needleTex->height) * 0.5f;
        engine::Gui::drawTexture({std::round(pivot.x), std::round(pivot.y - half), 0.4f * side, half},
                                 needleTex->name);
    }
    engine::Gui::resetMatrix();
}

void speedometer::fields(engine::Fields& f) {
    f("kph", kph);
    f("displayV", displayV);
    f("dialTex", dialTex);
    f("needleTex", needleTex);
    f("topSpeed", topSpeed);
    f("stopAngle", stopAngle);
    f("topSpeedAngle", topSpeedAngle);
    f("speedMov", speedMov);
    f("speedText", speedText);
    f("spText", spText);
}
