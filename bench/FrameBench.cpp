// A synthetic scene, not a mission: an aircraft on a circle through ten trigger volumes and
// past fifty boxes, with a hundred small behaviours. Its frame cost against a bare Bullet step
// over the same colliders (a 1/60 s frame against one 0.02 s step, over a made-up scene), and
// the heap allocations a frame makes once the scene has warmed up (the target is 0). The real
// missions' frames against Bullet over their own colliders, per simulated second, are
// BM_MissionFrameOverTunedBullet in GameBench.cpp.
//
// Every heap allocation of the program is counted: operator new is replaced in
// AllocCounter.cpp, and Bullet's and SQLite's allocators are pointed at the same counter in
// main().
#include "AllocCounter.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace engine;

// ---- the scene -----------------------------------------------------------------------------
//
// The aircraft flies a circle of radius 100 at 30 units a second, 5 units up, through ten
// trigger volumes and past ten buildings on its path (its collider is a trigger volume, as in
// flight), so pairs keep starting and ending. Forty more boxes stand off the path, one of them
// the ground.

namespace {

constexpr float kRadius = 100;
constexpr float kSpeed = 30;
constexpr float kHeight = 5;
constexpr int kStaticBoxes = 50;
constexpr int kTriggers = 10;
constexpr int kWorkers = 100;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.02f;

struct BoxDef {
    Vec3 pos;
    Vec3 size;
};

/// 50 static boxes (the ground first) and 10 trigger volumes, the same for both worlds.
void sceneBoxes(std::vector<BoxDef>& statics, std::vector<BoxDef>& triggers) {
    statics.push_back({{0, -0.5f, 0}, {2000, 1, 2000}});
    for (int i = 1; i < kStaticBoxes; ++i) {
        float a = float(i) * 2 * kPi / float(kStaticBoxes - 1);
        bool onPath = i % 5 == 0; // ten of them stand in the aircraft's way
        float r = onPath ? kRadius : kRadius + 30 + float(i % 7) * 10;
        statics.push_back(
            {{r * std::cos(a), onPath ? kHeight : 10, r * std::sin(a)}, {6, onPath ? 4.0f : 20.0f, 6}});
    }
    for (int i = 0; i < kTriggers; ++i) {
        float a = (float(i) + 0.5f) * 2 * kPi / float(kTriggers);
        triggers.push_back({{kRadius * std::cos(a), kHeight, kRadius * std::sin(a)}, {12, 12, 12}});
    }
}

Vec3 pathPoint(float t) {
    float a = t * kSpeed / kRadius;
    return {kRadius * std::cos(a), kHeight, kRadius * std::sin(a)};
}

class Flyer : public Behaviour {
    ENGINE_COMPONENT(Flyer)
public:
    void update() override {
        t += Time::deltaTime;
        transform().localPosition = pathPoint(float(t));
        transform().localRotation = Quat::euler(0, -float(t) * kSpeed / kRadius * kRad2Deg, 0);
    }
    double t = 0;
    int events = 0;
    void onTriggerEnter(Collider&) override { ++events; }
    void onTriggerExit(Collider&) override { ++events; }
};

class WaterRay : public Behaviour {
    ENGINE_COMPONENT(WaterRay)
public:
    void start() override { invokeRepeating(&WaterRay::cast, 0.5f, 0.5f); }
    void cast() {
        RaycastHit hit;
        if (Physics::raycast(transform().position(), -transform().up(), hit))
            isWater = hit.gameObject()->tag == "Water";
        ++casts;
    }
    bool isWater = false;
    int casts = 0;
};

class Zone : public Behaviour {
    ENGINE_COMPONENT(Zone)
public:
    int stays = 0;
    void onTriggerStay(Collider&) override { ++stays; }
};

/// Per-frame work standing in for the game's other behaviours.
class Worker : public Behaviour {
    ENGINE_COMPONENT(Worker)
public:
    void update() override {
        transform().rotate({0, 30 * Time::deltaTime, 0});
        phase += Time::deltaTime;
        value = std::sin(phase) * std::cos(phase * 0.5f);
    }
    float phase = 0;
    float value = 0;
};

struct Mission {
    std::unique_ptr<World> world;
    PhysicsWorld* physics = nullptr;
    GameObject* aircraft = nullptr;

    Mission() {
        Time::reset();
        world = std::make_unique<World>();
        physics = &world->addSystem(std::make_unique<PhysicsWorld>());
        std::vector<BoxDef> statics, triggers;
        sceneBoxes(statics, triggers);
        for (size_t i = 0; i < statics.size(); ++i) {
            GameObject& o = world->create(i == 0 ? "ground" : "building");
            o.tag = i == 0 ? "Water" : "Environment";
            o.transform().localPosition = statics[i].pos;
            o.add<BoxCollider>(statics[i].size);
        }
        for (const BoxDef& s : triggers) {
            GameObject& o = world->create("zone");
            o.tag = "box_Trig";
            o.transform().localPosition = s.pos;
            o.add<BoxCollider>(s.size, Vec3{}, true);
            o.add<Zone>();
        }
        aircraft = &world->create("aircraft");
        aircraft->tag = "Player";
        aircraft->transform().localPosition = pathPoint(0);
        aircraft->add<Rigidbody>();
        aircraft->add<BoxCollider>(Vec3{4, 2, 6}, Vec3{}, true);
        aircraft->add<Flyer>();
        aircraft->add<WaterRay>();
        for (int i = 0; i < kWorkers - 2; ++i) world->create("worker").add<Worker>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(kFrame);
    }
};

// Once round the circle (about 21 s) and a little more: every pair has started and ended.
constexpr int kWarmUpFrames = 1400;

void BM_SyntheticSceneFrame(benchmark::State& state) {
    Mission m;
    m.frames(kWarmUpFrames);
    for (auto _ : state) m.world->frame(kFrame);
    state.counters["events"] = double(m.aircraft->get<Flyer>()->events);
}
BENCHMARK(BM_SyntheticSceneFrame);

/// Only our physics step over the same scene, no behaviours.
void BM_SyntheticScenePhysicsStep(benchmark::State& state) {
    Mission m;
    m.frames(kWarmUpFrames);
    double t = m.aircraft->get<Flyer>()->t;
    for (auto _ : state) {
        t += kStep;
        m.aircraft->transform().localPosition = pathPoint(float(t));
        m.physics->fixedStep(kStep);
    }
}
BENCHMARK(BM_SyntheticScenePhysicsStep);

/// The same colliders straight in Bullet: 50 static boxes, 10 ghosts, one kinematic body.
struct BareBullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
    btGhostPairCallback ghostCallback;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::unique_ptr<btRigidBody> plane;
    double t = 0;

