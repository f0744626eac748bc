// The enemy jet's weaving: the manoeuvres inside the rectangle of its parent's plane, the
// decision timer, and long random runs.
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "missions/EnemyJetAI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using engine::Vec3;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// One frame's own-axis step at 0.5 units a second.
constexpr float kStep = 0.5f * kFrame;

void setUpJet(EnemyJetAI& j) {
    j.LowerX = -5;
    j.UpperX = 5;
    j.LowerY = -3;
    j.UpperY = 3;
}

class EnemyJetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        engine::Random::seed(7);
    }
    /// A jet set to fly the given manoeuvre (none: nullptr) from a local position.
    EnemyJetAI& heldJet(bool EnemyJetAI::*flag, Vec3 at, Vec3 angles = {}) {
        engine::GameObject& route = world.create("route");
        route.transform().localPosition = {100, 50, -20};
        engine::GameObject& o = world.create("jet", &route);
        o.transform().localPosition = at;
        o.transform().setLocalEulerAngles(angles);
        auto& j = o.add<EnemyJetAI>();
        setUpJet(j);
        if (flag) j.*flag = true;
        return j;
    }
    /// One frame, after which the decision timer is stopped so that the manoeuvre holds.
    void startHeld(EnemyJetAI& j) {
        frames(1);
        j.cancelInvoke();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    static Vec3 at(const EnemyJetAI& j) { return j.transform().localPosition; }
    static bool anyFlag(const EnemyJetAI& j) {
        return j.R || j.L || j.U || j.D || j.RD || j.RU || j.LD || j.LU;
    }

    engine::World world;
};

// ---- one manoeuvre at the rectangle's edges ------------------------------------------------------

