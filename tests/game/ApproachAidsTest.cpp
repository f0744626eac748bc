// The approach-path lights read the aircraft's angle over the touchdown point: all red
// low, two white and two red on the path, all white high, with the inner lamps turning
// red first as the aircraft sinks.
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "missions/ApproachLights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

class ApproachAidsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.makeCurrent();
        engine::Time::reset();
        lights = &world.create("lights").add<ApproachLights>();
        lights->aircraft = &plane;
        lights->touchdown = {0, 0, 445};
        for (int i = 0; i < 4; ++i) {
            engine::GameObject& lamp = world.create("lamp" + std::to_string(i));
            lamp.add<engine::MeshRenderer>(engine::MeshKind::Box, Vec3{1, 1, 1}, engine::Color::clear());
            lights->lamps.emplace_back(&lamp);
        }
    }
    void TearDown() override {
        world.clear();
        engine::Time::reset();
    }

    /// The aircraft `distance` short of the touchdown point with its wheels `degrees` above it.
    void placeAt(float degrees, float distance = 300) {
        const float wheels = distance * std::tan(degrees * engine::kDeg2Rad);
        plane.transform().setPosition({0, wheels + 2, 445 - distance});
        world.frame(1.0f / 60.0f);
    }
    std::string colours() const {
        std::string s;
        for (const auto& lamp : lights->lamps) {
            const engine::Color c = lamp->get<engine::MeshRenderer>()->color;
            s += c == ApproachLights::kWhite ? 'W' : c == ApproachLights::kRed ? 'R' : '?';
        }
        return s;
    }

    engine::World world;
    engine::GameObject& plane = world.create("plane");
    ApproachLights* lights = nullptr;
};

TEST_F(ApproachAidsTest, TheLampsShowTheAircraftsAngleOverTheTouchdownPoint) {
    // Outer lamp first; the outer lamps have the lower angles.
    const struct {
        float degrees;
        const char* seen;
        int white;
    } cases[] = {
        {0.5f, "RRRR", 0}, // far too low
        {2.9f, "WRRR", 1}, // a little low
        {3.5f, "WWRR", 2}, // on the path
        {4.1f, "WWWR", 3}, // a little high
        {7.0f, "WWWW", 4}, // far too high
    };
    for (const auto& c : cases) {
        placeAt(c.degrees);
        EXPECT_NEAR(lights->elevation, c.degrees, 0.01f) << c.degrees;
        EXPECT_EQ(colours(), c.seen) << c.degrees;
        EXPECT_EQ(lights->whiteCount, c.white) << c.degrees;
    }
}

TEST_F(ApproachAidsTest, ThePathReadsTheSameFromAnyDistanceAndSide) {
    for (float distance : {80.0f, 300.0f, 1200.0f}) {
        placeAt(3.5f, distance);
        EXPECT_EQ(colours(), "WWRR") << distance;
    }
}

} // namespace
