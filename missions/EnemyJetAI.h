// An enemy jet's weaving flight. The jet's parent carries it along its route; this
// behaviour only moves the jet about inside a rectangle of the parent's x-y plane and
// banks, yaws and pitches it to match. At random moments it picks one of eight
// manoeuvres and flies it until the next pick; the rectangle's edges hold it there.
#pragma once

#include "engine/anim/Animation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <cstdint>

class EnemyJetAI : public engine::Behaviour {
    ENGINE_COMPONENT(EnemyJetAI)
public:
    // ---- fields, in declaration order ----
    /// The jet's local Euler angles (x pitch, y yaw, z roll), degrees, eased toward the
    /// manoeuvre's and written to the jet each frame.
    engine::Vec3 Erot{};
    /// The manoeuvre: right, left, up, down and the diagonals; the decision sets one.
    bool R = false, L = false, U = false, D = false, RD = false, RU = false, LD = false, LU = false;
    /// The rectangle, local units; both bounds belong to it.
    float UpperY = 0, LowerY = 0;
    float UpperX = 0, LowerX = 0;
    /// The jet's animator (played by the scene, not here).
    engine::Handle<engine::Animator> jet;
    /// Seconds between decision timer ticks, and the longest random wait after a tick. A
    /// scene that leaves them alone still gets a decision every few seconds.
    float FixedTime = 5;
    float RandomTime = 5;
    /// The last manoeuvre picked, 0..7.
    int32_t p = 0;

    // ---- hooks ----
    void start() override;
    void update() override;

    // ---- operations ----
    /// Waits a random time, then decides.
    void delay();
    /// Picks the next manoeuvre.
    void Decision();
    /// Kept for the scene's animation events; flares are not modelled.
    void stopFlares();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;

private:
    /// One step along the jet's own x (+1 right, -1 left) or y (+1 up, -1 down) axis, taken
    /// only inside the rectangle, that keeps the other in-plane coordinate where it was.
    void stepSideways(float dir, float dt);
    void stepUpDown(float dir, float dt);
};
