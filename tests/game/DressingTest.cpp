// The scene dressing: shapes made in code face the right way, the land stays flat and
// bare where the flight meets the ground, the water is drawn exactly over its sensor, and
// the aircraft models keep the parts the game looks up, rest on their wheels and move
// their surfaces with the stick, all without a collider of their own.
#include "Level1Fixture.h"

#include "aircraft/ControlSurfaces.h"
#include "app/scenes/SceneKit.h"
#include "app/scenes/ShapeKit.h"
#include "app/scenes/TerrainKit.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using engine::GameObject;
using engine::MeshData;
using engine::Vec3;
namespace kit = app::kit;

namespace {

// Drops the normal and the glow, so the geometry below works on position alone.
Vec3 corner(const MeshData::Vertex& v) {
    return {v.px, v.py, v.pz};
}

/// Every corner of every custom mesh under `root` (itself included), in world units.
template <class F> void eachWorldCorner(GameObject& root, F&& f) {
    // Walks the tree with its own stack instead of recursion. The last child pushed is visited
    // first, so callbacks should only gather or check values and not depend on the order.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (auto* m = o->get<engine::MeshRenderer>(); m && m->custom)
            for (const MeshData::Vertex& v : m->custom->vertices) {
                const Vec3 local = corner(v);
                // The renderer's size stretches the mesh before the transform places it. A vertex
                // at x = 0.5 with size 4 becomes local x = 2, and only then is it turned and moved
                // into the world.
                f(*o, o->transform().transformPoint(
                          {local.x * m->size.x, local.y * m->size.y, local.z * m->size.z}));
            }
        for (engine::Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
    }
}

/// The first object called `name` anywhere under `root`.
GameObject* findUnder(GameObject& root, const std::string& name) {
    // Depth first: a child's own name is tested before its descendants, and its whole subtree
    // before the next sibling. The root itself is never matched.
    for (engine::Transform* c : root.transform().children()) {
        if (c->gameObject().name == name) return &c->gameObject();
        if (GameObject* g = findUnder(c->gameObject(), name)) return g;
    }
    return nullptr;
}

// Includes the root. The cast to the base class catches every kind of collider, and two on one
// object count as two.
int collidersUnder(GameObject& root) {
    int n = 0;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->components())
            if (dynamic_cast<engine::Collider*>(c.get())) ++n;
        for (engine::Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
    }
    return n;
}

} // namespace

// The mesh is read as plain triples of vertices, one triangle each. All three primitives enclose
// the placed origin, so `at` is an inside point for each of them and the direction from it to a
// triangle's centre must agree with the normal.
TEST(Shapes, FacesPointAwayFromTheInsideEvenWhenPlacedMirrored) {
    // The last two scales have a negative product (-1, and 2 × -0.5 × 1 = -1), which turns the
    // shape's handedness over. Unless the winding is reversed with it, the faces would look
    // inward.
    struct Case {
        const char* what;
        Vec3 scale;
    } cases[] = {
        {"as made", {1, 1, 1}}, {"mirrored in x", {-1, 1, 1}}, {"squashed and mirrored", {2, -0.5f, 1}}};
    for (const Case& c : cases) {
        kit::Shape s;
        const Vec3 at{3, 1, -2};
        // The place is set first so that it covers the three primitives added after it.
        s.place(at, {10, 30, 0}, c.scale);
        s.box({}, {2, 1, 3}, engine::Color::white());
        s.cone({0, -1, 0}, {0, 1, 0}, 0.8f, 0.2f, 7, engine::Color::white());
        s.ellipsoid({}, {1, 0.5f, 0.7f}, 8, 4, engine::Color::white());
        const engine::MeshDataPtr m = s.done();
        ASSERT_FALSE(m->vertices.empty());
        for (size_t i = 0; i < m->vertices.size(); i += 3) {
            const Vec3 a = corner(m->vertices[i]), b = corner(m->vertices[i + 1]),
                       d = corner(m->vertices[i + 2]);
            const Vec3 n{m->vertices[i].nx, m->vertices[i].ny, m->vertices[i].nz};
            // The stored normal is the winding's, and it points out of the (convex) primitive.
            EXPECT_GT(engine::dot(engine::cross(b - a, d - a), n), 0) << c.what << " triangle " << i / 3;
            EXPECT_GT(engine::dot((a + b + d) / 3.0f - at, n), -1e-4f) << c.what << " triangle " << i / 3;
        }
    }
}

// Extents are full widths, while the radius is half the diagonal, measured from the mesh's own
// centre: a 4 × 2 × 6 box gives sqrt(2² + 1² + 3²), about 3.74, although it sits more than 10
// units from the origin.
TEST(Shapes, BoundsCoverTheMeshWhereverItSits) {
    kit::Shape s;
    s.box({10, 2, -4}, {4, 2, 6}, engine::Color::white());
    const engine::MeshDataPtr m = s.done();
    EXPECT_NEAR(m->center.x, 10, 1e-4f);
    EXPECT_NEAR(m->center.y, 2, 1e-4f);
    EXPECT_NEAR(m->center.z, -4, 1e-4f);
    EXPECT_NEAR(m->extent.x, 4, 1e-4f);
    EXPECT_NEAR(m->extent.z, 6, 1e-4f);
    EXPECT_NEAR(m->radius, std::sqrt(4.0f + 1 + 9), 1e-4f);
    // The shape starts again empty, at no place.
    EXPECT_TRUE(s.empty());
}

