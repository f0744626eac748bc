// The seagull strike: the trigger volume the seagull flies into. The hit happens once per
// scene: the seagull is gone, its view stays where it was for a moment, the aircraft takes
// the jolt and trails smoke, and the flight screen and stick come back at normal speed.
// A little later the main camera and its follow take over again from the seagull's view.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Render.h"

class triggerEnterRing : public engine::Behaviour {
    ENGINE_COMPONENT(triggerEnterRing)
public:
    // ---- fields, in declaration order ----
    /// Shown once the aircraft is hit.
    engine::ObjectRef activate_SmokeTrail;
    /// The seagull's view; it outlives the seagull by a moment, then goes too.
    engine::ObjectRef segull_obj;
    /// The main flight camera; its object carries a SmoothFollow.
    engine::Handle<engine::Camera> main_camera;
    /// The flight screen and the stick, hidden through the seagull's intro.
    engine::ObjectRef game_play;
    engine::ObjectRef joystick;
    /// The hit has not happened yet.
    bool collide_once = true;

    // ---- hooks ----
    void onTriggerEnter(engine::Collider& other) override;

    void fields(engine::Fields& f) override;

private:
    void time_scale();
    void destroy_seg();
};
