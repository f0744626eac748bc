#include "engine/physics/Physics.h"

#include "engine/core/Log.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace engine {

namespace {

// Shapes closer than this start touching: a graze within a millimetre counts.
constexpr float kEnterDistance = 1e-3f;
// Resting contacts jitter around zero from step to step; a pair that touches keeps touching
// until it is clearly apart, so one landing never reads as several.
constexpr float kKeepDistance = 0.015f;
constexpr float kMinExtent = 1e-3f;
constexpr float kMaxExtent = 1e5f; // larger than any scene; keeps Bullet's arithmetic finite
constexpr float kMinMass = 1e-4f;
constexpr float kAngularDamping = 0.05f;

constexpr int kAll = btBroadphaseProxy::AllFilter;
constexpr int kStatic = btBroadphaseProxy::StaticFilter;
constexpr int kKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kSensor = btBroadphaseProxy::SensorTrigger;
constexpr int kDefault = btBroadphaseProxy::DefaultFilter;

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat quat(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
float safeAbs(float v) {
    return std::isfinite(v) ? std::fabs(v) : 0.0f;
}
float extent(float v) {
    return std::clamp(v, kMinExtent, kMaxExtent);
}

struct Pose {
    Vec3 p{};
    Quat q{};
    bool operator==(const Pose&) const = default;
    bool finite() const { return engine::finite(p) && engine::finite(q); }
};

btTransform tr(const Pose& pose) {
    Quat q = pose.q.normalized();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(pose.p));
}

/// `child` seen from `parent`'s frame.
Pose relative(const Pose& parent, const Pose& child) {
    Quat inv = parent.q.normalized().inverse();
    return {inv * (child.p - parent.p), (inv * child.q).normalized()};
}

Pose objectPose(const Transform& t) {
    return {t.position(), t.rotation()};
}

/// The world pose of a collider's shape centre; `scale` is its object's lossy scale.
Pose colliderPose(const Collider& c, Vec3 scale) {
    const Transform& t = c.transform();
    Quat r = t.rotation();
    return {t.position() + r * engine::scale(c.center, scale), r};
}

bool hasAncestor(const GameObject& obj, const GameObject* ancestor) {
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        if (&t->gameObject() == ancestor) return true;
    return false;
}

} // namespace

// ---- bookkeeping ----------------------------------------------------------------------

struct BodyRec;

/// What a Bullet object's user pointer names: one collider, or one body's compound.
struct Owner {
    bool isBody = false;
    BodyRec* body = nullptr; ///< the body this belongs to (a body names itself)
    /// The query that found this Bullet object out of date (moved since the last step) and
    /// met it where it is now instead; 0: none.
    uint64_t movedFor = 0;
};

struct ColliderRec : Owner {
    PhysicsWorld::Impl* impl = nullptr;
    Collider* c = nullptr;
    uint32_t id = 0; ///< creation order: sorts pairs, so events come in a fixed order
    bool dirty = true;
    bool trigger = false;
    Vec3 scale{1, 1, 1};
    std::unique_ptr<btCollisionShape> shape;
    /// Own Bullet object: triggers (ghosts) and static solids. Solids of a body live in
    /// the body's compound instead.
    std::unique_ptr<btCollisionObject> object;
    int child = -1;  ///< index in the body's compound
    Pose lastPose{}; ///< world pose last given to `object`
    /// An own object's pose is composed again only when something it is made of was written:
    /// a transform of its chain (the collider's transform is watched, see addPoseWatch())
    /// or its centre.
    bool watching = false;
    bool poseDirty = false;
    /// Composed since the last step (in Impl::toPlace); `pending` when that pose is one to
    /// place at the next step, `pendingPose` and `pendingAt` (as Bullet takes it).
    bool queued = false;
    bool pending = false;
    Pose pendingPose{};
    btTransform pendingAt = btTransform::getIdentity();
    int order = -1;   ///< place in the sync order: statics first, then triggers that ride a body
    Pose localPose{}; ///< pose in the body's frame, for compound children
    const Transform* parentAtBuild = nullptr;
    const Transform* rootAtBuild = nullptr;
    bool ghost() const { return object && trigger; }
};

struct BodyRec : Owner {
    PhysicsWorld::Impl* impl = nullptr;
    Rigidbody* rb = nullptr;
    bool dirty = true;
    bool kinematic = true;
    float massBuilt = 1;
    bool frozen = false;
    bool gravityOn = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<ColliderRec*> children; ///< solid colliders, in compound order
    Pose recorded{};                    ///< the transform's pose after the last write-back or sync
};

namespace {

Owner* ownerOf(const btCollisionObject* o) {
    return o ? static_cast<Owner*>(o->getUserPointer()) : nullptr;
}

/// The collider a contact point names on one side: compounds say which child.
ColliderRec* resolve(Owner* o, int index) {
    if (!o) return nullptr;
    if (!o->isBody) return static_cast<ColliderRec*>(o);
    auto& ch = o->body->children;
    if (index >= 0 && index < int(ch.size())) return ch[size_t(index)];
    return ch.size() == 1 ? ch[0] : nullptr;
}

/// Bullet's group and mask test, plus: parts of one body never meet each other.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        Owner* a = ownerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        Owner* b = ownerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return !(a && b && a->body && a->body == b->body);
    }
};

/// Bullet refreshes the bounds of every active object before a step, looking at each
/// object of the world in turn; all but a few are scenery that sleeps for
/// good. These are the others, in the world's order, so that the bounds are refreshed as
/// Bullet would.
struct MoversWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    std::vector<btCollisionObject*> movers;
    bool moversKnown = false;

    uint64_t* refreshed = nullptr; ///< counts the bounds refreshed (PhysicsWorld::Counts)

    void updateAabbs() override {
        if (!moversKnown || m_forceUpdateAllAabbs) {
            if (refreshed)
                for (int i = 0; i < m_collisionObjects.size(); ++i)
                    if (m_forceUpdateAllAabbs || m_collisionObjects[i]->isActive()) ++*refreshed;
            return btDiscreteDynamicsWorld::updateAabbs();
        }
#ifndef NDEBUG
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            const btCollisionObject* o = m_collisionObjects[i];
            if (o->isActive()) assert(std::find(movers.begin(), movers.end(), o) != movers.end());
        }
#endif
        for (btCollisionObject* o : movers)
            if (o->isActive()) {
                updateSingleAabb(o);
                if (refreshed) ++*refreshed;
            }
    }
    /// Whether a body the solver moves (isKinematic false) is in the world; set before a step.
    bool anyDynamic = true;

    /// Bullet's step, in its order. With no body for the solver to move, the islands and the
    /// solver have nothing to do: kinematic bodies, scenery and trigger volumes only meet (the
    /// contacts the events are made of) and are never pushed.
    void internalSingleStepSimulation(btScalar timeStep) override {
        if (anyDynamic) return btDiscreteDynamicsWorld::internalSingleStepSimulation(timeStep);
        if (m_internalPreTickCallback) (*m_internalPreTickCallback)(this, timeStep);
        predictUnconstraintMotion(timeStep);
        btDispatcherInfo& info = getDispatchInfo();
        info.m_timeStep = timeStep;
        info.m_stepCount = 0;
        info.m_debugDraw = getDebugDrawer();
        createPredictiveContacts(timeStep);
        performDiscreteCollisionDetection();
        getSolverInfo().m_timeStep = timeStep;
        integrateTransforms(timeStep);
        updateActions(timeStep);
        updateActivationState(timeStep);
        if (m_internalTickCallback) (*m_internalTickCallback)(this, timeStep);
    }

    /// After objects were added or taken out (which reorders the world's list).
    void findMovers() {
        movers.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            // Our scenery and trigger volumes are made static and asleep, and stay so.
            if (!(o->isStaticObject() && o->getActivationState() == ISLAND_SLEEPING)) movers.push_back(o);
        }
        moversKnown = true;
    }
};

