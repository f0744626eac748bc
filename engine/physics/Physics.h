// Rigid bodies, colliders, trigger and contact events, ray casts (on Bullet).
//
// A body (Rigidbody) sits on an object; colliders on that object or its children belong
// to it (one compound body). Objects with colliders and no body are static scenery; they
// may still be moved through their transform. Kinematic bodies follow their transform,
// read at the start of each physics step; dynamic ones (isKinematic false) are moved by
// the simulation and write their pose back to the transform after each step (position
// only with freezeRotation). Moving a dynamic body's transform teleports it and keeps its
// velocity. Kinematic bodies report triggers and contacts against static scenery too.
//
// Events: onTriggerEnter/Stay/Exit(Collider& other) and onCollisionEnter(Collision&)
// reach the behaviours of the object whose collider took part, and of the object holding
// its body when that is another one. A pair only meets when at least one side has a body
// (static scenery never meets static scenery), and never when both sides belong to the
// same body. A pair starts touching when its shapes meet (within a millimetre) and keeps
// touching until they are more than 1.5 cm apart, so resting and hovering contacts do not
// flicker. A trigger pair (either side has isTrigger) gets Enter on the first step it
// touches, Stay on each later step, Exit on the step it parts. Contact enter fires once per
// pair when two solid colliders start touching.
// Events are gathered during the step and delivered after it, in a fixed order (by pair,
// in collider creation order), so replays repeat. When a collider stops taking part
// (disabled, its object switched off) its touching trigger pairs get Exit on the next
// physics step, or at once when that happens inside an event handler; a collider that is
// destroyed gets its Exits as it goes, at the end of the frame, while it is still readable.
// Either way the pair is dropped and no event names that collider afterwards.
//
// Changing shapes, isTrigger or parenting takes effect on the next step (see refresh()).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"

#include <memory>
#include <vector>

namespace engine {

class Rigidbody;
class PhysicsWorld;
class Collider;

/// A collider's field that places its shape. Reads as its value; every write tells the
/// physics world, which places the shape again at the next step or ray.
template <class T> class ShapePart {
public:
    ShapePart(Collider& owner, const T& v) : v_(v), owner_(&owner) {}
    ShapePart(const ShapePart&) = delete;
    ShapePart& operator=(const ShapePart& o) { return *this = o.v_; }
    ShapePart& operator=(const T& v);

    operator const T&() const { return v_; }
    const T& get() const { return v_; }

private:
    T v_;
    Collider* owner_;
};

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(*this, o.center.get()) {}
    ~Collider() override;

    /// Set before the first frame, or call refresh() after changing.
    bool isTrigger = false;
    ShapePart<Vec3> center{*this, Vec3{}}; ///< local offset of the shape, object units

    /// The body this collider moves with (on its object or a parent), or nullptr.
    Rigidbody* attachedRigidbody() const;
    /// Rebuild the shape after changing size, centre or isTrigger.
    void refresh();
    /// World-space axis-aligned bounds of the shape.
    void worldBounds(Vec3& min, Vec3& max) const;
    /// The shape's place changed other than through a transform (its centre was written).
    void shapeMoved();

    // Bullet-side bookkeeping, owned by PhysicsWorld.
    void* internal = nullptr;

protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;
};

template <class T> ShapePart<T>& ShapePart<T>::operator=(const T& v) {
    v_ = v;
    owner_->shapeMoved();
    return *this;
}

class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)
public:
    BoxCollider() = default;
    explicit BoxCollider(Vec3 s, Vec3 c = {}, bool trigger = false) : size(s) {
        center = c;
        isTrigger = trigger;
    }
    Vec3 size{1, 1, 1}; ///< full extents, object units
};

class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f; ///< full height including the caps
    int direction = 1;   ///< 0 x, 1 y, 2 z
};

class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody)
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o)
        : Component(o), mass(o.mass), freezeRotation(o.freezeRotation), drag(o.drag),
          isKinematic_(o.isKinematic_), useGravity_(o.useGravity_) {}
    ~Rigidbody() override;

    float mass = 1;
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool k);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool g);
    /// Dynamic bodies keep their rotation: only the position is simulated and written back.
    bool freezeRotation = false;
    /// Each step a dynamic body loses this fraction of its velocity per second (0: none).
    float drag = 0;

    /// World units per second. A kinematic body reports the value last set (it follows its
    /// transform); a dynamic one the simulated velocity.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// Radians per second about the world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 v);
    /// A continuous force over the next step: velocity changes by force * dt / mass.
    /// Kinematic bodies ignore forces.
    void addForce(Vec3 force);
    /// Teleport (also for dynamic bodies): the next step starts from this pose.
    void movePosition(Vec3 p);

    void* internal = nullptr;

protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

private:
    friend class PhysicsWorld;
    bool isKinematic_ = true;
    bool useGravity_ = false;
    Vec3 velocity_{};
    Vec3 angularVelocity_{};
    Vec3 pendingForce_{};
};

struct ContactPoint {
    Vec3 point{};
    Vec3 normal{};
};

/// What a behaviour learns about a new contact.
struct Collision {
    GameObject* gameObject = nullptr; ///< the other object
    Collider* collider = nullptr;     ///< the other collider
    Rigidbody* rigidbody = nullptr;   ///< the other body, if any
    Vec3 relativeVelocity{};          ///< the other side's velocity minus ours, world units per second
    ContactPoint contact{};           ///< world point; the normal points from the other collider to ours
    const std::string& tag() const { return gameObject->tag; }
};

struct RaycastHit {
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
    Collider* collider = nullptr;
    GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
};

class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    static PhysicsWorld* current() {
        return World::current() ? World::current()->system<PhysicsWorld>() : nullptr;
    }

    /// World units per second squared, for dynamic bodies with useGravity.
    Vec3 gravity{0, -9.81f, 0};

    /// First solid or trigger collider along the ray (direction need not be unit), up to
    /// maxDistance world units. Colliders of objects in `ignore` (and its children) are skipped,
    /// and so is a collider the ray starts inside. Sees the transforms as they are now, and
    /// leaves the simulation as it was: what moved since the last step is placed at the next.
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                 bool hitTriggers = false, const GameObject* ignore = nullptr) const;

    /// What the world has done so far, for tests and benches.
    struct Counts {
        uint64_t steps = 0;
        uint64_t placed = 0;          ///< scenery and trigger volumes placed again after moving
        uint64_t boundsRefreshed = 0; ///< bounds refreshed in the broadphase (each can search pairs)
        /// Searches for new pairs of moved scenery among the objects at rest, left out because
        /// nothing there could pair with it; and the times their count of overlaps was needed.
        uint64_t restingSearchesSkipped = 0;
        uint64_t restingOverlapsCounted = 0;
        uint64_t pairs = 0; ///< pairs in Bullet's broadphase after the last step
    };
    const Counts& counts() const;

    /// Bullet's own search for new pairs, in full, every time (to compare against: tests).
    bool fullPairSearch = false;

    void fixedStep(float dt) override;
    void componentRemoved(Component& c) override;

    // Used by Collider and Rigidbody.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

namespace Physics {
inline bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f) {
    PhysicsWorld* p = PhysicsWorld::current();
    return p && p->raycast(origin, direction, hit, maxDistance);
}
} // namespace Physics

} // namespace engine
