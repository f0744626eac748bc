// Scene objects and their transforms.
//
// A GameObject has a name, a tag, its own active flag and an active-in-hierarchy flag
// (active only when it and every parent are). It owns its components. Positions are
// world units, angles degrees (see Math.h for the axes).
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Component;
class World;

enum class Space { Self, World };

/// Counts changes that can alter what a lookup by tag or by component finds: objects and
/// components made or destroyed, switched on or off, tags written. One count for every
/// world, so a cached answer is never taken for another world's.
struct SceneStamp {
    static uint64_t now() { return count_; }
    static void bump() { ++count_; }

private:
    static inline uint64_t count_ = 1;
};

/// Counts changes that can alter which objects carry a tag, whatever their state: objects
/// made or taken out of their world's list, tags written. A list of the objects with a tag
/// stays right while it holds; only their states (active, destroyed) need a look.
struct TagSetStamp {
    static uint64_t now() { return count_; }
    static void bump() { ++count_; }

private:
    static inline uint64_t count_ = 1;
};

/// An object's tag: reads like a string; every write is counted, so that the world's
/// cached tag and main-camera lookups know when to look again.
class Tag {
public:
    Tag() = default;
    Tag(const char* t) : text_(t) {}
    Tag(std::string t) : text_(std::move(t)) {}
    Tag(const Tag& o) : text_(o.text_) {}
    Tag& operator=(const Tag& o) { return assign(o.text_); }
    Tag& operator=(const std::string& t) { return assign(t); }
    Tag& operator=(std::string_view t) { return assign(t); }
    Tag& operator=(const char* t) { return assign(t); }

    operator const std::string&() const { return text_; }
    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }
    size_t size() const { return text_.size(); }
    friend bool operator==(const Tag& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const Tag& a, const Tag& b) { return a.text_ == b.text_; }
    friend bool operator==(const Tag& a, const char* b) { return a.text_ == b; }
    friend bool operator==(const Tag& a, const std::string& b) { return a.text_ == b; }
    friend std::string operator+(const std::string& a, const Tag& b) { return a + b.text_; }
    friend std::string operator+(const Tag& a, const std::string& b) { return a.text_ + b; }
    friend std::string operator+(const char* a, const Tag& b) { return a + b.text_; }
    friend std::string operator+(const Tag& a, const char* b) { return a.text_ + b; }

private:
    Tag& assign(std::string_view t) {
        text_.assign(t.data(), t.size());
        SceneStamp::bump();
        TagSetStamp::bump();
        return *this;
    }
    std::string text_;
};

/// Counts writes to the local pose of any transform and every reparenting. A transform
/// keeps the count of its last change, so that whatever was worked out from a chain of
/// transforms can tell, without reading the poses again, whether it still holds.
struct PoseStamp {
    static uint64_t now() { return count_; }
    static uint64_t next() { return ++count_; }

private:
    static inline uint64_t count_ = 1;
};

/// Counts reparentings only: what depends on who hangs under whom looks again only then.
struct ParentStamp {
    static uint64_t now() { return count_; }
    static void bump() { ++count_; }

private:
    static inline uint64_t count_ = 1;
};

class Transform;

enum class PosePartKind : uint8_t { Position, Rotation, Scale };

