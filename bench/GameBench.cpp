// The real game's cost: a frame of each mission in steady flight (the argument is the
// scene's build index, 2 "Level1" to 6 "Level5"), headless simulated seconds per real
// second, the whole frame against Bullet alone over the mission's own colliders, the heap
// allocations a frame makes in steady play (flying, with target marks on and off screen, and
// the menu idling on its main panel and on the store screen; the target is 0), and the time
// each mission takes to load.
//
// The allocation counts run twice: with the in-memory store (argument 0) and with the
// saved-progress file the game really plays with (argument 1), whose SQLite allocations
// are counted as well.
#include "AllocCounter.h"
#include "aircraft/HeliController.h"
#include "app/App.h"
#include "app/GameClasses.h"
#include "cameras/pointer.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "frontend/Menu_Manager.h"
#include "missions/Game_Manager.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMenu = 1;
constexpr int kLevel1 = 2;
constexpr int kLevel5 = 6;
constexpr int kWarmUpFrames = 300; // five seconds
// Allocations are counted after the log has filled up once: the target indicators write a
// line or two a frame, and the log allocates only until its kept lines are all in use.
constexpr int kSteadyFrames = 1500;

/// The class-level state back to a fresh start, so each benchmark plays as the first run.
void resetClassState() {
    app::resetClassState();
    engine::Log::setEcho(false);
}

/// A fresh saved-progress file for one benchmark, removed afterwards.
struct StoreFile {
    std::string path;
    explicit StoreFile(bool wanted) {
        if (!wanted) return;
        path = (std::filesystem::temp_directory_path() /
                ("vantorel-bench-" + std::to_string(::getpid()) + ".db"))
                   .string();
        remove();
    }
    ~StoreFile() { remove(); }
    void remove() {
        if (path.empty()) return;
        std::error_code ec;
        for (const char* side : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + side, ec);
    }
    std::string prefs() const { return path.empty() ? ":memory:" : path; }
};

std::unique_ptr<app::Game> makeGame(const std::string& prefs = ":memory:") {
    resetClassState();
    engine::TouchInput::resetAll();
    engine::InputFeed::reset();
    app::Options o;
    o.headless = true;
    o.prefs = prefs;
    o.seedSet = true;
    return std::make_unique<app::Game>(o);
}

void frame(app::Game& g) {
    engine::InputFeed::beginFrame();
    g.frame(kFrame);
}

void frames(app::Game& g, int n) {
    for (int i = 0; i < n; ++i) frame(g);
}

/// A mission loaded, the throttle at 0.6 as a player would set it, five seconds flown (a
/// parked start rolls down its runway meanwhile).
std::unique_ptr<app::Game> steadyFlight(const std::string& prefs = ":memory:", int scene = kLevel1) {
    auto g = makeGame(prefs);
    g->loadFirstScene(scene);
    frame(*g);
    engine::GameObject* o = g->world().findAny("Throttle");
    engine::Slider* throttle = o ? o->get<engine::Slider>() : nullptr;
    if (!throttle) return nullptr;
    throttle->setValueFromUser(0.6f);
    frames(*g, kWarmUpFrames);
    return g;
}

/// The menu on its main panel, or on the store screen with its opening played.
std::unique_ptr<app::Game> idleMenu(bool storeScreen, const std::string& prefs) {
    auto g = makeGame(prefs);
    g->loadFirstScene(kMenu);
    frame(*g);
    if (storeScreen) {
        Menu_Manager* m = g->world().findObjectOfType<Menu_Manager>();
        if (!m) return nullptr;
        m->store_View();
    }
    frames(*g, kWarmUpFrames);
    return g;
}

/// Still flying, not crashed, paused, failed or done: the frames timed are steady play.
bool stillFlying() {
    return HeliController::instance && !HeliController::isPlane_hitted && !Game_Manager::isPause &&
           !Game_Manager::isFailed && !Game_Manager::isComplete;
}

void BM_MissionFrame(benchmark::State& state) {
    auto g = steadyFlight(":memory:", static_cast<int>(state.range(0)));
    if (!g) return state.SkipWithError("no \"Throttle\" slider in the mission");
    engine::Vec3 from = HeliController::instance->transform().position();
    for (auto _ : state) frame(*g);
    engine::Vec3 to = HeliController::instance->transform().position();
    // Shows the aircraft really flew while timed.
    state.counters["metres_flown"] = (to - from).length();
    state.counters["height"] = to.y;
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Each frame is 1/60 s of play.
    state.counters["sim_s_per_real_s"] =
        benchmark::Counter(double(state.iterations()) / 60, benchmark::Counter::kIsRate);
    if (!stillFlying()) state.SkipWithError("the flight did not stay steady while timed");
}
BENCHMARK(BM_MissionFrame)->DenseRange(kLevel1, kLevel5)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// ---- the whole frame against Bullet alone over the mission's colliders -----------------