/// Bullet's two-tree broadphase, with one search left out. Scenery and trigger volumes that
/// are not part of a body ("quiet" proxies) never pair with one another: their groups and
/// masks rule it out. When one of them moves, Bullet looks for new pairs in both trees; the
/// tree of objects at rest holds nothing but quiet proxies while every body is moving (the
/// aircraft always is), so that search can only find pairs the filter turns down. It is
/// skipped then; everything else is done as Bullet does it, line for line.
///
/// The one thing the skipped search still decides is how many overlaps Bullet counted
/// (`m_newpairs`), which paces its clean-up of stale pairs. That count matters only while it
/// is below the number of pairs, so it is made up before the clean-up, and only then, by
/// counting what the skipped searches would have met in the resting tree as it stood.
struct QuietBroadphase : btDbvtBroadphase {
    struct Skipped {
        btDbvtVolume volume;  ///< the moved proxy's leaf, as it was searched for
        size_t removedBefore; ///< `removed` entries older than the search
    };
    std::vector<Skipped> skipped;
    /// Leaves taken out of the resting tree since the first skipped search.
    std::vector<btDbvtVolume> removed;
    /// Proxies that may pair with a quiet one (bodies and what rides them).
    std::vector<btDbvtProxy*> loud;
    std::vector<const btDbvtNode*> stack;
    bool skipping = true;
    uint64_t* searchesSkipped = nullptr; ///< PhysicsWorld::Counts
    uint64_t* overlapsCounted = nullptr;

    QuietBroadphase() {
        skipped.reserve(64);
        removed.reserve(64);
        loud.reserve(32);
        stack.reserve(128);
    }

    static bool quiet(int group, int mask) {
        return (group == kStatic && mask == (kAll ^ kStatic)) ||
               (group == kSensor && mask == (kAll & ~(kSensor | kStatic)));
    }
    bool quiet(const btBroadphaseProxy* p) const {
        return quiet(p->m_collisionFilterGroup, p->m_collisionFilterMask);
    }
    bool restingTreeQuiet() const {
        for (const btDbvtProxy* p : loud)
            if (p->stage == STAGECOUNT) return false;
        return true;
    }

    static void append(btDbvtProxy* item, btDbvtProxy*& list) {
        item->links[0] = nullptr;
        item->links[1] = list;
        if (list) list->links[0] = item;
        list = item;
    }
    static void unlink(btDbvtProxy* item, btDbvtProxy*& list) {
        if (item->links[0])
            item->links[0]->links[1] = item->links[1];
        else
            list = item->links[1];
        if (item->links[1]) item->links[1]->links[0] = item->links[0];
    }

    /// Bullet's pair collector (btDbvtTreeCollider).
    struct Collider : btDbvt::ICollide {
        btDbvtBroadphase* pbp;
        explicit Collider(btDbvtBroadphase* p) : pbp(p) {}
        void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
            if (na == nb) return;
            pbp->m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(na->data),
                                                 static_cast<btDbvtProxy*>(nb->data));
            ++pbp->m_newpairs;
        }
    };

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int group, int mask, btDispatcher* dispatcher) override {
        btBroadphaseProxy* p =
            btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
        if (!quiet(group, mask)) loud.push_back(static_cast<btDbvtProxy*>(p));
        return p;
    }

    void destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) override {
        auto* proxy = static_cast<btDbvtProxy*>(absproxy);
        if (proxy->stage == STAGECOUNT && !skipped.empty()) removed.push_back(proxy->leaf->volume);
        loud.erase(std::remove(loud.begin(), loud.end(), proxy), loud.end());
        btDbvtBroadphase::destroyProxy(absproxy, dispatcher);
    }

    /// btDbvtBroadphase::setAabb, but for the search of the resting tree.
    void setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher*) override {
        auto* proxy = static_cast<btDbvtProxy*>(absproxy);
        ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
        bool docollide = false;
        if (proxy->stage == STAGECOUNT) { // resting -> moving
            if (!skipped.empty()) removed.push_back(proxy->leaf->volume);
            m_sets[1].remove(proxy->leaf);
            proxy->leaf = m_sets[0].insert(aabb, proxy);
            docollide = true;
        } else {
            ++m_updates_call;
            if (Intersect(proxy->leaf->volume, aabb)) { // moving
                const btVector3 delta = aabbMin - proxy->m_aabbMin;
                btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
                if (delta[0] < 0) velocity[0] = -velocity[0];
                if (delta[1] < 0) velocity[1] = -velocity[1];
                if (delta[2] < 0) velocity[2] = -velocity[2];
                if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
                    ++m_updates_done;
                    docollide = true;
                }
            } else { // teleporting
                m_sets[0].update(proxy->leaf, aabb);
                ++m_updates_done;
                docollide = true;
            }
        }
        unlink(proxy, m_stageRoots[proxy->stage]);
        proxy->m_aabbMin = aabbMin;
        proxy->m_aabbMax = aabbMax;
        proxy->stage = m_stageCurrent;
        append(proxy, m_stageRoots[m_stageCurrent]);
        if (!docollide) return;
        m_needcleanup = true;
        if (m_deferedcollide) return;
        Collider collider(this);
        if (skipping && quiet(proxy) && restingTreeQuiet()) {
            skipped.push_back({proxy->leaf->volume, removed.size()});
            ++*searchesSkipped;
        } else {
            m_sets[1].collideTTpersistentStack(m_sets[1].m_root, proxy->leaf, collider);
        }
        m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy->leaf, collider);
    }

    /// The overlaps a skipped search would have counted: resting leaves that meet `s`.
    int overlapsOf(const Skipped& s) {
        int n = 0;
        for (size_t i = s.removedBefore; i < removed.size(); ++i)
            if (Intersect(removed[i], s.volume)) ++n;
        stack.clear();
        if (m_sets[1].m_root) stack.push_back(m_sets[1].m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (!Intersect(node->volume, s.volume)) continue;
            if (node->isleaf()) {
                ++n;
            } else {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
            }
        }
        return n;
    }

    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        // The clean-up looks at min(pairs, max(m_newpairs, a tenth of the pairs)) pairs.
        const int pairs = m_paircache->getNumOverlappingPairs();
        for (const Skipped& s : skipped) {
            if (m_newpairs >= pairs) break;
            m_newpairs += overlapsOf(s);
            ++*overlapsCounted;
        }
        skipped.clear();
        removed.clear();
        btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    }
};

} // namespace

struct PhysicsWorld::Impl {
    enum class Kind : uint8_t { Enter, Stay, Exit, Contact };
    struct Candidate {
        uint64_t key;
        ColliderRec* a; // lower id
        ColliderRec* b;
        float distance;
        Vec3 point;
        Vec3 normal; // from b towards a
        Vec3 relVel; // b's velocity minus a's
    };
    struct Touch {
        uint64_t key;
        ColliderRec* a;
        ColliderRec* b;
        bool trigger;
    };
    struct Event {
        Kind kind;
        Collider* a;
        Collider* b;
        Vec3 point;
        Vec3 normal;
        Vec3 relVel;
    };

    /// Bullet's default pools hold 4,096 contact manifolds and pair algorithms, about 4 MB
    /// touched at start; a mission meets a few dozen pairs at most, and a pool that runs out
    /// takes more from the heap.
    static btDefaultCollisionConstructionInfo smallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    explicit Impl(PhysicsWorld& s) : self(s) {
        btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
        cache->setInternalGhostPairCallback(&ghostPairs);
        cache->setOverlapFilterCallback(&filter);
        // Static scenery is asleep; we refresh its bounds ourselves when it moves.
        dynamics.setForceUpdateAllAabbs(false);
        dynamics.setGravity(bt(s.gravity));
        appliedGravity = s.gravity;
        candidates.reserve(256);
        touching.reserve(128);
        nextTouching.reserve(128);
        events.reserve(256);
        statics.reserve(128);
        dirtyPoses.reserve(128);
        toPlace.reserve(128);
        watchedAt.reserve(128);
        ghosts.reserve(64);
        bodyGhosts.reserve(16);
        dynamics.movers.reserve(64);
        dynamics.refreshed = &counts.boundsRefreshed;
        broadphase.searchesSkipped = &counts.restingSearchesSkipped;
        broadphase.overlapsCounted = &counts.restingOverlapsCounted;
        rayStack.reserve(256);
        moved.reserve(64);
    }

    ~Impl() {
        for (auto& b : bodies) {
            removeBodyObject(*b);
            b->rb->internal = nullptr;
        }
        for (auto& r : colliders) {
            removeOwnObject(*r);
            r->c->internal = nullptr;
        }
    }

    PhysicsWorld& self;
    World* world = nullptr;
    bool scanned = false;
    btDefaultCollisionConfiguration config{smallPools()};
    btCollisionDispatcher dispatcher{&config};
    QuietBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    MoversWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    btGhostPairCallback ghostPairs;
    PairFilter filter;
    Vec3 appliedGravity{};