/// One part of a transform's local pose. Reads as its value; every write goes through
/// here and stamps the transform. Parts of the value (`.x`) are read through get() and
/// written by assigning a whole value, so that no write can slip past the stamp.
template <class T> class PosePart {
public:
    PosePart(Transform& owner, const T& v, PosePartKind kind) : v_(v), owner_(&owner), kind_(kind) {}
    PosePart(const PosePart&) = delete;
    PosePart& operator=(const PosePart& o) { return *this = o.v_; }
    PosePart& operator=(const T& v);
    PosePart& operator+=(const T& d) { return *this = v_ + d; }
    PosePart& operator-=(const T& d) { return *this = v_ - d; }

    operator const T&() const { return v_; }
    const T& get() const { return v_; }

    template <class U> auto operator+(const U& o) const -> decltype(std::declval<const T&>() + o) {
        return v_ + o;
    }
    template <class U> auto operator-(const U& o) const -> decltype(std::declval<const T&>() - o) {
        return v_ - o;
    }
    template <class U> auto operator*(const U& o) const -> decltype(std::declval<const T&>() * o) {
        return v_ * o;
    }
    T operator-() const { return -v_; }
    bool operator==(const T& o) const { return v_ == o; }

private:
    T v_;
    Transform* owner_;
    PosePartKind kind_;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform();

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* find(std::string_view childName) const;
    Transform* root();

    /// Reparent. With worldPositionStays the world pose is kept (also when detaching).
    void setParent(Transform* parent, bool worldPositionStays = true);

private:
    uint64_t changed_ = PoseStamp::next();
    // The last write of the local position and of the local rotation (or of the parent):
    // a turn leaves the world position as it was.
    uint64_t positionChanged_ = changed_;
    uint64_t rotationChanged_ = changed_;
    /// Watches on this transform and every one below it (see addPoseWatch()).
    uint32_t watchedBelow_ = 0;
    bool movedQueued_ = false; ///< in its world's list of moved watched transforms

public:
    PosePart<Vec3> localPosition{*this, Vec3{}, PosePartKind::Position};
    PosePart<Quat> localRotation{*this, Quat{}, PosePartKind::Rotation};
    PosePart<Vec3> localScale{*this, Vec3{1, 1, 1}, PosePartKind::Scale};

    /// The pose count at this transform's last change of local pose or of parent. Every
    /// later change gives a greater one.
    uint64_t changedAt() const { return changed_; }

    /// For whatever keeps something worked out from this transform's world pose (the
    /// physics' scenery): `n` watches more (or fewer, negative) on this transform. A watch
    /// counts on every transform above as well, so that writing the local pose of any of
    /// them, or reparenting one, puts the written transform once in its world's list of
    /// moved transforms (World::takeMovedTransforms()). Writes where nothing is watched
    /// below cost nothing more than the stamp.
    void addPoseWatch(int n);
    uint32_t poseWatchesBelow() const { return watchedBelow_; }
    /// A write of one part of the local pose.
    void touch(PosePartKind part) {
        changed_ = PoseStamp::next();
        if (part == PosePartKind::Position) positionChanged_ = changed_;
        if (part == PosePartKind::Rotation) rotationChanged_ = changed_;
        if (watchedBelow_ != 0 && !movedQueued_) queueMoved();
    }
    /// A write of the parent, which moves everything.
    void touch() {
        changed_ = positionChanged_ = rotationChanged_ = PoseStamp::next();
        if (watchedBelow_ != 0 && !movedQueued_) queueMoved();
    }

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 lossyScale() const;

    Vec3 localEulerAngles() const { return localRotation.get().eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { localRotation = Quat::euler(e); }
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    /// Move by `d`, along own axes (Space::Self) or world axes.
    void translate(Vec3 d, Space space = Space::Self);
    /// Rotate by Euler angles in degrees about own axes (Space::Self) or world axes.
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    /// Turn so that forward points at `target` (world position).
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

private:
    friend class GameObject;
    friend class World;
    void queueMoved();
    /// No transform from this one up has changed since pose count `at`.
    bool chainSteadySince(uint64_t at) const {
        for (const Transform* t = this; t; t = t->parent_)
            if (t->changed_ > at) return false;
        return true;
    }
    /// Neither `own` (this transform's stamp of what matters) nor any transform above has
    /// changed since pose count `at`.
    bool steadySince(uint64_t own, uint64_t at) const {
        return own <= at && (!parent_ || parent_->chainSteadySince(at));
    }
    // The world position and rotation as last composed, and the pose count they were last
    // known good at (0: never): most are asked for several times between two changes.
    mutable uint64_t positionAt_ = 0;
    mutable uint64_t rotationAt_ = 0;
    mutable Vec3 position_{};
    mutable Quat rotation_{};
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

template <class T> PosePart<T>& PosePart<T>::operator=(const T& v) {
    // Writing back the value it holds, bit for bit, changes nothing that was worked out
    // from it (a turn by nothing, a read-out nudged by zero).
    if (std::memcmp(&v_, &v, sizeof(T)) == 0) return *this;
    v_ = v;
    owner_->touch(kind_);
    return *this;
}

class GameObject : public Handled {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    Tag tag = "Untagged";
    /// Free-form layer number, used by cameras and ray casts to filter.
    int layer = 0;
    /// Only for the eye (a mission's ghost): left out of the state a replay's digest covers,
    /// so that a session with it ends on the digest it would end on without it.
    bool outsideState = false;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switch the object on or off. Behaviours below it get onEnable/onDisable at once.
    void setActive(bool active);
    bool compareTag(std::string_view t) const { return tag == t; }
    bool destroyed() const { return destroyed_; }

    template <class T, class... Args> T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    /// First component of type T on this object, or nullptr. The last two answers are kept until
    /// the scene changes (components come and go only with a SceneStamp): behaviours ask
    /// the same objects for the same component every frame.
    template <class T> T* get() const {
        const uint64_t now = SceneStamp::now();
        for (const Lookup& l : lookups_)
            if (l.stamp == now && l.type == &typeid(T)) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get()))) break;
        lookups_[nextLookup_] = {&typeid(T), found, now};
        nextLookup_ ^= 1;
        return found;
    }
    /// First component of type T on this object or its descendants (active or not).
    template <class T> T* getInChildren() const {
        if (auto* t = get<T>()) return t;
        for (Transform* ch : transform_.children_)
            if (auto* t = ch->gameObject().getInChildren<T>()) return t;
        return nullptr;
    }
    template <class T> T* getInParent() const {
        for (const GameObject* o = this; o;
             o = o->transform_.parent_ ? &o->transform_.parent_->gameObject() : nullptr)
            if (auto* t = o->get<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* attach(std::unique_ptr<Component> c);

private:
    friend class World;
    friend class Transform;
    void refreshHierarchy(bool parentActive);
    void propagateActive(bool parentActive);

    World* world_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    struct Lookup {
        const std::type_info* type = nullptr;
        void* found = nullptr; ///< the T* asked for, as found
        uint64_t stamp = 0;
    };
    mutable Lookup lookups_[2]; ///< the last two asked for (an image and its text, say)
    mutable uint8_t nextLookup_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;
};

using ObjectRef = Handle<GameObject>;

// The game's slots are often left empty by a scene, or point at an object that has since
// been destroyed: switching or asking through such a slot does nothing, as in the scripts.
inline void show(const ObjectRef& o, bool on) {
    if (o) o->setActive(on);
}

inline bool shown(const ObjectRef& o) {
    return o && o->activeInHierarchy();
}

/// A position past either end of the list is an empty slot too.
inline void showAt(const std::vector<ObjectRef>& list, std::ptrdiff_t i, bool on) {
    if (i >= 0 && static_cast<size_t>(i) < list.size()) show(list[static_cast<size_t>(i)], on);
}

} // namespace engine
