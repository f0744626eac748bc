#include "aircraft/rayCast.h"

#include "engine/physics/Physics.h"
#include "engine/scenes/Scenes.h"
#include "game/Session.h"

void rayCast::start() {
    isWater = false;
    invokeRepeating(&rayCast::rayTest, 0.5f, 0.5f);
}

void rayCast::rayTest() {
    // After a failure the flag freezes: the wreck's last reading stands.
    if (game::session.isFailed) return;
    engine::PhysicsWorld* physics = engine::PhysicsWorld::current();
    if (!physics) return;

    // The probe sits on (or under) the aircraft: its own colliders are not the ground.
    const engine::GameObject* self = &gameObject();
    if (auto* body = gameObject().getInParent<engine::Rigidbody>()) self = &body->gameObject();

    engine::RaycastHit hit;
    const engine::Transform& t = transform();
    if (!physics->raycast(t.position(), -t.up(), hit, 1e6f, false, self)) return;
    const engine::GameObject* ground = hit.gameObject();
    if (!ground) return;

    bool water = ground->compareTag("Water");
    // On the long flights the sea counts as land while the rescue's fade picture is up.
    if (water && engine::SceneManager::activeSceneIndex() > 4 && game::seaCountsAsLand()) water = false;
    isWater = water;
}

void rayCast::staticFields(engine::Fields& f) {
    f("isWater", isWater);
}