/// Parts of one body never meet, as in our physics.
struct SameBodyFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const int a = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex();
        const int b = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex();
        return a == 0 || a != b;
    }
};

/// Bounds refreshed for what can move only, not by a look at every sleeping object.
struct MoversOnlyWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    std::vector<btCollisionObject*> movers;
    void updateAabbs() override {
        for (btCollisionObject* o : movers)
            if (o->isActive()) updateSingleAabb(o);
    }
};

/// A mission's live colliders straight in Bullet, tuned as our physics tunes it: scenery and
/// trigger volumes static and asleep, each body one kinematic compound (its trigger volumes
/// kinematic ghosts beside it), bounds refreshed for what moves only, pools of 256 pairs.
/// Each frame it is handed the poses the mission's colliders ended the frame at (untimed)
/// and then, timed, places what moved and takes as many steps as the mission's physics did.
class TunedBullet {
public:
    explicit TunedBullet(engine::World& w) : world_(w) {
        broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghosts_);
        broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
        dyn_.setForceUpdateAllAabbs(false);
        build();
    }
    ~TunedBullet() { clear(); }

    /// Untimed, after a frame of the mission: note what moved and the steps it took. Colliders
    /// that come or go meanwhile are not followed (`unfollowed` counts the frames that had some).
    void record(int steps) {
        Frame f{steps, moves_.size(), 0};
        if (engine::SceneStamp::now() != sceneAtBuild_) {
            size_t live = 0;
            for (const auto& o : world_.objects())
                for (const auto& c : o->components())
                    if (auto* col = dynamic_cast<engine::Collider*>(c.get());
                        col && col->isActiveAndEnabled())
                        ++live;
            if (live != liveAtBuild_) ++unfollowed;
            sceneAtBuild_ = engine::SceneStamp::now();
        }
        for (size_t i = 0; i < items_.size(); ++i) {
            Item& it = items_[i];
            engine::Collider* c = it.collider.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            if (it.bodyIndex >= 0 && !bodies_[size_t(it.bodyIndex)].rb) continue;
            const btTransform at = it.bodyIndex >= 0 ? local(it) : worldOf(*c);
            if (at == it.at) continue;
            it.at = at;
            moves_.push_back({int(i), at});
        }
        for (size_t i = 0; i < bodies_.size(); ++i) {
            Body& b = bodies_[i];
            engine::Rigidbody* rb = b.rb.get();
            if (!rb) continue;
            const btTransform at = poseOf(rb->transform());
            if (at == b.at) continue;
            b.at = at;
            moves_.push_back({-1 - int(i), at});
        }
        f.end = moves_.size();
        frames_.push_back(f);
    }
    size_t recorded() const { return frames_.size(); }
    /// Timed: recorded frame `k`: place what moved, then take its steps.
    void play(size_t k) {
        const Frame& f = frames_[k];
        for (size_t m = f.begin; m < f.end; ++m) {
            const Move& mv = moves_[m];
            if (mv.index < 0) {
                bodies_[size_t(-1 - mv.index)].rigid->setWorldTransform(mv.at);
                continue;
            }
            Item& it = items_[size_t(mv.index)];
            if (it.bodyIndex >= 0) {
                Body& b = bodies_[size_t(it.bodyIndex)];
                b.compound->updateChildTransform(it.child, mv.at, false);
                b.compound->recalculateLocalAabb();
            } else {
                it.object->setWorldTransform(mv.at);
                if (it.sleeping) dyn_.updateSingleAabb(it.object.get());
            }
        }
        for (int s = 0; s < f.steps; ++s) dyn_.stepSimulation(engine::Time::fixedDeltaTime, 0);
    }
    int unfollowed = 0;
    size_t colliders() const { return items_.size(); }

