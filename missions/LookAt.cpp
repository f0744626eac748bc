/*
 * Rechecks the remembered object before each turn; when no tagged object is found, the rotation
 * stays unchanged.
 */
#include "missions/LookAt.h"

#include "engine/core/World.h"

void LookAt::fixedUpdate() {
    engine::GameObject* p = player_.get();
    if (!p || !p->activeInHierarchy() || !p->compareTag("Player")) {
        p = engine::findWithTag("Player");
        player_ = p;
    }
    if (p) transform().lookAt(p->transform().position());
}
