// Keeps an object facing the player's aircraft, on every physics step.
//
// The aircraft is found by its tag "Player" and remembered; the search runs again only
// when the remembered one has gone, been switched off or lost the tag (the mission's
// models take turns), so a steady step does no scan.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

class LookAt : public engine::Behaviour {
    ENGINE_COMPONENT(LookAt)
public:
    void fixedUpdate() override;

private:
    engine::ObjectRef player_;
};
