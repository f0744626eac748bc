// Behaviours: the game's classes, attached to scene objects.
//
// ---- The frame -------------------------------------------------------------------
// World::frame(realDt) runs, in this order:
//   1. start-up of new behaviours: awake() (once, when the object is first active in
//      the hierarchy), onEnable() if enabled, then start() for every behaviour that is
//      enabled and active and has not started yet;
//   2. physics steps: as many fixed 0.02 s steps as the scaled time calls for; each step
//      runs fixedUpdate() on every behaviour, simulates, then delivers trigger
//      enter/stay/exit and collision-enter events gathered during the step;
//   3. update() on every started, enabled behaviour of an active object;
//   4. due scheduled calls (invoke, invokeRepeating) and waiting routines;
//   5. animation players advance;
//   6. lateUpdate();
//   7. render, then the immediate-mode GUI pass: onGUI();
//   8. end of frame: delayed destroys that fell due, destroys (onDisable, onDestroy),
//      then a requested scene load.
// Disabled behaviours get no per-frame hooks; inactive objects get none at all.
// Objects created during a frame get their first hooks at step 1 of the next frame.
// Physics events go to every behaviour of the object whose collider was touched (and
// of the object holding the body, when that is a parent), enabled or not, as long as
// the object is active: that lets a handler switch its own behaviour back on.
//
// Scheduled calls run in scaled time: they wait while the time scale is 0, keep running
// while their behaviour is disabled and die with it. Routines stop when their object is
// switched off.
// ---------------------------------------------------------------------------------
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

#include <cstring>

namespace engine {

class Collider;
struct Collision;

/// A member operation `void T::op()` stored without allocating.
struct MemberCall {
    using Thunk = void (*)(class Behaviour*, const unsigned char*);
    Thunk thunk = nullptr;
    alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};

    template <class T> static MemberCall of(void (T::*fn)()) {
        static_assert(sizeof(fn) <= sizeof(bytes));
        MemberCall c;
        std::memcpy(c.bytes, &fn, sizeof fn);
        c.thunk = [](Behaviour* b, const unsigned char* raw) {
            void (T::*f)();
            std::memcpy(&f, raw, sizeof f);
            (static_cast<T*>(b)->*f)();
        };
        return c;
    }
    bool operator==(const MemberCall& o) const {
        return thunk == o.thunk && std::memcmp(bytes, o.bytes, sizeof bytes) == 0;
    }
};

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o) {}

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    // The frame keeps one list per per-frame hook; a behaviour that reaches one of these
    // empty defaults has not overridden it and is taken off that list.
    virtual void update() { unusedHooks_ |= kHookUpdate; }
    virtual void lateUpdate() { unusedHooks_ |= kHookLateUpdate; }
    virtual void fixedUpdate() { unusedHooks_ |= kHookFixedUpdate; }
    virtual void onGUI() { unusedHooks_ |= kHookOnGUI; }
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(Collision&) {}

    // ---- scheduled calls, in scaled seconds ----
    template <class T> void invoke(void (T::*fn)(), float delay) { schedule(MemberCall::of(fn), delay, -1); }
    template <class T> void invokeRepeating(void (T::*fn)(), float delay, float rate) {
        schedule(MemberCall::of(fn), delay, rate);
    }
    template <class T> void cancelInvoke(void (T::*fn)()) {
        MemberCall c = MemberCall::of(fn);
        cancel(&c);
    }
    void cancelInvoke() { cancel(nullptr); }
    template <class T> bool isInvoking(void (T::*fn)()) const { return invoking(MemberCall::of(fn)); }

    // ---- waiting routines ----
    RoutineId startCoroutine(Routine r);
    void stopCoroutine(RoutineId id);
    void stopAllCoroutines();

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

private:
    friend class World;
    friend class GameObject;
    void schedule(MemberCall call, float delay, float rate);
    void cancel(const MemberCall* call);
    bool invoking(const MemberCall& call) const;

    enum : unsigned char {
        kHookUpdate = 1,
        kHookLateUpdate = 2,
        kHookFixedUpdate = 4,
        kHookOnGUI = 8,
    };
    unsigned char unusedHooks_ = 0; ///< per-frame hooks found not overridden
    bool awoken_ = false;
    bool enableCalled_ = false; ///< onEnable ran without a matching onDisable
    bool started_ = false;
    bool firstHooksDone_ = false; ///< picked up by the frame's start-up step
    bool startQueued_ = false;
};

} // namespace engine
