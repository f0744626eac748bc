/*
 * Works out whether a component is live and turns each change into hooks. setEnabled() leads to
 * refreshLive(), which calls onLiveChanged(); Behaviour's override answers with awake(),
 * onEnable() or onDisable() and queues the behaviour for start(). Scheduled calls and routines are
 * forwarded to the object's world, so they need an attached object.
 */
#include "engine/core/Component.h"

#include "engine/core/Behaviour.h"
#include "engine/core/World.h"

namespace engine {

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    refreshLive();
}

void Component::refreshLive() {
    bool l = gameObject_ && enabled_ && !destroyed_ && gameObject_->activeInHierarchy();
    if (l == live_) return;
    // Stored before the callback, so a hook that calls setEnabled() compares against the new state
    // instead of repeating this change.
    live_ = l;
    SceneStamp::bump();
    onLiveChanged(l);
}

std::string describeLink(const GameObject* obj) {
    return obj ? obj->name : "null";
}
std::string describeLink(const Component* c) {
    return c && c->hasObject() ? c->gameObject().name : "null";
}

void Behaviour::onLiveChanged(bool live) {
    if (!firstHooksDone_) return; // the frame's start-up step runs the first hooks
    if (live) {
        if (!awoken_) {
            awoken_ = true;
            awake();
        }
        // awake() may have switched this behaviour off, so the live state is read again;
        // enableCalled_ keeps onEnable() and onDisable() paired.
        if (isActiveAndEnabled() && !enableCalled_) {
            enableCalled_ = true;
            onEnable();
            if (!started_ && !startQueued_) {
                startQueued_ = true;
                gameObject().world().startQueue_.push_back(this);
            }
        }
    } else if (enableCalled_) {
        enableCalled_ = false;
        onDisable();
    }
}

void Behaviour::onDestroyed() {
    // A behaviour that never awoke gets no onDestroy().
    if (awoken_) onDestroy();
}

void Behaviour::schedule(MemberCall call, float delay, float rate) {
    gameObject().world().schedule(*this, call, delay, rate);
}
void Behaviour::cancel(const MemberCall* call) {
    gameObject().world().cancel(*this, call);
}
bool Behaviour::invoking(const MemberCall& call) const {
    return gameObject().world().invoking(*this, call);
}
RoutineId Behaviour::startCoroutine(Routine r) {
    return gameObject().world().startRoutine(*this, std::move(r));
}
void Behaviour::stopCoroutine(RoutineId id) {
    gameObject().world().stopRoutine(id);
}
void Behaviour::stopAllCoroutines() {
    gameObject().world().stopRoutines(*this);
}

} // namespace engine
