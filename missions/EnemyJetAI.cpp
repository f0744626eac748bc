#include "missions/EnemyJetAI.h"

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"

using engine::LerpAngle;
using engine::Vec3;

namespace {

// The first decision waits this long after the jet appears.
constexpr float kFirstDecision = 15;
// Local units a second, along the jet's own axes.
constexpr float kDrift = 0.5f;
// How far inside a vertical edge the jet is put back.
constexpr float kEdgeNudge = 0.1f;
constexpr float kRoll = 30;
constexpr float kYaw = 10;
constexpr float kPitch = 10;

// The decision draws one of eight manoeuvres by number.
constexpr int kCount = 8;

} // namespace

void EnemyJetAI::start() {
    Erot = transform().localEulerAngles();
    invokeRepeating(&EnemyJetAI::delay, kFirstDecision, FixedTime);
}

void EnemyJetAI::delay() {
    invoke(&EnemyJetAI::Decision, engine::Random::range(0.0f, RandomTime));
}

void EnemyJetAI::Decision() {
    const int a = engine::Random::range(0, kCount);
    R = L = U = D = RD = RU = LD = LU = false;
    bool* const byNumber[kCount] = {&LD, &R, &L, &U, &D, &RU, &RD, &LU};
    *byNumber[a] = true;
    p = a;
}

void EnemyJetAI::stopFlares() {}

void EnemyJetAI::stepSideways(float dir, float dt) {
    engine::Transform& t = transform();
    const Vec3 before = t.localPosition;
    if (before.x < LowerX || before.x > UpperX) return;
    t.translate({dir * dt * kDrift, 0, 0});
    Vec3 after = t.localPosition;
    after.y = before.y;
    t.localPosition = after;
}

void EnemyJetAI::stepUpDown(float dir, float dt) {
    engine::Transform& t = transform();
    const Vec3 before = t.localPosition;
    if (before.y < LowerY || before.y > UpperY) return;
    t.translate({0, dir * dt * kDrift, 0});
    Vec3 after = t.localPosition;
    after.x = before.x;
    t.localPosition = after;
}

void EnemyJetAI::update() {
    const float dt = engine::Time::deltaTime;
    // Roll and yaw lean into a sideways move, pitch into a vertical one; an angle the
    // manoeuvre leaves alone keeps its last value. A left break turns twice as fast.
    auto lean = [this](float roll, float yaw, float t) {
        Erot.z = LerpAngle(Erot.z, roll, t);
        Erot.y = LerpAngle(Erot.y, yaw, t);
    };
    auto nose = [this](float pitch, float t) { Erot.x = LerpAngle(Erot.x, pitch, t); };
    if (L) {
        lean(kRoll, -kYaw, 2 * dt);
        stepSideways(-1, dt);
    } else if (R) {
        lean(-kRoll, kYaw, dt);
        stepSideways(1, dt);
    } else if (U) {
        nose(-kPitch, dt);
        stepUpDown(1, dt);
    } else if (D) {
        nose(kPitch, dt);
        stepUpDown(-1, dt);
    } else if (RU) {
        lean(-kRoll, kYaw, dt);
        nose(-kPitch, dt);
        stepSideways(1, dt);
        stepUpDown(1, dt);
    } else if (RD) {
        lean(-kRoll, kYaw, dt);
        nose(kPitch, dt);
        stepSideways(1, dt);
        stepUpDown(-1, dt);
    } else if (LU) {
        lean(kRoll, -kYaw, dt);
        nose(-kPitch, dt);
        stepSideways(-1, dt);
        stepUpDown(1, dt);
    } else if (LD) {
        // The left-down dive levels the nose rather than lowering it.
        lean(kRoll, -kYaw, dt);
        nose(0, dt);
        stepSideways(-1, dt);
        stepUpDown(-1, dt);
    }

    engine::Transform& t = transform();
    t.setLocalEulerAngles(Erot);
    Vec3 pos = t.localPosition;
    if (pos.x <= LowerX) pos.x = LowerX;
    if (pos.x >= UpperX) pos.x = UpperX;
    // The own-axis moves drift off the plane; the jet stays in it.
    pos.z = 0;
    if (pos.y <= LowerY)
        pos.y = LowerY + kEdgeNudge;
    else if (pos.y >= UpperY)
        pos.y = UpperY - kEdgeNudge;
    t.localPosition = pos;
}

void EnemyJetAI::fields(engine::Fields& f) {
    f("Erot", Erot);
    f("R", R);
    f("L", L);
    f("U", U);
    f("D", D);
    f("RD", RD);
    f("RU", RU);
    f("LD", LD);
    f("LU", LU);
    f("UpperY", UpperY);
    f("LowerY", LowerY);
    f("UpperX", UpperX);
    f("LowerX", LowerX);
    f("jet", jet);
    f("FixedTime", FixedTime);
    f("RandomTime", RandomTime);
    f("p", p);
}

void EnemyJetAI::operations(engine::Operations& o) {
    o("delay", [this] { delay(); });
    o("Decision", [this] { Decision(); });
    o("stopFlares", [this] { stopFlares(); });
}
