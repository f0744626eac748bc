// A showcase camera that pans sideways along world x while it keeps looking at its
// target. A finger dragged left or right in the touch area pans it; after the finger
// lifts it drifts on slowly the same way, and left alone it drifts back and forth. The
// pan is taken only while the start x plus the offset lies strictly between 282 and 308,
// and the camera moves by the opposite of the offset: so the camera must stand at a start
// x in that window for it to move at all.
//
// It reads the raw touch list (finger id, phase, pixels from the bottom left).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"
#include "game/Session.h"

class SmoothMouseLook : public engine::Behaviour {
    ENGINE_COMPONENT(SmoothMouseLook)
public:
    /// What the camera keeps looking at.
    engine::ObjectRef Look_At;
    /// Raw pan offset, moved by touches and the drift.
    float moveX = 0;
    /// Last accepted offset, the one applied.
    float MoveX_new = 0;
    /// Vertical offset applied; nothing changes it.
    float MoveY_new = 0;
    /// Drift speed and direction.
    float scroleFactor = 0.1f;
    /// A finger went down in the touch area and has not lifted.
    bool isTouch = false;
    /// The followed finger's id, or -1 for none.
    float touchFingerId = -1;
    /// Last position of the followed finger, pixels.
    engine::Vec2 lastTouch{};
    /// The touch area in pixels: x, y, width, height (its height comes from the width).
    engine::Rect recTpos{0, 0.22f * static_cast<float>(engine::Screen::height),
                         static_cast<float>(engine::Screen::width),
                         0.55f * static_cast<float>(engine::Screen::width)};
    /// The camera's local position when first enabled.
    engine::Vec3 originalPosition{};
    engine::ObjectRef myTransform;

    static inline engine::Handle<SmoothMouseLook>& instance = game::session.mouseLook;

    void onEnable() override;
    void start() override;
    void update() override;

    void fields(engine::Fields& f) override;
    static void staticFields(engine::Fields& f);

    /// The pan window of the start x plus the offset, exclusive.
    static constexpr float kWindowLow = 282, kWindowHigh = 308;

private:
    void retouching();
};