struct EdgeCase {
    const char* name;
    bool EnemyJetAI::*flag;
    Vec3 start;
    int frames;
    Vec3 expected;
    Vec3 angles{}; ///< the jet's attitude at the start
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class JetEdges : public EnemyJetTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(JetEdges, StepsInsideTheRectangleAndIsHeldAtItsEdges) {
    const EdgeCase& c = GetParam();
    EnemyJetAI& j = heldJet(c.flag, c.start, c.angles);
    frames(c.frames); // well before the first decision
    const Vec3 p = at(j);
    EXPECT_NEAR(p.x, c.expected.x, 1e-5) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-5) << c.name;
    EXPECT_EQ(p.z, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    EnemyJet, JetEdges,
    ::testing::Values(
        // The bounds belong to the rectangle: a jet on an edge still steps.
        EdgeCase{"rightFromTheLeftEdge", &EnemyJetAI::R, {-5, 0, 0}, 1, {-5 + kStep, 0, 0}},
        EdgeCase{"leftFromTheRightEdge", &EnemyJetAI::L, {5, 1, 0}, 1, {5 - kStep, 1, 0}},
        EdgeCase{"upFromTheBottomEdge", &EnemyJetAI::U, {0, -3, 0}, 1, {0, -3 + kStep, 0}},
        // At the top the step still goes out, and the jet is put back just inside.
        EdgeCase{"upAtTheTopEdge", &EnemyJetAI::U, {0, 3, 0}, 1, {0, 2.9f, 0}},
        EdgeCase{"downAtTheBottomEdge", &EnemyJetAI::D, {1, -3, 0}, 1, {1, -2.9f, 0}},
        // Held against an edge it stays there, the other coordinate untouched.
        EdgeCase{"rightHeldAtTheEdge", &EnemyJetAI::R, {4.99f, 1, 0}, 120, {5, 1, 0}},
        EdgeCase{"leftHeldAtTheEdge", &EnemyJetAI::L, {-4.99f, -1, 0}, 120, {-5, -1, 0}},
        // Outside: no step, straight back to the edge.
        EdgeCase{"rightFromBeyondTheRightEdge", &EnemyJetAI::R, {7, 0, 0}, 1, {5, 0, 0}},
        EdgeCase{"upFromBelowTheBottom", &EnemyJetAI::U, {0, -4, 0}, 1, {0, -2.9f, 0}},
        // The diagonals take both steps; each keeps the other's coordinate.
        EdgeCase{"rightUp", &EnemyJetAI::RU, {0, 0, 0}, 1, {kStep, kStep, 0}},
        EdgeCase{"leftDown", &EnemyJetAI::LD, {1, 1, 0}, 1, {1 - kStep, 1 - kStep, 0}},
        // Banked, the jet's own up leans sideways; the climb keeps x all the same.
        EdgeCase{"upWhileBanked", &EnemyJetAI::U, {1, 0, 0}, 1, {1, kStep * 0.8660254f, 0}, {0, 0, 30}},
        // Off the plane is put back on it.
        EdgeCase{"driftedOffThePlane", &EnemyJetAI::RD, {0, 0, 4}, 1, {kStep, -kStep, 0}},
        EdgeCase{"noManoeuvre", nullptr, {2, 1, 3}, 30, {2, 1, 0}}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- manoeuvres over time -----------------------------------------------------------------------

struct AngleCase {
    const char* name;
    bool EnemyJetAI::*flag;
    float roll, yaw, pitch; ///< targets; NAN leaves the angle where it was
};

void PrintTo(const AngleCase& c, std::ostream* os) {
    *os << c.name;
}

class JetAngles : public EnemyJetTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(JetAngles, EachManoeuvreTurnsTowardItsOwnAnglesAndLeavesTheOthers) {
    const AngleCase& c = GetParam();
    EnemyJetAI& j = heldJet(c.flag, {0, 0, 0}, {4, 6, 8});
    const Vec3 before = j.transform().localEulerAngles();
    seconds(10); // before the first decision
    auto check = [](float target, float start, float now, const char* which) {
        EXPECT_NEAR(engine::DeltaAngle(std::isnan(target) ? start : target, now), 0,
                    std::isnan(target) ? 1e-4 : 0.01)
            << which;
    };
    check(c.roll, before.z, j.Erot.z, "roll");
    check(c.yaw, before.y, j.Erot.y, "yaw");
    check(c.pitch, before.x, j.Erot.x, "pitch");
}

INSTANTIATE_TEST_SUITE_P(EnemyJet, JetAngles,
                         ::testing::Values(AngleCase{"L", &EnemyJetAI::L, 30, -10, NAN},
                                           AngleCase{"R", &EnemyJetAI::R, -30, 10, NAN},
                                           AngleCase{"U", &EnemyJetAI::U, NAN, NAN, -10},
                                           AngleCase{"D", &EnemyJetAI::D, NAN, NAN, 10},
                                           AngleCase{"RU", &EnemyJetAI::RU, -30, 10, -10},
                                           AngleCase{"RD", &EnemyJetAI::RD, -30, 10, 10},
                                           AngleCase{"LU", &EnemyJetAI::LU, 30, -10, -10},
                                           // The left-down dive levels the nose.
                                           AngleCase{"LD", &EnemyJetAI::LD, 30, -10, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EnemyJetTest, RightHeldDriftsAtAboutHalfAUnitASecondUpToTheEdgeAndStaysThere) {
    EnemyJetAI& j = heldJet(&EnemyJetAI::R, {0, 0, 0});
    startHeld(j);
    seconds(2);
    float last = at(j).x;
    for (int s = 2; s < 8; ++s) {
        seconds(1);
        const float now = at(j).x;
        // Banked and turned, the jet's own right is not quite the plane's.
        EXPECT_GT(now - last, 0.4f) << "second " << s;
        EXPECT_LE(now - last, 0.5f) << "second " << s;
        last = now;
    }
    seconds(10);
    EXPECT_EQ(at(j).x, 5);
    for (int i = 0; i < 300; ++i) {
        frames(1);
        ASSERT_EQ(at(j).x, 5);
        ASSERT_EQ(at(j).y, 0);
        ASSERT_EQ(at(j).z, 0);
    }
}

TEST_F(EnemyJetTest, ALeftBreakBanksTwiceAsFastAsARightOneAndTheBankOutlastsIt) {
    EnemyJetAI& left = heldJet(&EnemyJetAI::L, {0, 0, 0});
    EnemyJetAI& right = heldJet(&EnemyJetAI::R, {0, 0, 0});
    startHeld(left);
    right.cancelInvoke();
    // Frames until the bank is within a degree of its target.
    int leftFrames = 0, rightFrames = 0;
    for (int n = 1; n <= 600 && (!leftFrames || !rightFrames); ++n) {
        frames(1);
        if (!leftFrames && std::fabs(left.Erot.z - 30) < 1) leftFrames = n;
        if (!rightFrames && std::fabs(right.Erot.z + 30) < 1) rightFrames = n;
    }
    ASSERT_GT(leftFrames, 0);
    ASSERT_GT(rightFrames, 0);
    EXPECT_NEAR(static_cast<float>(rightFrames) / static_cast<float>(leftFrames), 2, 0.05);
    EXPECT_NEAR(left.Erot.y, -10, 0.4f);
    EXPECT_FLOAT_EQ(left.Erot.x, 0);

    // Climbing next: the bank and heading stay, the nose comes up, and the jet wears it.
    left.L = false;
    left.U = true;
    const Vec3 banked = left.Erot;
    seconds(3);
    EXPECT_FLOAT_EQ(left.Erot.z, banked.z);
    EXPECT_FLOAT_EQ(left.Erot.y, banked.y);
    EXPECT_NEAR(left.Erot.x, -10 * (1 - std::pow(1 - kFrame, 180.0f)), 1e-3);
    const Vec3 worn = left.transform().localEulerAngles();
    EXPECT_NEAR(engine::DeltaAngle(worn.x, left.Erot.x), 0, 1e-2);
    EXPECT_NEAR(engine::DeltaAngle(worn.y, left.Erot.y), 0, 1e-2);
    EXPECT_NEAR(engine::DeltaAngle(worn.z, left.Erot.z), 0, 1e-2);
}

// ---- decisions ------------------------------------------------------------------------------------

TEST_F(EnemyJetTest, TheFirstDecisionComesAfterFifteenSecondsThenOneEveryPeriod) {
    EnemyJetAI& j = heldJet(nullptr, {0, 0, 0});
    j.FixedTime = 2;
    j.RandomTime = 0;
    seconds(14.9f);
    EXPECT_FALSE(anyFlag(j));
    seconds(0.2f);
    ASSERT_TRUE(anyFlag(j));
    for (double due : {17.0, 19.0}) {
        j.R = j.L = j.U = j.D = j.RD = j.RU = j.LD = j.LU = false;
        while (engine::Time::time < due - 0.1) frames(1);
        EXPECT_FALSE(anyFlag(j)) << "before " << due;
        seconds(0.2f);
        EXPECT_TRUE(anyFlag(j)) << "after " << due;
    }
}

TEST_F(EnemyJetTest, EachDecisionWaitsARandomPartOfItsLongestWait) {
    std::vector<EnemyJetAI*> jets;
    for (int i = 0; i < 20; ++i) {
        EnemyJetAI& j = heldJet(nullptr, {0, 0, 0});
        j.FixedTime = 100;
        j.RandomTime = 4;
        jets.push_back(&j);
    }
    std::vector<double> firstAt(jets.size(), -1);
    while (engine::Time::time < 20) {
        frames(1);
        for (size_t i = 0; i < jets.size(); ++i)
            if (firstAt[i] < 0 && anyFlag(*jets[i])) firstAt[i] = engine::Time::time;
    }
    const auto [lo, hi] = std::minmax_element(firstAt.begin(), firstAt.end());
    EXPECT_GE(*lo, 15);
    EXPECT_LE(*hi, 19 + 2 * kFrame);
    EXPECT_GT(*hi - *lo, 1.5) << "the waits are drawn, not fixed";
}

TEST_F(EnemyJetTest, EachDecisionSetsExactlyTheManoeuvreItDrew) {
    EnemyJetAI& j = heldJet(&EnemyJetAI::R, {0, 0, 0});
    bool EnemyJetAI::*const byNumber[] = {&EnemyJetAI::LD, &EnemyJetAI::R,  &EnemyJetAI::L,  &EnemyJetAI::U,
                                          &EnemyJetAI::D,  &EnemyJetAI::RU, &EnemyJetAI::RD, &EnemyJetAI::LU};
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) {
        j.Decision();
        ASSERT_GE(j.p, 0);
        ASSERT_LE(j.p, 7);
        drawn.insert(j.p);
        for (int n = 0; n < 8; ++n) ASSERT_EQ(j.*byNumber[n], n == j.p) << "drew " << j.p << ", flag " << n;
    }
    EXPECT_EQ(drawn.size(), 8u);
}

// ---- long runs --------------------------------------------------------------------------------------

struct Flight {
    std::vector<Vec3> trace; ///< every jet's local position and angles, every 10 frames
    bool inside = true;
    std::set<int> picked;
};

// Three jets on moving, turning parents for ten minutes; decisions may overlap (the random
// wait is longer than the period).
Flight fly(uint64_t seed) {
    engine::Time::reset();
    engine::Random::seed(seed);
    engine::World w;
    std::vector<EnemyJetAI*> jets;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& route = w.create("route" + std::to_string(i));
        engine::GameObject& o = w.create("jet" + std::to_string(i), &route);
        o.transform().localPosition = {static_cast<float>(i) - 1, 0, 0};
        auto& j = o.add<EnemyJetAI>();
        setUpJet(j);
        j.FixedTime = 3;
        j.RandomTime = 4;
        jets.push_back(&j);
    }
    Flight r;
    for (int f = 0; f < 600 * 60; ++f) {
        for (EnemyJetAI* j : jets) {
            engine::Transform& route = *j->transform().parent();
            engine::Vec3 moved = route.localPosition;
            moved.z += 2;
            route.localPosition = moved;
            route.rotate({0, 0.1f, 0});
        }
        w.frame(kFrame);
        for (EnemyJetAI* j : jets) {
            const Vec3 p = j->transform().localPosition;
            if (p.x < j->LowerX || p.x > j->UpperX || p.y <= j->LowerY || p.y >= j->UpperY || p.z != 0)
                r.inside = false;
            if (f > 16 * 60) r.picked.insert(j->p);
            if (f % 10 == 0) {
                r.trace.push_back(p);
                r.trace.push_back(j->Erot);
            }
        }
    }
    return r;
}

TEST(EnemyJetRun, StaysInsideItsRectangleAndRepeatsExactlyWithTheSameSeed) {
    const Flight a = fly(11);
    EXPECT_TRUE(a.inside);
    EXPECT_EQ(a.picked.size(), 8u);
    const Flight again = fly(11);
    EXPECT_TRUE(a.trace == again.trace) << "a seeded run must repeat";
    const Flight other = fly(12);
    EXPECT_TRUE(other.inside);
    EXPECT_FALSE(a.trace == other.trace);
}

} // namespace