    std::vector<std::unique_ptr<ColliderRec>> colliders; // creation order
    std::vector<std::unique_ptr<BodyRec>> bodies;
    uint32_t nextId = 1;
    bool structureDirty = false;
    uint64_t hierarchyCheckedAt = 0; ///< ParentStamp at the last look at who hangs where

    // Per-step lists, rebuilt with the structure.
    std::vector<ColliderRec*> statics;    // own object, no body: solid scenery and trigger volumes
    std::vector<ColliderRec*> bodyGhosts; // triggers that move with a body
    std::vector<ColliderRec*> ghosts;     // every trigger
    std::vector<ColliderRec*> dirtyPoses; // own objects whose pose is to compose again
    std::vector<ColliderRec*> toPlace;    // composed since the last step, by `order` once sorted
    std::vector<ColliderRec*> watchedAt;  // own objects by the address of their transform

    std::vector<Candidate> candidates;
    std::vector<Touch> touching; // sorted by key
    std::vector<Touch> nextTouching;
    std::vector<Event> events;
    btManifoldArray manifolds;
    bool dispatching = false;
    size_t dispatchPos = 0;
    std::vector<const btDbvtNode*> rayStack;

    // What queries meet where it is now (see prepareQuery()).
    struct Moved {
        ColliderRec* rec;
        btTransform at;
        btVector3 lo, hi; ///< the shape's bounds there
        Moved(ColliderRec* r, const btTransform& xf) : rec(r), at(xf) { r->shape->getAabb(xf, lo, hi); }
    };
    std::vector<Moved> moved;
    uint64_t movedQuery = 0; ///< names the list in Owner::movedFor
    uint64_t movedAtPose = 0;
    uint64_t movedAtChange = 0;
    bool movedWithTriggers = false; ///< the list holds moved trigger volumes too
    /// Counts what can move a shape without a pose write, or place it: centres written,
    /// rebuilds, steps. A query's list of what moved holds while this and PoseStamp do.
    uint64_t changes = 1;
    PhysicsWorld::Counts counts;

    static uint64_t pairKey(const ColliderRec* a, const ColliderRec* b) {
        return (uint64_t(std::min(a->id, b->id)) << 32) | std::max(a->id, b->id);
    }

    // ---- registration ----

