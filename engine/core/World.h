// The world: every scene object, the frame loop (see Behaviour.h for the order), the
// scheduler, routines, finding, cloning and destroying. One world is current at a time;
// behaviours reach it through World::current() or the free functions below.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

#include "engine/core/Coroutine.h"
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

/// Engine services that take part in the frame (physics, animation, audio, scenes).
class System {
public:
    virtual ~System() = default;
    /// One physics step of `dt` scaled seconds.
    virtual void fixedStep(float /*dt*/) {}
    /// After update() and the scheduled calls, before lateUpdate(); dt scaled seconds.
    virtual void frame(float /*dt*/) {}
    /// Draw (window builds only).
    virtual void render() {}
    /// After destroys, before a scene load is carried out.
    virtual void endOfFrame() {}
    /// A component is about to be deleted: drop any reference to it.
    virtual void componentRemoved(Component&) {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current() { return current_; }
    void makeCurrent() { current_ = this; }

    // ---- objects ----
    GameObject& create(std::string name, GameObject* parent = nullptr);
    /// Copy `original` with its components and children; the copy starts at the same
    /// world pose (or parented under `parent`). Its behaviours start next frame.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation);
    /// Destroy at the end of this frame, or after `delay` scaled seconds.
    void destroy(GameObject& obj, float delay = 0);
    void destroy(Component& c);
    /// Destroy everything now, persistent objects too (used by tests and on exit).
    void clear();
    /// Keep this object (and its children) across scene loads.
    void dontDestroyOnLoad(GameObject& obj);
    /// Destroy every object that is not kept across scene loads, at once.
    void unloadScene();

    /// First object with this name that is active in the hierarchy, or nullptr.
    GameObject* find(std::string_view name) const;
    /// First object with this name, active or not.
    GameObject* findAny(std::string_view name) const;
    /// First active object with this tag, or nullptr. The answer is kept until the scene
    /// changes (see SceneStamp): behaviours ask for the same few tags every frame.
    GameObject* findWithTag(std::string_view tag) const;
    /// Every active object with this tag, appended to `out` (cleared first). Kept like
    /// findWithTag's answer.
    void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_)
            if (!o->destroyed_ && (includeInactive || o->activeInHierarchy_))
                if (auto* t = o->get<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // ---- systems ----
    template <class T> T* system() const {
        // Asked many times a frame (every sound source, every ray): the answer is kept per
        // type, for this world until its list of systems changes.
        thread_local uint64_t cachedWorld = 0;
        thread_local uint64_t cachedList = 0;
        thread_local T* cached = nullptr;
        if (cachedWorld == serial_ && cachedList == systemsChanges_) return cached;
        cachedWorld = serial_;
        cachedList = systemsChanges_;
        cached = nullptr;
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return cached = t;
        return nullptr;
    }
    template <class T> T& addSystem(std::unique_ptr<T> s) {
        T& r = *s;
        systems_.push_back(std::move(s));
        ++systemsChanges_;
        return r;
    }

    // ---- the frame ----
    /// Run one frame of `realDt` real seconds (capped at 1/3 s).
    void frame(float realDt);
    /// Hooks for the front end: render then GUI pass happen inside frame(); the window
    /// swaps buffers after. Set by the window build.
    void setGuiEnabled(bool on) { guiEnabled_ = on; }

    /// Behaviours registered in creation order (entries of destroyed ones are null).
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

    // ---- scheduling (used by Behaviour) ----
    void schedule(Behaviour& b, MemberCall call, float delay, float rate);
    void cancel(Behaviour& b, const MemberCall* call);
    bool invoking(const Behaviour& b, const MemberCall& call) const;
    RoutineId startRoutine(Behaviour& b, Routine r);
    void stopRoutine(RoutineId id);
    void stopRoutines(const Behaviour& b);
    size_t scheduledCount() const;
    size_t routineCount() const;

    // ---- moved transforms (see Transform::addPoseWatch) ----
    /// The watched transforms written or reparented since the last call, each once, in
    /// the order of their first write; the list is emptied.
    template <class F> void takeMovedTransforms(F&& each) {
        for (size_t i = 0; i < moved_.size(); ++i) {
            Transform* t = moved_[i];
            t->movedQueued_ = false;
            each(*t);
        }
        moved_.clear();
    }
    void noteMoved(Transform& t) { moved_.push_back(&t); }
    void forgetMoved(Transform& t);

    // ---- physics events (used by the physics system) ----
    enum class TriggerPhase { Enter, Stay, Exit };
    void sendTrigger(GameObject& target, Collider& other, TriggerPhase phase);
    void sendCollision(GameObject& target, Collision& collision);

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;

    void registerComponent(Component& c);
    void startUp();
    /// Run one per-frame hook over its list, then drop the behaviours found without it.
    /// Which entries of a hook list can run (started, live, not destroyed), as found when
    /// the scene and the started behaviours were last as they are now: most entries of a
    /// mission's lists sit on switched-off objects.
    struct HookRun {
        std::vector<uint32_t> runnable;
        uint64_t sceneAt = 0;
        uint64_t startsAt = 0;
        bool known = false;
    };
    template <class Call>
    void runHook(std::vector<Behaviour*>& list, HookRun& run, unsigned char bit, Call call);
    void runScheduled();
    void runRoutines();
    void endOfFrame();
    void destroyNow(GameObject& obj);
    void markDestroyed(GameObject& obj);
    void collectDestroyed();
    GameObject& cloneTree(const GameObject& src, GameObject* parent);

    struct Scheduled {
        Handle<Behaviour> owner;
        MemberCall call;
        double due;
        float rate; // < 0: once
        bool cancelled;
    };
    struct RoutineEntry {
        Handle<Behaviour> owner;
        Routine::Handle handle;
        unsigned id;
        double until; // scaled or real time, by kind
        WaitKind kind;
        int64_t frame; // frame it suspended in (NextFrame)
    };
    struct DelayedDestroy {
        Handle<GameObject> obj;
        double due;
    };

    struct TagLookup {
        char tag[32];
        size_t length = 0;
        GameObject* found = nullptr;
        uint64_t stamp = 0; ///< SceneStamp when found; 0: empty
        /// Every object with the tag, in the world's order, whatever its state.
        std::vector<GameObject*> carriers;
        uint64_t carriersStamp = 0; ///< TagSetStamp when listed; 0: not listed
    };
    /// The first live object among `l`'s carriers (listed again when the set of tags changed).
    GameObject* firstCarrier(TagLookup& l, std::string_view tag) const;
    GameObject* scanForTag(std::string_view tag) const;
    struct TagListLookup {
        char tag[32];
        size_t length = 0;
        std::vector<GameObject*> found;
        uint64_t stamp = 0; ///< SceneStamp when found; 0: empty
        /// Every object with the tag, in the world's order, whatever its state.
        std::vector<GameObject*> carriers;
        uint64_t carriersStamp = 0; ///< TagSetStamp when listed; 0: not listed
    };

    static inline World* current_ = nullptr;
    static inline uint64_t nextSerial_ = 1;
    const uint64_t serial_ = nextSerial_++; ///< never reused, unlike an address
    uint64_t systemsChanges_ = 0;
    mutable TagLookup tagLookups_[8];
    mutable size_t nextTagLookup_ = 0;
    mutable TagListLookup tagListLookups_[8];
    mutable size_t nextTagListLookup_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;
    // Behaviours that may override update, lateUpdate, fixedUpdate and onGUI, each in
    // creation order: most behaviours override one or two of them.
    std::vector<Behaviour*> updateList_;
    std::vector<Behaviour*> lateUpdateList_;
    std::vector<Behaviour*> fixedUpdateList_;
    std::vector<Behaviour*> guiList_;
    HookRun updateRun_, lateUpdateRun_, fixedUpdateRun_, guiRun_;
    uint64_t starts_ = 0;                ///< behaviours started so far
    std::vector<Behaviour*> pending_;    // created, first hooks not run yet
    std::vector<Behaviour*> startQueue_; // enabled, start() not run yet
    std::vector<Behaviour*> scratch_;
    std::vector<Scheduled> scheduled_;
    std::vector<RoutineEntry> routines_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Component*> destroyedComponents_;
    std::vector<std::unique_ptr<System>> systems_;
    std::vector<Transform*> moved_;
    unsigned nextRoutineId_ = 1;
    bool anyDestroyed_ = false;
    bool guiEnabled_ = true;
    float physicsAccumulator_ = 0;
};

// ---- conveniences for behaviours, on the current world ----
inline World& world() {
    return *World::current();
}
inline GameObject* find(std::string_view name) {
    return world().find(name);
}
inline GameObject* findWithTag(std::string_view tag) {
    return world().findWithTag(tag);
}
inline GameObject& instantiate(const GameObject& o) {
    return world().instantiate(o);
}
inline GameObject& instantiate(const GameObject& o, Vec3 p, Quat r) {
    return world().instantiate(o, p, r);
}
inline void destroy(GameObject& o, float delay = 0) {
    world().destroy(o, delay);
}
inline void dontDestroyOnLoad(GameObject& o) {
    world().dontDestroyOnLoad(o);
}

} // namespace engine
