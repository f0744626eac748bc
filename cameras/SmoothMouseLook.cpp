#include "cameras/SmoothMouseLook.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"

#include <algorithm>

namespace {

float lerp01(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

bool inWindow(float x) {
    return x > SmoothMouseLook::kWindowLow && x < SmoothMouseLook::kWindowHigh;
}

} // namespace

void SmoothMouseLook::onEnable() {
    instance = this;
}

void SmoothMouseLook::start() {
    if (auto* body = gameObject().get<engine::Rigidbody>()) body->freezeRotation = true;
    myTransform = &gameObject();
    originalPosition = transform().localPosition;
}

void SmoothMouseLook::retouching() {
    const float dt = engine::Time::deltaTime;
    for (const engine::Touch& t : engine::Input::touches()) {
        const float id = static_cast<float>(t.fingerId);
        if (recTpos.contains(t.position)) {
            if (t.phase == engine::TouchPhase::Began) {
                isTouch = true;
                // Only the first finger is followed; a second one going down leaves lastTouch and
                // the id alone.
                if (touchFingerId == -1) {
                    lastTouch = t.position;
                    touchFingerId = id;
                }
            } else if (id == touchFingerId && t.phase == engine::TouchPhase::Moved) {
                const float d = t.position.x - lastTouch.x;
                scroleFactor = (d >= 0 ? 1.0f : -1.0f) / 10;
                lastTouch = t.position;
                // d is the travel since the last move, not a total: with moveX 4, d 10 and dt 0.02
                // the offset becomes 4 + 6 * 0.03 = 4.18.
                moveX = lerp01(moveX, d, dt * 1.5f);
            }
        }
        // The followed finger ends the drag wherever it lifts.
        if (id == touchFingerId &&
            (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled)) {
            lastTouch = {};
            touchFingerId = -1;
            isTouch = false;
        }
    }
}

void SmoothMouseLook::update() {
    if (!(engine::Time::timeScale > 0) || !(engine::Time::smoothDeltaTime > 0)) return;
    retouching();
    const float dt = engine::Time::deltaTime;
    const float ox = originalPosition.x, oy = originalPosition.y, oz = originalPosition.z;
    if (isTouch) {
        moveX = std::clamp(moveX + scroleFactor * 3 * dt * 10, -10.2f, 15.0f);
        if (inWindow(ox + moveX))
            MoveX_new = moveX;
        else
            scroleFactor = 0;
    } else {
        moveX = moveX + scroleFactor * 1.5f * dt * 15;
        if (inWindow(ox + moveX)) {
            MoveX_new = moveX;
        } else if ((moveX > 0 && scroleFactor > 0) || (moveX < 0 && scroleFactor < 0)) {
            // Once the sign is flipped neither test above matches, so the drift is not flipped
            // again while moveX is still on its way back into the window.
            scroleFactor = -scroleFactor; // the drift turns back at the edge
        } else if (scroleFactor == 0) {
            // A drag that ran past an edge leaves the factor at 0. This restarts it; at the upper
            // edge the next frame then turns 0.1 into -0.1.
            scroleFactor = 0.1f;
        }
    }
    transform().setPosition({ox - MoveX_new, oy - MoveY_new, oz});
    if (Look_At) transform().lookAt(Look_At->transform().position(), engine::Vec3::up());
}

void SmoothMouseLook::fields(engine::Fields& f) {
    f("Look_At", Look_At);
    f("moveX", moveX);
    f("MoveX_new", MoveX_new);
    f("MoveY_new", MoveY_new);
    f("scroleFactor", scroleFactor);
    f("isTouch", isTouch);
    f("touchFingerId", touchFingerId);
    f("lastTouch", lastTouch);
    f("originalPosition", originalPosition);
    f("myTransform", myTransform);
}

void SmoothMouseLook::staticFields(engine::Fields& f) {
    f("instance", instance);
}