    void ensureScanned() {
        if (!world) world = World::current();
        if (scanned || !world) return;
        scanned = true;
        // Colliders and bodies made before this system was added never told us about
        // themselves.
        for (auto& o : world->objects()) {
            if (o->destroyed()) continue;
            for (auto& comp : o->components()) {
                if (comp->destroyed() || !comp->isActiveAndEnabled()) continue;
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && !rb->internal) self.addBody(*rb);
                if (auto* c = dynamic_cast<Collider*>(comp.get()); c && !c->internal) self.addCollider(*c);
            }
        }
    }

    void removeOwnObject(ColliderRec& r) {
        if (r.watching) {
            r.c->transform().addPoseWatch(-1);
            r.watching = false;
        }
        r.poseDirty = false;
        r.queued = r.pending = false; // the lists forget it at the rebuild
        if (!r.object) return;
        dynamics.moversKnown = false;
        dynamics.removeCollisionObject(r.object.get());
        r.object.reset();
    }

    void markPoseDirty(ColliderRec& r) {
        ++changes; // also a second write of a centre: a query looks again
        if (r.poseDirty || !r.object) return;
        r.poseDirty = true;
        dirtyPoses.push_back(&r);
    }

    /// Every own object at or below `t` (where something is watched) is placed again.
    void markBelow(const Transform& t) {
        if (t.poseWatchesBelow() == 0) return;
        auto at = std::lower_bound(watchedAt.begin(), watchedAt.end(), &t,
                                   [](const ColliderRec* r, const Transform* x) {
                                       return std::less<const Transform*>()(&r->c->transform(), x);
                                   });
        for (; at != watchedAt.end() && &(*at)->c->transform() == &t; ++at) markPoseDirty(**at);
        for (const Transform* ch : t.children()) markBelow(*ch);
    }

    /// Take a body out of the world (its compound refers to its colliders' shapes), keeping
    /// its velocity on the Rigidbody.
    void removeBodyObject(BodyRec& b) {
        if (!b.rigid) return;
        if (!b.kinematic) {
            b.rb->velocity_ = vec(b.rigid->getLinearVelocity());
            b.rb->angularVelocity_ = vec(b.rigid->getAngularVelocity());
        }
        dynamics.moversKnown = false;
        dynamics.removeRigidBody(b.rigid.get());
        b.rigid.reset();
        b.compound.reset();
        for (ColliderRec* r : b.children) r->child = -1;
        b.children.clear();
    }

    /// Drop every pair of `r`; trigger pairs queue an Exit for both sides.
    void dropPairs(ColliderRec& r, bool notify) {
        auto gone = [&](const Touch& t) {
            if (t.a != &r && t.b != &r) return false;
            if (notify && t.trigger) events.push_back({Kind::Exit, t.a->c, t.b->c, {}, {}, {}});
            return true;
        };
        touching.erase(std::remove_if(touching.begin(), touching.end(), gone), touching.end());
    }

    static bool involves(const Event& e, const Collider* c) { return e.a == c || e.b == c; }

    /// Nothing may name `c` once it is freed.
    void killEvents(const Collider* c) {
        for (Event& e : events)
            if (involves(e, c)) e.a = e.b = nullptr;
    }

    /// `c` is about to be freed: hand over its pending Exits now, while it can be read.
    void deliverExitsNow(const Collider* c) {
        size_t from = 0;
        if (dispatching) {
            if (dispatchPos < events.size() && involves(events[dispatchPos], c))
                events[dispatchPos].a = events[dispatchPos].b = nullptr;
            from = dispatchPos + 1;
        }
        // A pair whose Enter was never delivered does not get to leave either.
        for (size_t k = from; k < events.size(); ++k) {
            Event& e = events[k];
            if (e.kind != Kind::Enter || !involves(e, c)) continue;
            for (size_t x = k + 1; x < events.size(); ++x)
                if (events[x].kind == Kind::Exit && events[x].a == e.a && events[x].b == e.b) {
                    events[x].a = events[x].b = nullptr;
                    break;
                }
            e.a = e.b = nullptr;
        }
        for (size_t k = from; k < events.size(); ++k) {
            if (!involves(events[k], c)) continue;
            if (events[k].kind == Kind::Exit) deliverAt(k);
            events[k].a = events[k].b = nullptr;
        }
    }

    // ---- building ----

    BodyRec* resolveBody(const Collider& c) const {
        Rigidbody* rb = c.attachedRigidbody();
        return rb ? static_cast<BodyRec*>(rb->internal) : nullptr;
    }

    std::unique_ptr<btCollisionShape> makeShape(const ColliderRec& r) {
        Vec3 s{safeAbs(r.scale.x), safeAbs(r.scale.y), safeAbs(r.scale.z)};
        if (auto* box = dynamic_cast<const BoxCollider*>(r.c)) {
            Vec3 half{extent(safeAbs(box->size.x) * s.x * 0.5f), extent(safeAbs(box->size.y) * s.y * 0.5f),
                      extent(safeAbs(box->size.z) * s.z * 0.5f)};
            auto shape = std::make_unique<btBoxShape>(bt(half));
            // Bullet rounds box edges by the margin; keep it small against thin boxes.
            float smallest = std::min(half.x, std::min(half.y, half.z));
            shape->setMargin(std::min(0.04f, smallest * 0.1f));
            return shape;
        }
        if (auto* cap = dynamic_cast<const CapsuleCollider*>(r.c)) {
            int axis = std::clamp(cap->direction, 0, 2);
            float sa = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            float sr = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float radius = extent(safeAbs(cap->radius) * sr);
            float cylinder = std::min(kMaxExtent, std::max(0.0f, safeAbs(cap->height) * sa - 2 * radius));
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            return std::make_unique<btCapsuleShape>(radius, cylinder);
        }
        return nullptr;
    }

    void makeOwnObject(ColliderRec& r) {
        Pose p = colliderPose(*r.c, r.scale);
        if (!p.finite()) p = {};
        std::unique_ptr<btCollisionObject> obj;
        int group, mask;
        if (r.trigger) {
            obj = std::make_unique<btGhostObject>();
            obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        } else {
            obj = std::make_unique<btCollisionObject>();
        }
        if (r.trigger && r.body) {
            // Moves with its body, and meets static scenery and other trigger volumes.
            group = kKinematic;
            mask = kAll;
            obj->setActivationState(DISABLE_DEACTIVATION);
        } else {
            obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            obj->setActivationState(ISLAND_SLEEPING);
            group = r.trigger ? kSensor : kStatic;
            mask = r.trigger ? (kAll & ~(kSensor | kStatic)) : (kAll ^ kStatic);
        }
        obj->setCollisionShape(r.shape.get());
        obj->setWorldTransform(tr(p));
        obj->setUserPointer(static_cast<Owner*>(&r));
        dynamics.moversKnown = false;
        dynamics.addCollisionObject(obj.get(), group, mask);
        r.object = std::move(obj);
        r.lastPose = p;
        if (!r.watching) {
            r.c->transform().addPoseWatch(1);
            r.watching = true;
        }
        // Made afresh: compose the pose again at the next sync.
        r.poseDirty = false;
        markPoseDirty(r);
    }

    void buildBody(BodyRec& b) {
        b.dirty = false;
        Rigidbody& rb = *b.rb;
        for (auto& r : colliders)
            if (r->body == &b && !r->trigger && r->shape) b.children.push_back(r.get());
        b.compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
        Pose bp = objectPose(rb.transform());
        if (!bp.finite()) bp = {};
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderRec& r = *b.children[i];
            r.localPose = relative(bp, colliderPose(*r.c, r.scale));
            if (!r.localPose.finite()) r.localPose = {};
            b.compound->addChildShape(tr(r.localPose), r.shape.get());
            r.child = int(i);
        }
        b.kinematic = rb.isKinematic();
        b.massBuilt = std::isfinite(rb.mass) ? std::max(kMinMass, rb.mass) : 1.0f;
        float mass = b.kinematic ? 0.0f : b.massBuilt;
        btVector3 inertia(0, 0, 0);
        if (!b.kinematic) {
            if (b.children.empty())
                inertia = btVector3(1, 1, 1) * (mass / 6);
            else
                b.compound->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
        info.m_startWorldTransform = tr(bp);
        b.rigid = std::make_unique<btRigidBody>(info);
        btRigidBody& body = *b.rigid;
        body.setUserPointer(static_cast<Owner*>(&b));
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        int group, mask;
        if (b.kinematic) {
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setActivationState(DISABLE_DEACTIVATION);
            group = kKinematic;
            mask = kAll;
        } else {
            group = kDefault;
            mask = kAll;
            body.setDamping(0, kAngularDamping);
            body.setLinearVelocity(bt(rb.velocity_));
            body.setAngularVelocity(bt(rb.angularVelocity_));
            b.frozen = rb.freezeRotation;
            body.setAngularFactor(b.frozen ? 0.0f : 1.0f);
            if (b.frozen) body.setAngularVelocity(btVector3(0, 0, 0));
            b.gravityOn = rb.useGravity();
            body.setGravity(b.gravityOn ? bt(self.gravity) : btVector3(0, 0, 0));
            if (!b.children.empty()) {
                // Fast falls must not pass through thin scenery.
                btVector3 mn, mx;
                b.compound->getAabb(btTransform::getIdentity(), mn, mx);
                btVector3 d = mx - mn;
                float smallest = std::min(d.x(), std::min(d.y(), d.z()));
                body.setCcdMotionThreshold(smallest * 0.5f);
                body.setCcdSweptSphereRadius(smallest * 0.4f);
            }
        }
        if (b.children.empty()) group = mask = 0; // nothing to touch with
        dynamics.moversKnown = false;
        dynamics.addRigidBody(&body, group, mask);
        b.recorded = objectPose(rb.transform());
    }

    void rebuild() {
        structureDirty = false;
        ++changes;
        // Who belongs to whom: bodies come and go, objects get reparented.
        for (auto& rp : colliders) {
            ColliderRec& r = *rp;
            BodyRec* nb = resolveBody(*r.c);
            if (nb != r.body) r.dirty = true;
            if (!r.dirty) continue;
            if (r.body) r.body->dirty = true;
            if (nb) nb->dirty = true;
            r.body = nb;
        }
        // Bodies first: their compounds refer to the shapes about to be replaced.
        for (auto& b : bodies)
            if (b->dirty) removeBodyObject(*b);
        for (auto& rp : colliders) {
            ColliderRec& r = *rp;
            if (!r.dirty) continue;
            r.dirty = false;
            removeOwnObject(r);
            r.trigger = r.c->isTrigger;
            r.scale = r.c->transform().lossyScale();
            r.parentAtBuild = r.c->transform().parent();
            r.rootAtBuild = r.c->transform().root();
            r.shape = makeShape(r);
            if (!r.shape) {
                Log::warning("Physics: collider on \"" + r.c->gameObject().name + "\" has no shape");
                continue;
            }
            if (r.trigger || !r.body) makeOwnObject(r);
        }
        for (auto& b : bodies)
            if (b->dirty) buildBody(*b);

        statics.clear();
        ghosts.clear();
        bodyGhosts.clear();
        for (auto& rp : colliders) {
            ColliderRec& r = *rp;
            if (!r.object) continue;
            if (r.trigger) ghosts.push_back(&r);
            if (r.body)
                bodyGhosts.push_back(&r);
            else
                statics.push_back(&r);
        }
        dirtyPoses.clear();
        toPlace.clear();
        watchedAt.clear();
        int order = 0;
        for (auto* list : {&statics, &bodyGhosts})
            for (ColliderRec* r : *list) {
                r->order = order++;
                if (r->poseDirty) dirtyPoses.push_back(r);
                if (r->queued) toPlace.push_back(r);
                watchedAt.push_back(r);
            }
        std::sort(watchedAt.begin(), watchedAt.end(), [](const ColliderRec* a, const ColliderRec* b) {
            return std::less<const Transform*>()(&a->c->transform(), &b->c->transform());
        });
        dynamics.findMovers();
    }

    /// Reparenting is noticed here; shape and size changes need Collider::refresh().
    void checkHierarchy() {
        // Only a reparenting can change who is whose parent or root.
        if (hierarchyCheckedAt == ParentStamp::now()) return;
        hierarchyCheckedAt = ParentStamp::now();
        for (auto& rp : colliders) {
            ColliderRec& r = *rp;
            Transform& t = r.c->transform();
            if (t.parent() != r.parentAtBuild || t.root() != r.rootAtBuild) {
                r.dirty = true;
                structureDirty = true;
            }
        }
    }

    // ---- the step ----

    /// Compose again the poses of own objects (scenery and trigger volumes) below what was
    /// written since they were last composed; what differs from where Bullet has them is
    /// left for the next step to place. Without `triggers`, trigger volumes (the camera's
    /// among them) wait for the step or the next query that can hit them.
    void composeMoved(bool triggers) {
        if (world) world->takeMovedTransforms([this](Transform& t) { markBelow(t); });
        size_t kept = 0;
        for (ColliderRec* r : dirtyPoses) {
            if (!triggers && r->trigger) {
                dirtyPoses[kept++] = r;
                continue;
            }
            r->poseDirty = false;
            const Pose p = colliderPose(*r->c, r->scale);
            // A pose that is not finite leaves the object where it was.
            r->pending = p.finite() && p != r->lastPose;
            if (r->pending) {
                r->pendingPose = p;
                r->pendingAt = tr(p);
            }
            if (r->pending && !r->queued) {
                r->queued = true;
                toPlace.push_back(r);
            }
        }
        dirtyPoses.resize(kept);
    }

    /// Bring Bullet up to date with the transforms the game wrote, once a step. Own objects
    /// are placed again only when something they are made of was written.
    void syncPoses() {
        ++changes; // what a query found moved is placed now
        composeMoved(true);
        if (!toPlace.empty()) {
            // In the order a full pass over the lists would take: Bullet finds new pairs
            // as each one is placed.
            std::sort(toPlace.begin(), toPlace.end(),
                      [](const ColliderRec* a, const ColliderRec* b) { return a->order < b->order; });
            const int sleepers = int(statics.size());
            for (ColliderRec* r : toPlace) {
                r->queued = false;
                if (!r->pending) continue;
                r->pending = false;
                r->lastPose = r->pendingPose;
                r->object->setWorldTransform(r->pendingAt);
                ++counts.placed;
                if (r->order < sleepers) {
                    dynamics.updateSingleAabb(r->object.get());
                    ++counts.boundsRefreshed;
                }
            }
            toPlace.clear();
        }
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.rigid) continue;
            Pose pose = objectPose(b.rb->transform());
            if (pose.finite() && pose != b.recorded) {
                b.recorded = pose;
                b.rigid->setWorldTransform(tr(pose));
                if (!b.kinematic) {
                    // A teleport: the next step starts from here, with the same velocity.
                    b.rigid->setInterpolationWorldTransform(tr(pose));
                    b.rigid->activate(true);
                }
            }
            // Colliders on child objects may move within the body.
            bool moved = false;
            const GameObject* bodyObj = &b.rb->gameObject();
            for (ColliderRec* r : b.children) {
                if (&r->c->gameObject() == bodyObj) continue;
                Pose local = relative(b.recorded, colliderPose(*r->c, r->scale));
                if (local == r->localPose || !local.finite()) continue;
                r->localPose = local;
                b.compound->updateChildTransform(r->child, tr(local), false);
                moved = true;
            }
            if (moved) b.compound->recalculateLocalAabb();
        }
    }

    void applyForces(float dt) {
        if (!(self.gravity == appliedGravity)) {
            appliedGravity = self.gravity;
            dynamics.setGravity(bt(self.gravity));
            for (auto& b : bodies) b->gravityOn = !b->rb->useGravity(); // force a refresh below
        }
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            Rigidbody& rb = *b.rb;
            Vec3 force = rb.pendingForce_;
            rb.pendingForce_ = {};
            if (!b.rigid || b.kinematic) continue;
            btRigidBody& body = *b.rigid;
            float mass = std::isfinite(rb.mass) ? std::max(kMinMass, rb.mass) : b.massBuilt;
            if (mass != b.massBuilt) {
                b.massBuilt = mass;
                btVector3 inertia = btVector3(1, 1, 1) * (mass / 6);
                if (!b.children.empty()) b.compound->calculateLocalInertia(mass, inertia);
                body.setMassProps(mass, inertia);
                body.updateInertiaTensor();
                b.gravityOn = !rb.useGravity(); // Bullet keeps gravity as a force: set it again
            }
            if (b.gravityOn != rb.useGravity()) {
                b.gravityOn = rb.useGravity();
                body.setGravity(b.gravityOn ? bt(self.gravity) : btVector3(0, 0, 0));
                body.activate(true);
            }
            if (b.frozen != rb.freezeRotation) {
                b.frozen = rb.freezeRotation;
                body.setAngularFactor(b.frozen ? 0.0f : 1.0f);
                if (b.frozen) body.setAngularVelocity(btVector3(0, 0, 0));
            }
            bool pushed = !(force == Vec3{}) && finite(force);
            float drag = std::isfinite(rb.drag) ? std::max(0.0f, rb.drag) : 0.0f;
            if (pushed || drag > 0) {
                Vec3 v = vec(body.getLinearVelocity());
                if (pushed) v += force * dt / mass;
                if (drag > 0) v *= std::max(0.0f, 1.0f - drag * dt);
                body.setLinearVelocity(bt(v));
                if (pushed) body.activate(true);
            }
        }
    }

    void writeBack() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.rigid || b.kinematic || !b.rigid->isActive()) continue;
            const btTransform& t = b.rigid->getWorldTransform();
            Vec3 p = vec(t.getOrigin());
            Quat q = quat(t.getRotation());
            if (!finite(p) || !finite(q)) continue;
            Transform& tf = b.rb->transform();
            tf.setPosition(p);
            if (!b.rb->freezeRotation) tf.setRotation(q);
            b.recorded = objectPose(tf);
        }
    }

    static Vec3 velocityOf(const btCollisionObject* o) {
        const btRigidBody* rb = btRigidBody::upcast(o);
        return rb ? vec(rb->getLinearVelocity()) : Vec3{};
    }

    void addCandidates(const btPersistentManifold& m) {
        const btCollisionObject* o0 = m.getBody0();
        const btCollisionObject* o1 = m.getBody1();
        Owner* w0 = ownerOf(o0);
        Owner* w1 = ownerOf(o1);
        for (int i = 0; i < m.getNumContacts(); ++i) {
            const btManifoldPoint& pt = m.getContactPoint(i);
            if (pt.getDistance() >= kKeepDistance) continue;
            ColliderRec* c0 = resolve(w0, pt.m_index0);
            ColliderRec* c1 = resolve(w1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            Vec3 n = vec(pt.m_normalWorldOnB); // from body 1 towards body 0
            Vec3 point = vec(pt.getPositionWorldOnB());
            Vec3 v0 = velocityOf(o0), v1 = velocityOf(o1);
            if (c0->id < c1->id)
                candidates.push_back({pairKey(c0, c1), c0, c1, pt.getDistance(), point, n, v1 - v0});
            else
                candidates.push_back({pairKey(c0, c1), c1, c0, pt.getDistance(), point, -n, v0 - v1});
        }
    }

    void gather() {
        candidates.clear();
        // Trigger volumes: the ghosts know what overlaps their bounds; the narrow phase
        // has already said whether the shapes meet.
        btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
        for (ColliderRec* g : ghosts) {
            auto* ghost = static_cast<btGhostObject*>(g->object.get());
            for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
                btCollisionObject* other = ghost->getOverlappingObject(i);
                Owner* ow = ownerOf(other);
                if (ow && !ow->isBody && static_cast<ColliderRec*>(ow)->ghost() &&
                    static_cast<ColliderRec*>(ow)->id < g->id)
                    continue; // two triggers: the other one reports it
                btBroadphasePair* pair =
                    cache->findPair(ghost->getBroadphaseHandle(), other->getBroadphaseHandle());
                if (!pair || !pair->m_algorithm) continue;
                manifolds.resize(0);
                pair->m_algorithm->getAllContactManifolds(manifolds);
                for (int k = 0; k < manifolds.size(); ++k) addCandidates(*manifolds[k]);
            }
        }
        // Solid contacts.
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            Owner* w0 = ownerOf(m->getBody0());
            Owner* w1 = ownerOf(m->getBody1());
            if (!w0 || !w1) continue;
            if ((!w0->isBody && static_cast<ColliderRec*>(w0)->trigger) ||
                (!w1->isBody && static_cast<ColliderRec*>(w1)->trigger))
                continue;
            addCandidates(*m);
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
            return x.key != y.key ? x.key < y.key : x.distance < y.distance;
        });
        // Keep the deepest point of each pair (the first after sorting).
        size_t n = 0;
        for (size_t i = 0; i < candidates.size(); ++i)
            if (n == 0 || candidates[i].key != candidates[n - 1].key) candidates[n++] = candidates[i];
        candidates.resize(n);

        nextTouching.clear();
        auto begin = [&](const Candidate& c) {
            bool trig = c.a->trigger || c.b->trigger;
            if (c.distance > kEnterDistance) return;
            nextTouching.push_back({c.key, c.a, c.b, trig});
            events.push_back(
                {trig ? Kind::Enter : Kind::Contact, c.a->c, c.b->c, c.point, c.normal, c.relVel});
        };
        auto end = [&](const Touch& t) {
            if (t.trigger) events.push_back({Kind::Exit, t.a->c, t.b->c, {}, {}, {}});
        };
        // Bullet drops a pair's points as soon as the shapes part, so a pair that hovers a
        // few millimetres apart is measured here before it counts as parted.
        auto parted = [&](const Touch& t) {
            if (separation(*t.a, *t.b) >= kKeepDistance) return end(t);
            nextTouching.push_back(t);
            if (t.trigger) events.push_back({Kind::Stay, t.a->c, t.b->c, {}, {}, {}});
        };
        size_t i = 0, j = 0;
        while (i < candidates.size() || j < touching.size()) {
            if (j == touching.size() || (i < candidates.size() && candidates[i].key < touching[j].key)) {
                begin(candidates[i++]);
            } else if (i == candidates.size() || touching[j].key < candidates[i].key) {
                parted(touching[j++]);
            } else {
                const Candidate& c = candidates[i++];
                const Touch& t = touching[j++];
                bool trig = c.a->trigger || c.b->trigger;
                if (trig == t.trigger) {
                    nextTouching.push_back(t);
                    if (trig) events.push_back({Kind::Stay, c.a->c, c.b->c, c.point, c.normal, c.relVel});
                } else {
                    end(t); // became a trigger, or solid: a new pair
                    begin(c);
                }
            }
        }
        std::swap(touching, nextTouching);
    }

    bool worldTransform(const ColliderRec& r, btTransform& out) const {
        if (r.object) {
            out = r.object->getWorldTransform();
            return true;
        }
        if (!r.body || !r.body->rigid || r.child < 0) return false;
        out = r.body->rigid->getWorldTransform() * r.body->compound->getChildTransform(r.child);
        return true;
    }

    /// Distance between two colliders' shapes as Bullet last placed them.
    float separation(const ColliderRec& a, const ColliderRec& b) const {
        btTransform ta, tb;
        if (!a.shape || !b.shape || !worldTransform(a, ta) || !worldTransform(b, tb))
            return std::numeric_limits<float>::infinity();
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver depth;
        btGjkPairDetector gjk(static_cast<const btConvexShape*>(a.shape.get()),
                              static_cast<const btConvexShape*>(b.shape.get()), &simplex, &depth);
        btGjkPairDetector::ClosestPointInput input;
        input.m_transformA = ta;
        input.m_transformB = tb;
        btPointCollector result;
        gjk.getClosestPoints(input, result, nullptr);
        return result.m_hasResult ? result.m_distance : std::numeric_limits<float>::infinity();
    }

    // ---- delivery ----

    bool alive(size_t k) const { return k < events.size() && events[k].a && events[k].b; }

    /// Deliver event `k` to both sides, checking between handlers that neither collider
    /// was freed meanwhile.
    void deliverAt(size_t k) {
        for (int side = 0; side < 2; ++side) {
            for (int target = 0; target < 2; ++target) {
                if (!alive(k)) return;
                Event e = events[k]; // handlers may append and move the vector
                Collider& me = side == 0 ? *e.a : *e.b;
                Collider& other = side == 0 ? *e.b : *e.a;
                GameObject* obj = &me.gameObject();
                if (target == 1) {
                    Rigidbody* rb = me.attachedRigidbody();
                    if (!rb || &rb->gameObject() == obj) continue;
                    obj = &rb->gameObject();
                }
                World& w = obj->world();
                switch (e.kind) {
                case Kind::Enter:
                    w.sendTrigger(*obj, other, World::TriggerPhase::Enter);
                    break;
                case Kind::Stay:
                    w.sendTrigger(*obj, other, World::TriggerPhase::Stay);
                    break;
                case Kind::Exit:
                    w.sendTrigger(*obj, other, World::TriggerPhase::Exit);
                    break;
                case Kind::Contact: {
                    float sign = side == 0 ? 1.0f : -1.0f;
                    Collision col;
                    col.gameObject = &other.gameObject();
                    col.collider = &other;
                    col.rigidbody = other.attachedRigidbody();
                    col.relativeVelocity = e.relVel * sign;
                    col.contact = {e.point, e.normal * sign};
                    w.sendCollision(*obj, col);
                    break;
                }
                }
            }
        }
    }

    void dispatch() {
        if (dispatching) return;
        dispatching = true;
        for (dispatchPos = 0; dispatchPos < events.size(); ++dispatchPos) deliverAt(dispatchPos);
        events.clear();
        dispatching = false;
        dispatchPos = 0;
    }

    // ---- ray casts ----

    // Bullet finds a ray's hit on a convex shape by iterating towards it, and against boxes
    // hundreds of units wide that lands centimetres off, or on the box underneath a thin one.
    // So Bullet only picks the candidates (the broadphase walk along the ray) and every box
    // and capsule is then met exactly, in double precision in the shape's own frame.
    struct RayCallback : btCollisionWorld::RayResultCallback {
        bool hitTriggers = false;
        const GameObject* ignore = nullptr;
        uint64_t movedQuery = 0; ///< Bullet objects out of date for this query (Owner::movedFor)
        double origin[3] = {0, 0, 0};
        double dir[3] = {0, 0, 0}; // unit
        double length = 0;
        mutable ColliderRec* best = nullptr;
        mutable double bestT = 0;
        mutable btVector3 normal{0, 1, 0};
        mutable bool bulletFound = false; // a shape Bullet had to test itself

        bool wanted(const ColliderRec* r) const {
            if (!r || (r->trigger && !hitTriggers)) return false;
            return !ignore || !hasAncestor(r->c->gameObject(), ignore);
        }
        bool closer(double t) const { return t >= 0 && t <= length && (!best || t < bestT); }
        /// Whether the ray comes within a millimetre of the box from `lo` to `hi`.
        bool crosses(const btVector3& lo, const btVector3& hi) const {
            constexpr double kSlack = 1e-3;
            double tIn = 0, tOut = length;
            for (int a = 0; a < 3; ++a) {
                const double l = double(lo[a]) - kSlack, h = double(hi[a]) + kSlack;
                if (std::fabs(dir[a]) < 1e-15) {
                    if (origin[a] < l || origin[a] > h) return false;
                    continue;
                }
                double ta = (l - origin[a]) / dir[a], tb = (h - origin[a]) / dir[a];
                if (ta > tb) std::swap(ta, tb);
                tIn = std::max(tIn, ta);
                tOut = std::min(tOut, tb);
                if (tIn > tOut + kSlack) return false;
            }
            return true;
        }
        void take(ColliderRec* rec, double t, const btVector3& n) const {
            best = rec;
            bestT = t;
            normal = n;
        }
        /// The ray in the frame of `xf`: its start and (unit) direction.
        void toLocal(const btTransform& xf, double p[3], double v[3]) const {
            const btMatrix3x3& b = xf.getBasis();
            const btVector3& c = xf.getOrigin();
            const double rel[3] = {origin[0] - double(c.x()), origin[1] - double(c.y()),
                                   origin[2] - double(c.z())};
            for (int a = 0; a < 3; ++a) { // the transpose: world to local
                p[a] = double(b[0][a]) * rel[0] + double(b[1][a]) * rel[1] + double(b[2][a]) * rel[2];
                v[a] = double(b[0][a]) * dir[0] + double(b[1][a]) * dir[1] + double(b[2][a]) * dir[2];
            }
        }
        static btVector3 toWorld(const btTransform& xf, const double n[3]) {
            return xf.getBasis() * btVector3(btScalar(n[0]), btScalar(n[1]), btScalar(n[2]));
        }
        /// Slab test; a ray that starts inside the box does not see it.
        void box(ColliderRec* rec, const btBoxShape& shape, const btTransform& xf) const {
            double p[3], v[3];
            toLocal(xf, p, v);
            const btVector3 h = shape.getHalfExtentsWithMargin();
            double tIn = -std::numeric_limits<double>::infinity(),
                   tOut = std::numeric_limits<double>::infinity();
            int axis = -1;
            for (int a = 0; a < 3; ++a) {
                const double e = double(h[a]);
                if (std::fabs(v[a]) < 1e-15) {
                    if (p[a] < -e || p[a] > e) return;
                    continue;
                }
                double ta = (-e - p[a]) / v[a], tb = (e - p[a]) / v[a];
                if (ta > tb) std::swap(ta, tb);
                if (ta > tIn) {
                    tIn = ta;
                    axis = a;
                }
                tOut = std::min(tOut, tb);
                if (tIn > tOut) return;
            }
            if (axis < 0 || !closer(tIn)) return;
            double n[3] = {0, 0, 0};
            n[axis] = v[axis] > 0 ? -1 : 1;
            take(rec, tIn, toWorld(xf, n));
        }
        /// Round-ended cylinder along its up axis; a ray that starts inside does not see it.
        void capsule(ColliderRec* rec, const btCapsuleShape& shape, const btTransform& xf) const {
            double p[3], v[3];
            toLocal(xf, p, v);
            const int up = shape.getUpAxis();
            const double r = double(shape.getRadius()), hh = double(shape.getHalfHeight());
            auto inside = [&](const double q[3]) {
                double d[3] = {q[0], q[1], q[2]};
                d[up] -= std::clamp(q[up], -hh, hh);
                return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < r * r;
            };
            if (inside(p)) return;
            double bestHere = std::numeric_limits<double>::infinity();
            double n[3] = {0, 0, 0};
            // The side: the ray against the infinite cylinder, kept between the end caps.
            const int a1 = (up + 1) % 3, a2 = (up + 2) % 3;
            const double qa = v[a1] * v[a1] + v[a2] * v[a2];
            if (qa > 1e-15) {
                const double qb = p[a1] * v[a1] + p[a2] * v[a2];
                const double qc = p[a1] * p[a1] + p[a2] * p[a2] - r * r;
                const double disc = qb * qb - qa * qc;
                if (disc >= 0) {
                    const double t = (-qb - std::sqrt(disc)) / qa;
                    const double along = p[up] + t * v[up];
                    if (t >= 0 && along >= -hh && along <= hh) {
                        bestHere = t;
                        n[a1] = (p[a1] + t * v[a1]) / r;
                        n[a2] = (p[a2] + t * v[a2]) / r;
                        n[up] = 0;
                    }
                }
            }
            // The two hemispheres.
            for (double end : {-hh, hh}) {
                double m[3] = {p[0], p[1], p[2]};
                m[up] -= end;
                const double b = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
                const double c = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] - r * r;
                const double disc = b * b - c;
                if (disc < 0) continue;
                const double t = -b - std::sqrt(disc);
                if (t < 0 || t >= bestHere) continue;
                bestHere = t;
                for (int a = 0; a < 3; ++a) n[a] = (m[a] + t * v[a]) / r;
            }
            if (!closer(bestHere)) return;
            take(rec, bestHere, toWorld(xf, n));
        }
        /// Meets one shape exactly; false for a shape left to Bullet.
        bool shape(ColliderRec* rec, const btCollisionShape* s, const btTransform& xf) const {
            if (!wanted(rec)) return true;
            if (s->getShapeType() == BOX_SHAPE_PROXYTYPE)
                box(rec, *static_cast<const btBoxShape*>(s), xf);
            else if (s->getShapeType() == CAPSULE_SHAPE_PROXYTYPE)
                capsule(rec, *static_cast<const btCapsuleShape*>(s), xf);
            else
                return false;
            return true;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!RayResultCallback::needsCollision(proxy)) return false;
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            Owner* o = ownerOf(obj);
            if (!o || o->movedFor == movedQuery) return false; // met where it is now, apart
            const btCollisionShape* s = obj->getCollisionShape();
            if (o->isBody) {
                if (o->body->children.empty()) return false;
                if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return true;
                const auto* compound = static_cast<const btCompoundShape*>(s);
                bool leftToBullet = false;
                for (int i = 0; i < compound->getNumChildShapes(); ++i)
                    if (!shape(resolve(o, i), compound->getChildShape(i),
                               obj->getWorldTransform() * compound->getChildTransform(i)))
                        leftToBullet = true;
                return leftToBullet;
            }
            return !shape(static_cast<ColliderRec*>(o), s, obj->getWorldTransform());
        }
        // Only shapes the exact tests do not know reach here.
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* rec = resolve(ownerOf(r.m_collisionObject), index);
            if (!wanted(rec)) return 1;
            const double t = double(r.m_hitFraction) * length;
            if (!closer(t)) return 1;
            take(rec, t,
                 normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
            return 1;
        }
    };

    /// Bullet's ray walk (btCollisionWorld::rayTest over the broadphase trees), node for
    /// node in its order, except that a node whose bounds the ray enters clearly beyond the
    /// nearest hit found so far is not opened: nothing in it could come nearer.
    void walkRay(const btVector3& from, const btVector3& to, RayCallback& cb) {
        btVector3 dir = to - from;
        dir.normalize();
        btVector3 inv;
        unsigned int signs[3];
        for (int a = 0; a < 3; ++a) {
            inv[a] = dir[a] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[a];
            signs[a] = inv[a] < 0.0;
        }
        const btScalar lambdaMax = dir.dot(to - from);
        btTransform fromTrans = btTransform::getIdentity(), toTrans = btTransform::getIdentity();
        fromTrans.setOrigin(from);
        toTrans.setOrigin(to);
        for (const btDbvt& set : broadphase.m_sets) {
            if (!set.m_root) continue;
            rayStack.clear();
            rayStack.push_back(set.m_root);
            btVector3 bounds[2];
            while (!rayStack.empty()) {
                const btDbvtNode* node = rayStack.back();
                rayStack.pop_back();
                bounds[0] = node->volume.Mins();
                bounds[1] = node->volume.Maxs();
                btScalar entry = 1.f;
                if (!btRayAabb2(from, inv, signs, bounds, entry, 0.f, lambdaMax)) continue;
                // The bounds hold what is inside; a metre and a little more is well beyond
                // the rounding of the entry point.
                if (cb.best && double(entry) > cb.bestT * (1 + 1e-4) + 1) continue;
                if (node->isinternal()) {
                    rayStack.push_back(node->childs[0]);
                    rayStack.push_back(node->childs[1]);
                    continue;
                }
                auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
                auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (cb.m_closestHitFraction == btScalar(0.f)) continue;
                if (cb.needsCollision(obj->getBroadphaseHandle()))
                    btCollisionWorld::rayTestSingle(fromTrans, toTrans, obj, obj->getCollisionShape(),
                                                    obj->getWorldTransform(), cb);
            }
        }
    }

    /// A query leaves Bullet as the last step left it: placing a collider there refreshes its
    /// bounds and makes Bullet search for its pairs, which is the step's work. What moved
    /// since the step is met where it is now instead: `moved` holds those colliders with the
    /// world transforms the next step will give them (all of a body's colliders when it or
    /// one of them moved), and the walk over Bullet's trees passes over them. The list is
    /// made again only after a pose, a centre or the structure changed.
    void prepareQuery(bool triggers) {
        ensureScanned();
        checkHierarchy();
        if (structureDirty) rebuild();
        composeMoved(triggers);
        if (movedAtPose == PoseStamp::now() && movedAtChange == changes && (movedWithTriggers || !triggers))
            return;
        movedAtPose = PoseStamp::now();
        movedAtChange = changes;
        movedWithTriggers = triggers;
        ++movedQuery;
        moved.clear();
        for (ColliderRec* r : toPlace) {
            if (!r->pending) continue;
            r->movedFor = movedQuery;
            moved.emplace_back(r, r->pendingAt);
        }
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.rigid || b.children.empty()) continue;
            // As syncPoses() will place it.
            const Pose pose = objectPose(b.rb->transform());
            const bool bodyMoved = pose.finite() && pose != b.recorded;
            const Pose& at = bodyMoved ? pose : b.recorded;
            const btTransform bodyAt = bodyMoved ? tr(pose) : b.rigid->getWorldTransform();
            const size_t first = moved.size();
            bool any = bodyMoved;
            const GameObject* bodyObj = &b.rb->gameObject();
            for (ColliderRec* r : b.children) {
                btTransform local = b.compound->getChildTransform(r->child);
                if (&r->c->gameObject() != bodyObj) {
                    const Pose l = relative(at, colliderPose(*r->c, r->scale));
                    if (!(l == r->localPose) && l.finite()) {
                        local = tr(l);
                        any = true;
                    }
                }
                moved.emplace_back(r, bodyAt * local);
            }
            if (any)
                b.movedFor = movedQuery;
            else
                moved.erase(moved.begin() + std::ptrdiff_t(first), moved.end());
        }
    }
};