private:
    struct Item {
        engine::Handle<engine::Collider> collider;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object; // own object: scenery, trigger volumes
        int bodyIndex = -1;                        // else a child of this body's compound
        int child = -1;
        bool sleeping = false;
        btTransform at = btTransform::getIdentity();
    };
    struct Body {
        engine::Handle<engine::Rigidbody> rb;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rigid;
        btTransform at = btTransform::getIdentity();
    };
    struct Move {
        int index; ///< an item, or -1 - a body
        btTransform at;
    };
    struct Frame {
        int steps;
        size_t begin, end; ///< in moves_
    };

    static btTransform poseOf(const engine::Transform& t) {
        const engine::Vec3 p = t.position();
        const engine::Quat q = t.rotation().normalized();
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }
    static btTransform worldOf(const engine::Collider& c) {
        const engine::Transform& t = c.transform();
        const engine::Vec3 p = t.position() + t.rotation() * engine::scale(c.center, t.lossyScale());
        const engine::Quat q = t.rotation().normalized();
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }
    btTransform local(const Item& it) const {
        return poseOf(bodies_[size_t(it.bodyIndex)].rb->transform()).inverse() * worldOf(*it.collider);
    }
    static std::unique_ptr<btCollisionShape> shapeOf(const engine::Collider& c) {
        const engine::Vec3 sc = c.transform().lossyScale();
        const engine::Vec3 s{std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
        auto ext = [](float v) { return std::clamp(v, 1e-3f, 1e5f); };
        if (auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) {
            const btVector3 half(ext(std::fabs(box->size.x) * s.x * 0.5f),
                                 ext(std::fabs(box->size.y) * s.y * 0.5f),
                                 ext(std::fabs(box->size.z) * s.z * 0.5f));
            auto shape = std::make_unique<btBoxShape>(half);
            shape->setMargin(std::min(0.04f, std::min(half.x(), std::min(half.y(), half.z())) * 0.1f));
            return shape;
        }
        if (auto* cap = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
            const int axis = std::clamp(cap->direction, 0, 2);
            const float sa = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            const float sr = axis == 0   ? std::max(s.y, s.z)
                             : axis == 1 ? std::max(s.x, s.z)
                                         : std::max(s.x, s.y);
            const float radius = ext(std::fabs(cap->radius) * sr);
            const float cylinder = std::max(0.0f, std::fabs(cap->height) * sa - 2 * radius);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            return std::make_unique<btCapsuleShape>(radius, cylinder);
        }
        return nullptr;
    }

    void build() {
        constexpr int kAll = btBroadphaseProxy::AllFilter, kStatic = btBroadphaseProxy::StaticFilter,
                      kKinematic = btBroadphaseProxy::KinematicFilter,
                      kSensor = btBroadphaseProxy::SensorTrigger;
        liveAtBuild_ = 0;
        sceneAtBuild_ = engine::SceneStamp::now();
        for (const auto& o : world_.objects())
            for (const auto& comp : o->components()) {
                auto* c = dynamic_cast<engine::Collider*>(comp.get());
                if (!c || !c->isActiveAndEnabled()) continue;
                ++liveAtBuild_;
                Item it;
                it.collider = c;
                it.shape = shapeOf(*c);
                if (!it.shape) continue;
                engine::Rigidbody* rb = c->attachedRigidbody();
                int bodyIndex = -1;
                if (rb) {
                    for (size_t i = 0; i < bodies_.size(); ++i)
                        if (bodies_[i].rb.get() == rb) bodyIndex = int(i);
                    if (bodyIndex < 0) {
                        bodies_.push_back({});
                        bodies_.back().rb = rb;
                        bodies_.back().compound = std::make_unique<btCompoundShape>();
                        bodyIndex = int(bodies_.size() - 1);
                    }
                }
                if (rb && !c->isTrigger) {
                    it.bodyIndex = bodyIndex;
                    it.at = local(it);
                    Body& b = bodies_[size_t(bodyIndex)];
                    it.child = b.compound->getNumChildShapes();
                    b.compound->addChildShape(it.at, it.shape.get());
                } else {
                    it.object = c->isTrigger ? std::make_unique<btGhostObject>()
                                             : std::make_unique<btCollisionObject>();
                    btCollisionObject& obj = *it.object;
                    obj.setCollisionShape(it.shape.get());
                    it.at = worldOf(*c);
                    obj.setWorldTransform(it.at);
                    obj.setUserIndex(rb ? bodyIndex + 1 : 0);
                    if (c->isTrigger)
                        obj.setCollisionFlags(obj.getCollisionFlags() |
                                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
                    int group, mask;
                    if (rb) {
                        obj.setActivationState(DISABLE_DEACTIVATION);
                        group = kKinematic;
                        mask = kAll;
                    } else {
                        obj.setCollisionFlags(obj.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
                        obj.setActivationState(ISLAND_SLEEPING);
                        it.sleeping = true;
                        group = c->isTrigger ? kSensor : kStatic;
                        mask = c->isTrigger ? (kAll & ~(kSensor | kStatic)) : (kAll ^ kStatic);
                    }
                    dyn_.addCollisionObject(&obj, group, mask);
                    if (rb) dyn_.movers.push_back(&obj);
                }
                items_.push_back(std::move(it));
            }
        for (size_t i = 0; i < bodies_.size(); ++i) {
            Body& b = bodies_[i];
            b.at = poseOf(b.rb->transform());
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.compound.get());
            info.m_startWorldTransform = b.at;
            b.rigid = std::make_unique<btRigidBody>(info);
            b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.rigid->setActivationState(DISABLE_DEACTIVATION);
            b.rigid->setUserIndex(int(i) + 1);
            const int n = b.compound->getNumChildShapes();
            dyn_.addRigidBody(b.rigid.get(), n ? kKinematic : 0, n ? kAll : 0);
            dyn_.movers.push_back(b.rigid.get());
        }
    }
    void clear() {
        for (Body& b : bodies_) dyn_.removeRigidBody(b.rigid.get());
        for (Item& it : items_)
            if (it.object) dyn_.removeCollisionObject(it.object.get());
        items_.clear();
        bodies_.clear();
        dyn_.movers.clear();
    }

    static btDefaultCollisionConstructionInfo smallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    engine::World& world_;
    btDefaultCollisionConfiguration config_{smallPools()};
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    MoversOnlyWorld dyn_{&dispatcher_, &broadphase_, &solver_, &config_};
    btGhostPairCallback ghosts_;
    SameBodyFilter filter_;
    std::vector<Item> items_;
    std::vector<Body> bodies_;
    std::vector<Move> moves_;
    std::vector<Frame> frames_;
    size_t liveAtBuild_ = 0;
    uint64_t sceneAtBuild_ = 0;
};

/// Counts the physics steps of its world.
struct StepCounter : engine::System {
    int steps = 0;
    void fixedStep(float) override { ++steps; }
};

/// This thread's processor time in seconds: the machine may be busy with other work.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

/// Steady flight of each mission: the whole frame against Bullet tuned as ours over the
/// same colliders, moved as the mission moved them. A first flight records, frame by frame,
/// the poses its colliders ended at and the steps its physics took; a second, identical one
/// is timed a simulated second at a time (on this thread's clock), in turns with Bullet
/// playing the recording back.
/// Both cover the same simulated time (the game's clock, which a mission may slow down), so
/// `frame_over_tuned_bullet` is the ratio per simulated second (goal: at most 1.8), and
/// `sim_s_per_real_s` the headless speed of the frames alone (goal: 8,000).
void BM_MissionFrameOverTunedBullet(benchmark::State& state) {
    constexpr int kRecorded = 3000; // 50 s of play
    constexpr int kTurn = 60;
    const int scene = static_cast<int>(state.range(0));
    std::unique_ptr<TunedBullet> bare;
    double recordedSim = 0;
    {
        auto g = steadyFlight(":memory:", scene);
        if (!g) return state.SkipWithError("no \"Throttle\" slider in the mission");
        if (!g->world().system<engine::PhysicsWorld>())
            return state.SkipWithError("no physics in the mission");
        auto& steps = g->world().addSystem(std::make_unique<StepCounter>());
        bare = std::make_unique<TunedBullet>(g->world());
        const double start = engine::Time::time;
        for (int i = 0; i < kRecorded; ++i) {
            const int before = steps.steps;
            frame(*g);
            bare->record(steps.steps - before);
        }
        recordedSim = engine::Time::time - start;
        if (!stillFlying()) return state.SkipWithError("the recorded flight did not stay steady");
    }
    auto g = steadyFlight(":memory:", scene);
    double f = 0, b = 0;
    size_t played = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        for (int i = 0; i < kTurn; ++i) frame(*g);
        const double t1 = threadSeconds();
        for (int i = 0; i < kTurn; ++i) bare->play(played++);
        b += threadSeconds() - t1;
        f += t1 - t0;
    }
    const double sim = recordedSim * double(played) / double(kRecorded);
    state.counters["frame_us_per_sim_s"] = sim > 0 ? f * 1e6 / sim : 0;
    state.counters["tuned_bullet_us_per_sim_s"] = sim > 0 ? b * 1e6 / sim : 0;
    state.counters["frame_over_tuned_bullet"] = b > 0 ? f / b : 0;
    state.counters["sim_s_per_real_s"] = f > 0 ? sim / f : 0;
    state.counters["colliders"] = double(bare->colliders());
    state.counters["frames_unfollowed"] = double(bare->unfollowed);
    if (!stillFlying()) state.SkipWithError("the flight did not stay steady while timed");
}
BENCHMARK(BM_MissionFrameOverTunedBullet)
    ->DenseRange(kLevel1, kLevel5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50); // the 3,000 frames recorded

