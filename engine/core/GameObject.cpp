/*
 * Implements the transform tree and the spread of activity through it. Local position, rotation
 * and scale are what is stored; world values are derived through the parent chain, and world
 * setters convert back into the parent's space. Switching an object or moving it to another parent
 * recomputes activity downwards, refreshing an object's own components before its children.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

// ---- Transform -------------------------------------------------------------------

Transform* Transform::find(std::string_view path) const {
    // Each slash-separated part picks the first direct child of that name. An empty path never
    // leaves this transform and so yields null.
    const Transform* t = this;
    while (!path.empty() && t) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->owner_->name == part) {
                next = c;
                break;
            }
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t == this ? nullptr : t);
}

Transform::~Transform() {
    // The world was handed a reference to this transform, which must be withdrawn before it dies.
    if (movedQueued_) owner_->world().forgetMoved(*this);
}

void Transform::queueMoved() {
    movedQueued_ = true;
    owner_->world().noteMoved(*this);
}

void Transform::addPoseWatch(int n) {
    // Applied to this transform and every ancestor, so moving a subtree must subtract its count
    // from the old chain and add it to the new one. The signed 64-bit sum lets n be negative: 3
    // with -2 gives 1.
    for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ = uint32_t(int64_t(t->watchedBelow_) + n);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Vec3 Transform::transformPoint(Vec3 p) const {
    Vec3 r = localPosition.get() + localRotation.get() * engine::scale(localScale.get(), p);
    return parent_ ? parent_->transformPoint(r) : r;
}

static float safeInv(float v) {
    // A flattened axis gives 0 instead of infinity, so inverse mapping stays finite but loses that
    // coordinate.
    return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v;
}

Vec3 Transform::inverseTransformPoint(Vec3 w) const {
    Vec3 r = parent_ ? parent_->inverseTransformPoint(w) : w;
    // Undoes transformPoint in reverse: offset, rotation, then scale. With offset 10 and scale 2,
    // local 3 maps to 16, and (16 - 10) / 2 returns 3.
    Vec3 l = localRotation.get().inverse() * (r - localPosition.get());
    const Vec3& s = localScale.get();
    return {l.x * safeInv(s.x), l.y * safeInv(s.y), l.z * safeInv(s.z)};
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition.get();
    const uint64_t now = PoseStamp::now();
    if (positionAt_ != now) {
        // A stamp of 0 means nothing is cached yet. When steadySince holds, the old value is kept
        // and only its stamp renewed, so further calls under the same stamp return at once.
        if (positionAt_ == 0 || !steadySince(positionChanged_, positionAt_))
            position_ = parent_->transformPoint(localPosition);
        positionAt_ = now;
    }
    return position_;
}

void Transform::setPosition(Vec3 p) {
    localPosition = parent_ ? parent_->inverseTransformPoint(p) : p;
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation.get();
    const uint64_t now = PoseStamp::now();
    if (rotationAt_ != now) {
        if (rotationAt_ == 0 || !steadySince(rotationChanged_, rotationAt_))
            rotation_ = (parent_->rotation() * localRotation.get()).normalized();
        rotationAt_ = now;
    }
    return rotation_;
}

void Transform::setRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    return parent_ ? engine::scale(parent_->lossyScale(), s) : s;
}

void Transform::translate(Vec3 d, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

void Transform::rotate(Vec3 e, Space space) {
    Quat q = Quat::euler(e);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        localRotation = (localRotation.get() * q).normalized();
    else
        setRotation(q * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::axisAngle(axis, degrees);
    // The offset from the pivot is turned too: half a turn about y around the origin takes (2, 0,
    // 0) to (-2, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // A target within about a millionth of a unit gives no usable direction, so the rotation
    // stays.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
    if (p == parent_ || p == this) return;
    for (Transform* a = p; a; a = a->parent_)
        if (a == this) return; // would make a cycle
    // Read before the link changes, because these values are computed through the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        // What is watched below goes along.
        if (watchedBelow_ != 0) parent_->addPoseWatch(-int(watchedBelow_));
    }
    parent_ = p;
    if (p) {
        p->children_.push_back(this);
        if (watchedBelow_ != 0) p->addPoseWatch(int(watchedBelow_));
    }
    touch();
    ParentStamp::bump();
    if (worldPositionStays) {
        // These setters convert through the new parent, so they must follow the relinking. Without
        // them the local values stay and the object shifts with its new parent.
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3::one();
        // World scale 6 under a parent scaled 2 gives local 3; a parent axis of 0 gives 0.
        localScale = {ws.x * safeInv(ps.x), ws.y * safeInv(ps.y), ws.z * safeInv(ps.z)};
    }
    // An object without a parent counts as having an active one.
    owner_->propagateActive(p ? p->owner_->activeInHierarchy_ : true);
}

// ---- GameObject ------------------------------------------------------------------

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(&world), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_.parent_;
    propagateActive(p ? p->owner_->activeInHierarchy_ : true);
}

void GameObject::propagateActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged result ends the walk, since nothing below depends on anything else from above.
    // A child switched off itself therefore shields its subtree when the parent is switched on.
    if (now == activeInHierarchy_) return;
    // Set before any hook runs, because refreshLive reads it.
    activeInHierarchy_ = now;
    SceneStamp::bump();
    // Indexed with the size read each round, since hooks may attach components and reallocate the
    // list.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            // Disabled behaviours awake here too; refreshLive would not reach them, as their live
            // state stays false. Setting the flag first prevents a second awake().
            if (now && b->firstHooksDone_ && !b->awoken_ && !b->destroyed_) {
                b->awoken_ = true;
                b->awake();
            }
            if (!now) world_->stopRoutines(*b);
        }
        c->refreshLive();
    }
    for (size_t i = 0; i < transform_.children_.size(); ++i)
        transform_.children_[i]->owner_->propagateActive(now);
}

Component* GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner is set before registration and the callbacks, which may ask for the object. The
    // raw pointer stays valid after the move because the list owns the component through a
    // pointer.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    SceneStamp::bump();
    world_->registerComponent(*raw);
    raw->onAttached();
    raw->refreshLive();
    return raw;
}

} // namespace engine
