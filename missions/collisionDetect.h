// What a contact of the player's aircraft means, by the tag of what it touched: a crash
// into the ground or scenery, a crash into water, the man picked up from the sea, a cash
// pickup, a race plane passed. A crash raises the failed flag, hands the aircraft to
// gravity, pushes it once and hides its shadow; the revive undoes it through the `_copy`
// operations and by resetting the three flags.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Physics.h"
#include "game/Session.h"

#include <cstdint>

class SmoothFollow;

class collisionDetect : public engine::Behaviour {
    ENGINE_COMPONENT(collisionDetect)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        bool isWaterDetected = false;
    };
    static inline engine::ClassState<State> state;

    // ---- fields, in declaration order ----
    /// The aircraft's body object: its physics body and box collider.
    engine::ObjectRef planeObj;
    /// The follow camera's collider object (several boxes and one capsule).
    engine::ObjectRef cameraHelper;
    engine::ObjectRef plane_Shadow;
    /// The body of planeObj, looked up 1.1 s after start.
    engine::Handle<engine::Rigidbody> planeRgb;
    /// The crash push has not been applied yet.
    bool forceAp = true;
    /// The explosion (sound, shadow, camera) has not happened yet.
    bool explodeOnce = true;
    /// Crashed: every contact is ignored until a revive.
    bool planeCrash = false;
    /// Splash template, cloned at a water crash.
    engine::ObjectRef waterImpact;
    /// The main camera's follow behaviour.
    engine::Handle<SmoothFollow> sF;
    /// Seconds since the crash.
    float t = 0;

    static inline engine::Handle<collisionDetect>& instance = game::session.crash;
    /// Set by a water crash, cleared by a ground crash.
    static inline bool& isWaterDetected = state.isWaterDetected;

    // ---- hooks ----
    void start() override;
    void update() override;
    void onCollisionEnter(engine::Collision& c) override;

    // ---- operations (the revive calls the `_copy` pair) ----
    void setActive();
    void planeCrashFtn();
    void set_failed_true();
    void set_failed_true_copy();
    void getColliders();
    void getColliders_copy();
    void applyForce(int32_t aplyF);
    void moveToRace();
    void popupfalse();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

private:
    /// A point of scenery lies under a sheet of water (the ground beneath the sea or a lake).
    bool underWater(engine::Vec3 point) const;
    void groundCrash();
    void waterCrash();
    void rescueMan(engine::GameObject& man);
    void cashPickup(engine::GameObject& cash);
    void racePlanePassed();
    void gravityOn();
    void crashedOnLand();
    void setCameraColliders(bool on);
};
