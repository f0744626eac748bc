// The on-screen stick of the touch-input layer. It sits on a UI object (with a
// RectTransform) and drives the axes "Horizontal" and "Vertical" from -1 to 1, right and
// up positive. A pointer that goes down inside its rectangle takes the stick; the knob
// follows it within `radius`, and the stick springs back to the centre on release or
// when it is switched off. UiInput routes the window's touches to it.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

#include <string>

namespace engine {

class Joystick : public Component, public PointerHandler {
    ENGINE_COMPONENT(Joystick)
public:
    Joystick() = default;
    Joystick(const Joystick& o);
    ~Joystick() override;

    /// The moving part; unset: the first child with a RectTransform.
    Handle<RectTransform> knob;
    /// Canvas units (before scaling) from the centre to full deflection; 0: half the
    /// stick's smaller side.
    float radius = 0;
    /// Fraction of the radius around the centre that reads as 0; the rest is rescaled so
    /// the axes still reach 1.
    float deadZone = 0.1f;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    bool held() const { return pointer_ >= 0; }
    /// True while a finger holds any stick (tilt steering then gives way to it).
    static bool anyHeld() { return heldCount_ > 0; }
    /// The stick's current reading, -1..1 on each axis.
    Vec2 value() const { return value_; }

    void handlePointerDown(int id, Vec2 canvasPoint) override;
    void handlePointerMove(int id, Vec2 canvasPoint) override;
    void handlePointerUp(int id, Vec2 canvasPoint) override;

protected:
    void onLiveChanged(bool live) override;

private:
    RectTransform* knobTransform() const;
    void follow(Vec2 canvasPoint);
    void release();

    int pointer_ = -1;
    Vec2 value_{};
    static inline int heldCount_ = 0;
};

} // namespace engine