void countAllocations(benchmark::State& state, app::Game& g) {
    uint64_t before = bench::allocations();
    int64_t n = 0;
    bench::traceAllocations(true);
    for (auto _ : state) {
        frame(g);
        ++n;
    }
    bench::traceAllocations(false);
    uint64_t made = bench::allocations() - before;
    state.counters["allocs_per_frame"] = double(made) / double(std::max<int64_t>(n, 1));
    state.counters["allocs_total"] = double(made);
}

/// Arguments: the mission's build index, and 1 to play with the saved-progress file.
void BM_MissionAllocationsPerFrame(benchmark::State& state) {
    StoreFile file(state.range(1) != 0);
    auto g = steadyFlight(file.prefs(), static_cast<int>(state.range(0)));
    if (!g) return state.SkipWithError("no \"Throttle\" slider in the mission");
    frames(*g, kSteadyFrames - kWarmUpFrames);
    countAllocations(state, *g);
    if (!stillFlying()) state.SkipWithError("the flight did not stay steady while counted");
}
// Twenty seconds of flight.
BENCHMARK(BM_MissionAllocationsPerFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(kLevel1, kLevel5, 1), {0, 1}})
    ->Iterations(1200);

void BM_MenuAllocationsPerFrame(benchmark::State& state) {
    StoreFile file(state.range(0) != 0);
    auto g = idleMenu(false, file.prefs());
    if (!g) return state.SkipWithError("no menu");
    countAllocations(state, *g);
}
BENCHMARK(BM_MenuAllocationsPerFrame)->Arg(0)->Arg(1)->Iterations(1200);

