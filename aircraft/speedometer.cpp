#include "aircraft/speedometer.h"

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Gui.h"

void speedometer::start() {
    kph = 0;
    if (speedText) spText = speedText->getInChildren<engine::Text>();
}

void speedometer::update() {
    auto* body = gameObject().get<engine::Rigidbody>();
    const float v = body ? body->velocity().length() : 0.0f;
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
    const float W = static_cast<float>(engine::Screen::width);
    const float H = static_cast<float>(engine::Screen::height);
    const float side = 0.15f * W;
    const engine::Vec2 pivot{0.45f * W + 0.075f * W, 0.75f * H + 0.075f * W};
    if (dialTex) engine::Gui::drawTexture({0.45f * W, 0.75f * H, side, side}, dialTex->name);
    engine::Gui::rotateAroundPivot(needleAngle(), pivot);
    if (needleTex) {
        const float half = static_cast<float>(needleTex->height) * 0.5f;
        engine::Gui::drawTexture({std::round(pivot.x), std::round(pivot.y - half), 0.06f * W, half},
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
