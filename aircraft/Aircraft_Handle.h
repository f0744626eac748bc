// The game's own stick: publishes a stick position that the flight controller relaxes
// toward, and runs the stick hint (a hand over the on-screen stick) once the level flow
// has seen the throttle hint obeyed. The working stick is the touch-input layer's axes.
#pragma once

#include "engine/anim/Animation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <vector>

class Aircraft_Handle : public engine::Behaviour {
    ENGINE_COMPONENT(Aircraft_Handle)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        engine::Vec2 position{};
    };
    static inline engine::ClassState<State> state;

    /// The published stick position, -1..1 per axis, x right, y up. Stays centred.
    static inline engine::Vec2& position = state.position;
    /// In-game control panels, one per roster slot 0..4.
    std::vector<engine::ObjectRef> GamePlay;
    /// The hand graphic of the stick hint.
    engine::ObjectRef Hand_joystick;

    void start() override;
    void update() override;

    static void ResetJoystick() { position = {}; }

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

private:
    engine::Handle<engine::Animation> joystick_Hand;
};