void BM_StoreAllocationsPerFrame(benchmark::State& state) {
    StoreFile file(state.range(0) != 0);
    auto g = idleMenu(true, file.prefs());
    if (!g) return state.SkipWithError("no menu");
    countAllocations(state, *g);
}
BENCHMARK(BM_StoreAllocationsPerFrame)->Arg(0)->Arg(1)->Iterations(1200);

/// Steady flight with target marks: six targets carried along with the main camera, three
/// on screen (markers) and three off it or behind it (arrows), each logging its screen
/// point every frame. Warmed up past the log's limit, so its recycling is what is counted.
void BM_TargetMarksAllocationsPerFrame(benchmark::State& state) {
    auto g = steadyFlight();
    if (!g) return state.SkipWithError("no \"Throttle\" slider in Level1");
    engine::World& w = g->world();
    engine::Camera* cam = engine::Camera::main();
    engine::GameObject* canvas = w.findAny("UI");
    if (!cam || !canvas) return state.SkipWithError("no main camera or canvas in Level1");
    engine::GameObject& holder = w.create("targetMarks", canvas);
    holder.add<engine::RectTransform>().pixelUnits = true;
    engine::GameObject& arrow = w.create("targetArrow", canvas);
    arrow.add<engine::RectTransform>(engine::Vec2{0.5f, 0.5f}, engine::Vec2{40, 40});
    auto& image = arrow.add<engine::Image>(engine::Color::white(), "icon:down");
    arrow.setActive(false);
    auto& marks = holder.add<pointer>();
    marks.arrowPrefeb = &image;
    marks.PlayerTag = "Player";
    marks.EnemyTag = "benchTarget";
    marks.IndicatorTex = std::make_shared<engine::GuiTexture>(engine::GuiTexture{"ring", 64, 64});
    const engine::Vec3 offsets[] = {{0, 0, 60},  {8, 4, 60},    {-6, -3, 50},
                                    {0, 0, -60}, {-400, 0, 30}, {0, 500, 40}};
    for (engine::Vec3 at : offsets) {
        engine::GameObject& t = w.create("benchTarget", &cam->gameObject());
        t.tag = "benchTarget";
        t.transform().localPosition = at;
    }
    frames(*g, 1200);
    countAllocations(state, *g);
    state.counters["arrows"] = double(marks.arrowPool.size());
    if (!stillFlying()) state.SkipWithError("the flight did not stay steady while counted");
}
BENCHMARK(BM_TargetMarksAllocationsPerFrame)->Iterations(1200);

/// Building a mission scene and playing its first frame.
void BM_MissionLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto g = makeGame();
        state.ResumeTiming();
        g->loadFirstScene(static_cast<int>(state.range(0)));
        frame(*g);
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MissionLoad)->DenseRange(kLevel1, kLevel5)->Unit(benchmark::kMillisecond);

} // namespace