// Water, runway and town centre all lie inside the flat square, so woods, houses and roads have to
// be fitted around them on the same ground.
TEST(Land, FlatAndBareWhereTheFlightMeetsTheGroundAndNoColliders) {
    engine::World w;
    GameObject& root = w.create("land");
    kit::TerrainDef d;
    d.centre = {0, 0, 0};
    d.halfSize = 2000;
    d.flat = {-700, -700, 700, 700};
    const kit::Area runway{-20, -300, 20, 300};
    d.clear = {runway.grown(60)};
    d.mown = {runway};
    d.water = {{200, 100, 400, 300}};
    d.towns = {{-250, 0, 0}};
    kit::buildTerrain(w, root, d);

    EXPECT_EQ(collidersUnder(root), 0);
    int ground = 0, standing = 0, hills = 0;
    eachWorldCorner(root, [&](GameObject& o, Vec3 p) {
        const bool inFlat = d.flat.contains(p.x, p.z);
        // Sorting goes by name: anything not called "fields" or "hills" counts as standing. A new
        // ground mesh under another name would therefore be held to the clear-ground rule.
        if (o.name == "fields" || o.name == "hills") {
            if (inFlat) {
                ++ground;
                // The crops and the hedgerows painted between them: flat, within a few centimetres.
                EXPECT_NEAR(p.y, d.centre.y, 0.05f) << o.name << " at " << p.x << ", " << p.z;
            } else if (p.y > 1) {
                ++hills;
            }
            EXPECT_GE(p.y, d.centre.y - 1e-4f) << "the land never dips below the ground";
        } else {
            ++standing;
            // Woods, houses and roads keep off the runway's clear ground and out of the water.
            EXPECT_FALSE(d.clear[0].contains(p.x, p.z)) << o.name << " at " << p.x << ", " << p.z;
            // Corners up to 0.1 above the ground may lie over the water area; only what rises
            // higher must keep out.
            if (p.y > d.centre.y + 0.1f) {
                EXPECT_FALSE(d.water[0].contains(p.x, p.z)) << o.name;
            }
        }
    });
    // The checks above run per corner and would pass on an empty land, so these counts prove that
    // there was something to check.
    EXPECT_GT(ground, 100);
    EXPECT_GT(standing, 100) << "woods and a town were built";
    EXPECT_GT(hills, 10) << "hills rise beyond the flat ground";
}

TEST(Land, WaterSheetCoversItsSizeWithFoamOnlyOnTheEdge) {
    const Vec3 size{200, 0.05f, 360};
    const engine::MeshDataPtr m = kit::waterSheet(size, engine::Color::rgb(60, 120, 190));
    EXPECT_NEAR(m->extent.x, size.x, 1e-3f);
    EXPECT_NEAR(m->extent.z, size.z, 1e-3f);
    for (const MeshData::Vertex& v : m->vertices) {
        // The sheet lies on the top face of a box of the given size: 0.05 high gives y = 0.025.
        EXPECT_NEAR(v.py, size.y * 0.5f, 1e-5f);
        // A corner is on the edge when |x| is 100 or |z| is 180, within a thousandth.
        const bool edge = std::fabs(std::fabs(v.px) - size.x * 0.5f) < 1e-3f ||
                          std::fabs(std::fabs(v.pz) - size.z * 0.5f) < 1e-3f;
        // Comparing for equality checks both ways: foam on every edge corner and none inside.
        EXPECT_EQ(v.glow > 0, edge) << v.px << ", " << v.pz;
    }
}

class MissionDressing : public gametest::MissionTest, public ::testing::WithParamInterface<int> {};

