// A two-frame arrow: two meshes drawn in turn, swapping every 0.7 seconds.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/render/Render.h"

class animateArrow : public engine::Behaviour {
    ENGINE_COMPONENT(animateArrow)
public:
    // ---- fields, in declaration order ----
    engine::Handle<engine::MeshRenderer> Arrow1;
    engine::Handle<engine::MeshRenderer> Arrow2;
    /// Arrow1 is the one drawn; the first swap draws Arrow2.
    bool isActive = true;

    // ---- hooks ----
    void start() override;

    void fields(engine::Fields& f) override;

private:
    void flip();
};
