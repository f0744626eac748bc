// The seagull of the seagull mission: from its start it flies straight at the point that
// belongs to the chosen aircraft, where the strike's trigger volume waits for it.
//
// It decides once, when it starts, whether to fly at all: only with energy on the saved
// meter. A scene that wants the seagull to read the bars the mission begins with creates
// it ahead of the level flow, which takes one bar in its own start.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <vector>

class segal_mov : public engine::Behaviour {
    ENGINE_COMPONENT(segal_mov)
public:
    // ---- fields, in declaration order ----
    /// One target point per aircraft number 0..6; the point is the object's position.
    std::vector<engine::ObjectRef> target_obj;
    /// The point flown at; left empty for an aircraft number without one.
    engine::ObjectRef target;
    /// The seagull flies.
    bool mov = false;

    // ---- hooks ----
    void start() override;
    void update() override;

    void fields(engine::Fields& f) override;
};