TEST_P(MissionDressing, TheWaterDrawnIsItsSensorAndTheDressingHasNoColliders) {
    game->loadFirstScene(GetParam());
    int water = 0, dressing = 0;
    for (const auto& op : world().objects()) {
        GameObject& o = *op;
        auto* m = o.get<engine::MeshRenderer>();
        // Objects without a custom mesh are passed over, so plain solid blocks are not mistaken
        // for dressing.
        if (!m || !m->custom) continue;
        auto* box = o.get<engine::BoxCollider>();
        if (o.tag == "Water") {
            ++water;
            ASSERT_NE(box, nullptr) << o.name;
            EXPECT_EQ(m->surface, engine::Surface::Water);
            // Both sizes are local to the same object, so its transform need not be applied to
            // either.
            EXPECT_NEAR(m->custom->extent.x * m->size.x, box->size.x, 1e-3f) << o.name;
            EXPECT_NEAR(m->custom->extent.z * m->size.z, box->size.z, 1e-3f) << o.name;
        } else {
            ++dressing;
            EXPECT_EQ(o.get<engine::Collider>(), nullptr) << o.name << " is dressing, yet it has a collider";
        }
    }
    EXPECT_GT(dressing, 10);
    // A building's face keeps to its block: what flies close sees the solid it would hit.
    int facades = 0;
    for (const auto& op : world().objects()) {
        if (op->name != "facade") continue;
        ++facades;
        // The face's vertices are compared with the parent's box without any transform, which
        // relies on the face sitting unmoved and unscaled at the block's centre.
        GameObject& block = op->transform().parent()->gameObject();
        const auto* box = block.get<engine::BoxCollider>();
        ASSERT_NE(box, nullptr) << block.name;
        for (const MeshData::Vertex& v : op->get<engine::MeshRenderer>()->custom->vertices) {
            // Trim may stand out by 0.7 on each side: a block 10 wide allows |x| up to 5.7.
            EXPECT_LE(std::fabs(v.px), box->size.x * 0.5f + 0.7f) << block.name;
            EXPECT_LE(std::fabs(v.py), box->size.y * 0.5f + 0.7f) << block.name;
            EXPECT_LE(std::fabs(v.pz), box->size.z * 0.5f + 0.7f) << block.name;
        }
    }
    EXPECT_GT(facades, 0);
    if (GetParam() == kLevel1) {
        EXPECT_EQ(water, 1) << "the lake";
    }
}

// The range leaves out its end, so the scenes run are 2, 3, 4, 5 and 6.
INSTANTIATE_TEST_SUITE_P(EveryMission, MissionDressing, ::testing::Range(2, 7));

TEST(AircraftModels, KeepTheirPartsRestOnTheirWheelsAndHaveNoCollider) {
    for (int i = 0; i < kit::kAircraftModels; ++i) {
        // A new world for each model keeps the parts of the previous one out of the search and the
        // height checks.
        engine::World w;
        GameObject& root = w.create("aircraft");
        const kit::AircraftParts parts = kit::buildAircraftModel(w, root, kit::kAircraftLooks[i]);
        for (const char* name : {"fuselage", "canopy", "wing", "fin", "stabiliser", "propeller", "gear"})
            EXPECT_NE(findUnder(root, name), nullptr) << "model " << i << " lacks " << name;
        // These stop the test, unlike the name checks above, because the pointers are dereferenced
        // below.
        ASSERT_NE(parts.gear, nullptr);
        ASSERT_NE(parts.propeller, nullptr);
        ASSERT_NE(parts.fuselage, nullptr);
        EXPECT_EQ(parts.fuselage->layer, kit::kHullLayer) << "the cockpit view leaves the hull out";
        EXPECT_EQ(collidersUnder(root), 0) << "model " << i;
        float lowest = 1e9f, lowestElsewhere = 1e9f;
        eachWorldCorner(*parts.gear, [&](GameObject&, Vec3 p) { lowest = std::min(lowest, p.y); });
        eachWorldCorner(root, [&](GameObject& o, Vec3 p) {
            // Leaves out the gear and its direct children only; a part nested deeper under the
            // gear would count as elsewhere.
            if (&o != parts.gear && o.transform().parent() != &parts.gear->transform())
                lowestElsewhere = std::min(lowestElsewhere, p.y);
        });
        EXPECT_NEAR(lowest, -2, 0.04f) << "model " << i << ": the wheels touch where the floor holds it";
        EXPECT_GT(lowestElsewhere, -2) << "model " << i << ": only the wheels reach the ground";
    }
}

TEST(AircraftModels, SurfacesFollowTheStick) {
    engine::World w;
    GameObject& root = w.create("aircraft");
    kit::buildAircraftModel(w, root, kit::kAircraftLooks[0]);
    auto* surfaces = root.get<ControlSurfaces>();
    ASSERT_NE(surfaces, nullptr);
    engine::TouchInput::holdAxis("Horizontal", 1);
    engine::TouchInput::holdAxis("Vertical", 1);
    // The updates are called by hand, with no world frame to set the time step, so the test sets
    // it: 60 steps of 1/60 make one second of movement.
    engine::Time::unscaledDeltaTime = 1.0f / 60;
    for (int f = 0; f < 60; ++f) surfaces->update();
    // Turns the backward direction, where a trailing edge points at rest, by the surface's local
    // rotation. The y part is then the sine of the deflection: 0.2 means about 11.5 degrees up.
    const auto pitchOf = [](engine::ObjectRef& r) {
        return r.get()->transform().localRotation * Vec3{0, 0, -1};
    };
    // A right roll: the right aileron's trailing edge up, the left one's down; stick
    // forward: the elevator's trailing edge down; the rudder swings aside.
    EXPECT_GT(pitchOf(surfaces->aileronRight).y, 0.2f);
    EXPECT_LT(pitchOf(surfaces->aileronLeft).y, -0.2f);
    EXPECT_LT(pitchOf(surfaces->elevator).y, -0.2f);
    EXPECT_GT(std::fabs(pitchOf(surfaces->rudder).x), 0.1f);
    // Held axes are shared by the whole program and would otherwise still be pressed in the next
    // test.
    engine::TouchInput::resetAll();
}