// ---- PhysicsWorld ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::addCollider(Collider& c) {
    if (c.internal) return;
    Impl& m = *impl_;
    if (!m.world) m.world = &c.gameObject().world();
    auto rec = std::make_unique<ColliderRec>();
    rec->impl = &m;
    rec->c = &c;
    rec->id = m.nextId++;
    c.internal = rec.get();
    m.colliders.push_back(std::move(rec));
    m.structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    auto* rec = static_cast<ColliderRec*>(c.internal);
    if (!rec) return;
    Impl& m = *impl_;
    m.dropPairs(*rec, true);
    m.removeOwnObject(*rec);
    if (rec->body) {
        m.removeBodyObject(*rec->body);
        rec->body->dirty = true;
    }
    c.internal = nullptr;
    auto& v = m.colliders;
    v.erase(std::find_if(v.begin(), v.end(), [rec](auto& p) { return p.get() == rec; }));
    m.structureDirty = true;
    // The per-step lists still name the record until the rebuild, which lists the poses
    // still to place again from the records' flags.
    m.statics.clear();
    m.ghosts.clear();
    m.bodyGhosts.clear();
    m.dirtyPoses.clear();
    m.toPlace.clear();
    m.watchedAt.clear();
    m.moved.clear();
    ++m.changes;
}

