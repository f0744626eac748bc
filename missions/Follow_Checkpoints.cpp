/*
 * Reveals hidden checkpoint markers as progress is reported through activate_checkpoint.
 */
#include "missions/Follow_Checkpoints.h"

void Follow_Checkpoints::start() {
    Chk_instance = this;
}

bool Follow_Checkpoints::reveal(size_t i) {
    if (i >= checkpoints.size()) return false;
    engine::GameObject* marker = checkpoints[i].get();
    // A collected marker is destroyed shortly after: from then on the slot reads empty.
    if (!marker || marker->activeSelf()) return false;
    marker->setActive(true);
    return true;
}

void Follow_Checkpoints::activate_checkpoint(int32_t j) {
    if (j == 0 || j == 1) {
        // Marker 3 is the fallback when 2 is already showing, gone or out of range, so calls with
        // 0 and then 1 can reveal 2 and then 3.
        if (!reveal(2)) reveal(3);
    } else if (j == 2) {
        reveal(3);
    }
}

void Follow_Checkpoints::fields(engine::Fields& f) {
    f("checkpoints", checkpoints);
}

void Follow_Checkpoints::staticFields(engine::Fields& f) {
    f("Chk_instance", Chk_instance);
}
