/*
 * Clamps the sibling Camera's field of view in place on each update; an object without a Camera is
 * skipped.
 */
#include "cameras/CockpitCam.h"

#include "engine/render/Render.h"

void CockpitCam::update() {
    auto* cam = gameObject().get<engine::Camera>();
    if (!cam) return;
    if (cam->fieldOfView < MinFOV) cam->fieldOfView = MinFOV;
    if (cam->fieldOfView > MaxFOV) cam->fieldOfView = MaxFOV;
}

void CockpitCam::fields(engine::Fields& f) {
    f("MinFOV", MinFOV);
    f("MaxFOV", MaxFOV);
}