void PhysicsWorld::addBody(Rigidbody& b) {
    if (b.internal) return;
    Impl& m = *impl_;
    if (!m.world) m.world = &b.gameObject().world();
    auto rec = std::make_unique<BodyRec>();
    rec->isBody = true;
    rec->body = rec.get();
    rec->impl = &m;
    rec->rb = &b;
    b.internal = rec.get();
    m.bodies.push_back(std::move(rec));
    m.structureDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& b) {
    auto* rec = static_cast<BodyRec*>(b.internal);
    if (!rec) return;
    Impl& m = *impl_;
    m.removeBodyObject(*rec);
    for (auto& r : m.colliders)
        if (r->body == rec) {
            r->body = nullptr;
            r->dirty = true;
        }
    b.internal = nullptr;
    auto& v = m.bodies;
    v.erase(std::find_if(v.begin(), v.end(), [rec](auto& p) { return p.get() == rec; }));
    m.structureDirty = true;
    m.moved.clear();
    ++m.changes;
}

void PhysicsWorld::componentRemoved(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) {
        removeCollider(*col);
        impl_->deliverExitsNow(col);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
        removeBody(*rb);
    }
}

void PhysicsWorld::fixedStep(float dt) {
    if (!(dt > 0)) return;
    Impl& m = *impl_;
    m.broadphase.skipping = !fullPairSearch;
    m.ensureScanned();
    m.checkHierarchy();
    if (m.structureDirty) m.rebuild();
    m.syncPoses();
    m.applyForces(dt);
    m.dynamics.anyDynamic = std::any_of(m.bodies.begin(), m.bodies.end(),
                                        [](const auto& b) { return b->rigid && !b->kinematic; });
    m.dynamics.stepSimulation(dt, 0);
    ++m.counts.steps;
    m.counts.pairs = uint64_t(m.broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
    m.writeBack();
    m.gather();
    m.dispatch();
}

const PhysicsWorld::Counts& PhysicsWorld::counts() const {
    return impl_->counts;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers,
                           const GameObject* ignore) const {
    float len = direction.length();
    if (!(len > 1e-12f) || !finite(origin) || !finite(direction) || !(maxDistance > 0)) return false;
    Vec3 dir = direction / len;
    Impl& m = *impl_;
    m.prepareQuery(hitTriggers);
    // Clip the ray to the scene's bounds: hit fractions along a very long ray lose precision.
    // What moved since the last step may stand outside the bounds Bullet knows.
    btVector3 mn, mx;
    m.broadphase.getBroadphaseAabb(mn, mx);
    for (const Impl::Moved& mv : m.moved) {
        mn.setMin(mv.lo);
        mx.setMax(mv.hi);
    }
    float t0 = 0, t1 = std::isfinite(maxDistance) ? maxDistance : std::numeric_limits<float>::max();
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
    for (int a = 0; a < 3; ++a) {
        float lo = mn[a] - 1.0f, hi = mx[a] + 1.0f;
        if (std::fabs(d[a]) < 1e-12f) {
            if (o[a] < lo || o[a] > hi) return false;
            continue;
        }
        float ta = (lo - o[a]) / d[a], tb = (hi - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    btVector3 from = bt(origin), to = bt(origin + dir * t1);
    Impl::RayCallback cb;
    cb.hitTriggers = hitTriggers;
    cb.ignore = ignore;
    cb.movedQuery = m.movedQuery;
    const double dd[3] = {double(direction.x), double(direction.y), double(direction.z)};
    const double dlen = std::sqrt(dd[0] * dd[0] + dd[1] * dd[1] + dd[2] * dd[2]);
    for (int a = 0; a < 3; ++a) {
        cb.origin[a] = double(o[a]);
        cb.dir[a] = dd[a] / dlen;
    }
    cb.length = double(t1);
    // Boxes and capsules only: every shape is met exactly, when the ray comes near it.
    for (const Impl::Moved& mv : m.moved)
        if (cb.crosses(mv.lo, mv.hi)) cb.shape(mv.rec, mv.rec->shape.get(), mv.at);
    m.walkRay(from, to, cb);
    if (!cb.best) return false;
    hit.collider = cb.best->c;
    hit.distance = float(cb.bestT);
    hit.point = {float(cb.origin[0] + cb.dir[0] * cb.bestT), float(cb.origin[1] + cb.dir[1] * cb.bestT),
                 float(cb.origin[2] + cb.dir[2] * cb.bestT)};
    hit.normal = vec(cb.normal.normalized());
    return true;
}

// ---- Collider --------------------------------------------------------------------------

Collider::~Collider() {
    if (auto* rec = static_cast<ColliderRec*>(internal)) {
        // Freed without the usual teardown: forget it quietly.
        PhysicsWorld::Impl& m = *rec->impl;
        m.dropPairs(*rec, false);
        m.killEvents(this);
        m.self.removeCollider(*this);
        m.killEvents(this);
    } else if (PhysicsWorld* p = PhysicsWorld::current()) {
        p->impl().killEvents(this);
    }
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!hasObject()) return nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::refresh() {
    if (auto* rec = static_cast<ColliderRec*>(internal)) {
        rec->dirty = true;
        rec->impl->structureDirty = true;
    }
}

void Collider::shapeMoved() {
    if (auto* rec = static_cast<ColliderRec*>(internal)) rec->impl->markPoseDirty(*rec);
}

void Collider::worldBounds(Vec3& min, Vec3& max) const {
    Vec3 scale = transform().lossyScale();
    Vec3 s{safeAbs(scale.x), safeAbs(scale.y), safeAbs(scale.z)};
    Pose p = colliderPose(*this, scale);
    Quat q = p.q.normalized();
    Vec3 ax[3] = {q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}};
    Vec3 ext{};
    if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
        Vec3 h{safeAbs(box->size.x) * s.x * 0.5f, safeAbs(box->size.y) * s.y * 0.5f,
               safeAbs(box->size.z) * s.z * 0.5f};
        const float hh[3] = {h.x, h.y, h.z};
        for (int i = 0; i < 3; ++i) {
            ext.x += std::fabs(ax[i].x) * hh[i];
            ext.y += std::fabs(ax[i].y) * hh[i];
            ext.z += std::fabs(ax[i].z) * hh[i];
        }
    } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(this)) {
        int a = std::clamp(cap->direction, 0, 2);
        float sa = a == 0 ? s.x : a == 1 ? s.y : s.z;
        float sr = a == 0 ? std::max(s.y, s.z) : a == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = safeAbs(cap->radius) * sr;
        float half = std::max(0.0f, safeAbs(cap->height) * sa * 0.5f - r);
        ext = Vec3{std::fabs(ax[a].x), std::fabs(ax[a].y), std::fabs(ax[a].z)} * half + Vec3{r, r, r};
    }
    min = p.p - ext;
    max = p.p + ext;
}