    static void place(btCollisionObject& o, Vec3 p) {
        btTransform tr;
        tr.setIdentity();
        tr.setOrigin(btVector3(p.x, p.y, p.z));
        o.setWorldTransform(tr);
    }
    btBoxShape* shape(Vec3 size) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        return shapes.back().get();
    }
    BareBullet() {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
        dyn.setGravity(btVector3(0, -9.81f, 0));
        std::vector<BoxDef> statics, triggers;
        sceneBoxes(statics, triggers);
        for (const BoxDef& s : statics) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape(s.size));
            place(*o, s.pos);
            o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            dyn.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            objects.push_back(std::move(o));
        }
        for (const BoxDef& s : triggers) {
            auto o = std::make_unique<btGhostObject>();
            o->setCollisionShape(shape(s.size));
            place(*o, s.pos);
            o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            dyn.addCollisionObject(o.get(), btBroadphaseProxy::SensorTrigger,
                                   btBroadphaseProxy::AllFilter &
                                       ~(btBroadphaseProxy::SensorTrigger | btBroadphaseProxy::StaticFilter));
            objects.push_back(std::move(o));
        }
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape({4, 2, 6}));
        plane = std::make_unique<btRigidBody>(info);
        plane->setCollisionFlags(plane->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        plane->setActivationState(DISABLE_DEACTIVATION);
        dyn.addRigidBody(plane.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
        for (int i = 0; i < kWarmUpFrames; ++i) step();
    }
    ~BareBullet() {
        dyn.removeRigidBody(plane.get());
        for (auto& o : objects) dyn.removeCollisionObject(o.get());
    }
    void step() {
        t += kStep;
        place(*plane, pathPoint(float(t)));
        dyn.stepSimulation(kStep, 0);
    }
};

void BM_SyntheticSceneBareBulletStep(benchmark::State& state) {
    BareBullet bare;
    for (auto _ : state) bare.step();
}
BENCHMARK(BM_SyntheticSceneBareBulletStep);

/// The whole mission frame against a bare Bullet step over the same colliders, timed in
/// turns in one process so that both see the same machine: the figure is `frame_over_bare`
/// (the time of our physics step alone is BM_SyntheticScenePhysicsStep).
void BM_SyntheticFrameOverBareBullet(benchmark::State& state) {
    Mission m;
    m.frames(kWarmUpFrames);
    BareBullet bare;
    using clock = std::chrono::steady_clock;
    clock::duration frameTime{}, bareTime{};
    int64_t n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const auto t0 = clock::now();
            m.world->frame(kFrame);
            const auto t1 = clock::now();
            bare.step();
            frameTime += t1 - t0;
            bareTime += clock::now() - t1;
        }
        n += 100;
    }
    const double f = std::chrono::duration<double, std::micro>(frameTime).count() / double(n ? n : 1);
    const double b = std::chrono::duration<double, std::micro>(bareTime).count() / double(n ? n : 1);
    state.counters["frame_us"] = f;
    state.counters["bare_bullet_step_us"] = b;
    state.counters["frame_over_bare"] = b > 0 ? f / b : 0;
}
BENCHMARK(BM_SyntheticFrameOverBareBullet)->Unit(benchmark::kMillisecond);

/// Heap allocations per frame once warmed up; the target is 0.
void BM_SyntheticSceneAllocationsPerFrame(benchmark::State& state) {
    uint64_t start = bench::allocations();
    Mission m;
    m.frames(kWarmUpFrames);
    state.counters["allocs_setup_and_warmup"] =
        double(bench::allocations() - start); // shows the counter counts
    uint64_t before = bench::allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        m.world->frame(kFrame);
        ++frames;
    }
    uint64_t made = bench::allocations() - before;
    state.counters["allocs_per_frame"] = double(made) / double(std::max<int64_t>(frames, 1));
    state.counters["allocs_total"] = double(made);
}
BENCHMARK(BM_SyntheticSceneAllocationsPerFrame)->Iterations(6000); // 100 s of play: about five laps

/// How fast a headless run goes: simulated seconds per real second.
void BM_SyntheticSceneSimulatedSecondsPerSecond(benchmark::State& state) {
    Mission m;
    for (auto _ : state) m.frames(60); // one simulated second
    state.counters["sim_s_per_real_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SyntheticSceneSimulatedSecondsPerSecond)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::countBulletAllocations();
    if (!bench::countSqliteAllocations()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
