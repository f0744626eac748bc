// A direction arrow: turns its object about z by the angle between the aircraft's
// position (read as a direction from the world origin) and each target's nose, the last
// target deciding.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <vector>

class indictorDir : public engine::Behaviour {
    ENGINE_COMPONENT(indictorDir)
public:
    std::vector<engine::ObjectRef> targets;
    engine::ObjectRef player_obj;

private:
    engine::Vec3 player{};
    float angleVal = 0;

public:
    void update() override;
    void fields(engine::Fields& f) override;
};