void Collider::onLiveChanged(bool live) {
    if (live) {
        if (PhysicsWorld* p = gameObject().world().system<PhysicsWorld>()) p->addCollider(*this);
    } else if (auto* rec = static_cast<ColliderRec*>(internal)) {
        rec->impl->self.removeCollider(*this);
    }
}

void Collider::onDestroyed() {}

// ---- Rigidbody -------------------------------------------------------------------------

namespace {
btRigidBody* dynamicBody(const Rigidbody& rb) {
    auto* rec = static_cast<BodyRec*>(rb.internal);
    return rec && rec->rigid && !rec->kinematic ? rec->rigid.get() : nullptr;
}
} // namespace

Rigidbody::~Rigidbody() {
    if (auto* rec = static_cast<BodyRec*>(internal)) rec->impl->self.removeBody(*this);
}

void Rigidbody::setKinematic(bool k) {
    if (k == isKinematic_) return;
    if (btRigidBody* b = dynamicBody(*this)) {
        velocity_ = vec(b->getLinearVelocity());
        angularVelocity_ = vec(b->getAngularVelocity());
    }
    isKinematic_ = k;
    if (auto* rec = static_cast<BodyRec*>(internal)) {
        rec->dirty = true;
        rec->impl->structureDirty = true;
    }
}

void Rigidbody::setUseGravity(bool g) {
    useGravity_ = g;
}

Vec3 Rigidbody::velocity() const {
    if (btRigidBody* b = dynamicBody(*this)) return vec(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (btRigidBody* b = dynamicBody(*this)) {
        b->setLinearVelocity(bt(v));
        b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = dynamicBody(*this)) return vec(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 v) {
    angularVelocity_ = v;
    if (btRigidBody* b = dynamicBody(*this)) {
        b->setAngularVelocity(bt(v));
        b->activate(true);
    }
}

void Rigidbody::addForce(Vec3 force) {
    pendingForce_ += force;
}

void Rigidbody::movePosition(Vec3 p) {
    if (hasObject()) transform().setPosition(p);
}

void Rigidbody::onLiveChanged(bool live) {
    if (live) {
        if (PhysicsWorld* p = gameObject().world().system<PhysicsWorld>()) p->addBody(*this);
    } else if (auto* rec = static_cast<BodyRec*>(internal)) {
        rec->impl->self.removeBody(*this);
    }
}

void Rigidbody::onDestroyed() {}

} // namespace engine
