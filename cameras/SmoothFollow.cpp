/*
 * Eases the camera's own height and yaw toward the target's, then places it behind on that yaw;
 * without a target it stays put.
 */
#include "cameras/SmoothFollow.h"

#include "engine/core/Time.h"

using engine::Vec3;

void SmoothFollow::lateUpdate() {
    if (!target) return;
    const engine::Transform& t = target->transform();
    engine::Transform& cam = transform();
    const float dt = engine::Time::deltaTime;

    const float wantedHeading = t.eulerAngles().y;
    const float wantedHeight = t.position().y + height;
    // Both factors clamp at 1: a long frame snaps onto the wanted values, never past them.
    const float heading = engine::LerpAngle(cam.eulerAngles().y, wantedHeading, rotationDamping * dt * 0.5f);
    const float h = engine::Lerp(cam.position().y, wantedHeight, heightDamping * dt);

    // Only yaw turns this offset, so it stays horizontal however the target pitches.
    const Vec3 behind = engine::Quat::euler(0, heading, 0) * Vec3::forward() * distance;
    const Vec3 p = t.position();
    cam.setPosition({p.x - behind.x, h, p.z - behind.z});
    // Aiming comes after the move; the yaw it leaves is where the next frame's easing starts.
    cam.lookAt(p);
}

void SmoothFollow::fields(engine::Fields& f) {
    f("target", target);
    f("distance", distance);
    f("height", height);
    f("heightDamping", heightDamping);
    f("rotationDamping", rotationDamping);
}
