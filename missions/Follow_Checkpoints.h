// The chain of checkpoint markers of a mission. The scene shows the first markers; each
// marker collected asks this chain to reveal the next one that is still hidden.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/Session.h"

#include <cstdint>
#include <vector>

class Follow_Checkpoints : public engine::Behaviour {
    ENGINE_COMPONENT(Follow_Checkpoints)
public:
    // ---- fields, in declaration order ----
    /// The markers in chain order; the reveals use elements 2 and 3.
    std::vector<engine::ObjectRef> checkpoints;

    static inline engine::Handle<Follow_Checkpoints>& Chk_instance = game::session.checkpoints;

    // ---- hooks ----
    void start() override;

    /// Marker `j` was collected: 0 or 1 reveal marker 2, or marker 3 when 2 is already
    /// shown or gone; 2 reveals marker 3; any other number reveals nothing.
    void activate_checkpoint(int32_t j);

    void fields(engine::Fields& f) override;
    static void staticFields(engine::Fields& f);

private:
    /// Shows marker `i` if it still exists and is hidden; false when there was nothing to show.
    bool reveal(size_t i);
};
