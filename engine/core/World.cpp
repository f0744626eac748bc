/*
 * Owns the game's objects and drives them through one frame at a time. New behaviours wait in a
 * queue until the next frame wakes and starts them; then come fixed steps, updates, scheduled
 * calls, routines, the systems, late updates, rendering and GUI. Destruction has two stages:
 * marking takes effect at once, while memory is freed by a collection at the end of the frame or
 * on a scene unload or clear, so raw pointers held during a pass stay readable until then. Global
 * stamps for scene and tag changes tell the cached tag lookups and hook lists when to rebuild.
 * Handlers may add behaviours, calls or routines while a list is being walked, so those loops go
 * by index or over a swapped-out list.
 */
#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/ui/Gui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace engine {

namespace {
// Slack for comparing clocks with due times: time is a sum of float frame steps, so thirty steps
// of 1/60 s may land a hair below 0.5, and without the slack a 0.5 s wait would run one frame
// late.
constexpr double kTimeEpsilon = 1e-6;
constexpr int kMaxPhysicsSteps = 20; // 1/3 s at 2x time scale
} // namespace

World::World() {
    current_ = this;
    SceneStamp::bump();
    behaviours_.reserve(1024);
    for (auto* list : {&updateList_, &lateUpdateList_, &fixedUpdateList_, &guiList_}) list->reserve(1024);
    for (HookRun* run : {&updateRun_, &lateUpdateRun_, &fixedUpdateRun_, &guiRun_})
        run->runnable.reserve(1024);
    pending_.reserve(1024);
    startQueue_.reserve(1024);
    scratch_.reserve(1024);
    scheduled_.reserve(512);
    routines_.reserve(256);
    delayedDestroys_.reserve(64);
    moved_.reserve(256);
}

// Removes every entry for t, so that moved_ keeps no pointer to a transform that is going away.
void World::forgetMoved(Transform& t) {
    moved_.erase(std::remove(moved_.begin(), moved_.end(), &t), moved_.end());
}

// The objects go first, while the systems still exist, because the collection reports each removed
// component to every system. systemsChanges_ goes up before each system is deleted and again
// before the list is emptied. current_ is cleared only if no other world has taken its place.
World::~World() {
    SceneStamp::bump();
    clear();
    for (auto& s : systems_) {
        ++systemsChanges_;
        s.reset();
    }
    ++systemsChanges_;
    systems_.clear();
    if (current_ == this) current_ = nullptr;
}

// The object sits behind a unique_ptr, so the returned reference stays valid when objects_ grows;
// it ends when a collection deletes the object.
GameObject& World::create(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    TagSetStamp::bump();
    SceneStamp::bump();
    GameObject& o = *objects_.back();
    if (parent) o.transform().setParent(&parent->transform(), false);
    return o;
}

// Copies the object, then its components, then its children by recursion, leaving out anything
// already marked destroyed. The object's own on/off switch is copied before the components are
// attached, so they join an object that already has its final state.
GameObject& World::cloneTree(const GameObject& src, GameObject* parent) {
    GameObject& o = create(src.name, parent);
    o.tag = src.tag;
    o.layer = src.layer;
    o.transform().localPosition = src.transform().localPosition;
    o.transform().localRotation = src.transform().localRotation;
    o.transform().localScale = src.transform().localScale;
    if (!src.activeSelf()) o.setActive(false);
    for (auto& c : src.components())
        if (!c->destroyed()) o.attach(c->clone());
    for (Transform* ch : src.transform().children())
        if (!ch->gameObject().destroyed()) cloneTree(ch->gameObject(), &o);
    return o;
}

// The copy is built as a root and placed afterwards. Without a parent it takes the source's world
// position, rotation and scale, since a root's local values are its world values: a source at
// local x 1 under a parent at x 10, unrotated and unscaled, gives a copy at x 11. Only the top
// object's name gets the suffix; children keep theirs.
GameObject& World::instantiate(const GameObject& original, GameObject* parent) {
    GameObject& o = cloneTree(original, nullptr);
    o.name = original.name + "(Clone)";
    if (parent) {
        o.transform().setParent(&parent->transform(), false);
    } else {
        o.transform().localPosition = original.transform().position();
        o.transform().localRotation = original.transform().rotation();
        o.transform().localScale = original.transform().lossyScale();
    }
    return o;
}

// Goes through the parentless overload, so the scale is still the source's world scale; only
// position and rotation are replaced.
GameObject& World::instantiate(const GameObject& original, Vec3 position, Quat rotation) {
    GameObject& o = instantiate(original, nullptr);
    o.transform().localPosition = position;
    o.transform().localRotation = rotation;
    return o;
}

// A behaviour joins all four hook lists at first, whichever hooks it uses; runHook drops it from a
// list once a call shows the hook unused. It also joins pending_, which startUp empties. Other
// components need no entry here.
void World::registerComponent(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        behaviours_.push_back(b);
        for (auto* list : {&updateList_, &lateUpdateList_, &fixedUpdateList_, &guiList_}) list->push_back(b);
        for (HookRun* run : {&updateRun_, &lateUpdateRun_, &fixedUpdateRun_, &guiRun_}) run->known = false;
        pending_.push_back(b);
    }
}

// Only sets flags, on the object, its components and its whole subtree; collectDestroyed does the
// rest. The early return makes a second call harmless and spares walking a subtree that was
// already marked.
void World::markDestroyed(GameObject& obj) {
    if (obj.destroyed_) return;
    obj.destroyed_ = true;
    SceneStamp::bump();
    for (auto& c : obj.components_) c->destroyed_ = true;
    for (Transform* ch : obj.transform_.children_) markDestroyed(ch->gameObject());
    anyDestroyed_ = true;
}

void World::destroy(GameObject& obj, float delay) {
    // The delay counts in scaled time, so it stands still while paused: a delay of 2 asked for at
    // time 10 falls due at 12. The handle lets the entry go empty if the object is deleted sooner.
    if (delay > 0) {
        delayedDestroys_.push_back({Handle<GameObject>(&obj), Time::time + delay});
        return;
    }
    markDestroyed(obj);
}

// The early return keeps a component from being listed twice, and skips one whose object is
// already doomed, since that marks its components too.
void World::destroy(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    SceneStamp::bump();
    destroyedComponents_.push_back(&c);
    anyDestroyed_ = true;
}

// The flag goes on the root, because unloadScene asks each object's root; the whole tree is
// therefore kept, not just obj.
void World::dontDestroyOnLoad(GameObject& obj) {
    Transform* root = obj.transform().root();
    root->gameObject().persistent_ = true;
}

// Works in a fixed order: handlers run while everything still exists, then the pointer lists are
// purged, then components are freed, and the objects last. Purging later would leave dangling
// pointers in the hook and start lists.
void World::collectDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    SceneStamp::bump();
    // First take every doomed component out of play, while all objects still exist. A
    // teardown handler may destroy more objects: go round until nothing new is doomed.
    auto teardown = [this](Component& c) {
        // Reached more than once for the same component, in later rounds or when both it and its
        // object were destroyed; the flag makes the handlers run once.
        if (c.tornDown_) return;
        c.tornDown_ = true;
        if (c.live_) {
            c.live_ = false;
            c.onLiveChanged(false);
        }
        // This only takes the routines' owner away; their frames are freed by the next runRoutines
        // or by clear.
        if (auto* b = dynamic_cast<Behaviour*>(&c)) stopRoutines(*b);
        c.onDestroyed();
        for (auto& s : systems_) s->componentRemoved(c);
    };
    for (int round = 0; round < 16; ++round) {
        anyDestroyed_ = false;
        // By index, since a handler may create objects and make the vector reallocate.
        for (size_t i = 0; i < objects_.size(); ++i) {
            GameObject& o = *objects_[i];
            if (!o.destroyed_) continue;
            for (size_t k = 0; k < o.components_.size(); ++k) teardown(*o.components_[k]);
        }
        for (size_t i = 0; i < destroyedComponents_.size(); ++i) teardown(*destroyedComponents_[i]);
        if (!anyDestroyed_) break;
    }
    anyDestroyed_ = false;

    auto doomed = [](Behaviour* b) { return b == nullptr || b->destroyed_; };
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), doomed), behaviours_.end());
    for (auto* list : {&updateList_, &lateUpdateList_, &fixedUpdateList_, &guiList_})
        list->erase(std::remove_if(list->begin(), list->end(), doomed), list->end());
    // The cached entries are positions in the lists, which the erasing has just shifted.
    for (HookRun* run : {&updateRun_, &lateUpdateRun_, &fixedUpdateRun_, &guiRun_}) run->known = false;
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), doomed), pending_.end());
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), doomed), startQueue_.end());

    // Single components destroyed on living objects.
    for (Component* c : destroyedComponents_) {
        GameObject& o = c->gameObject();
        if (o.destroyed_) continue; // goes with its object
        auto& v = o.components_;
        v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
    }
    destroyedComponents_.clear();

    // Detach doomed roots from living parents, then delete.
    for (auto& op : objects_) {
        // Only the top of a doomed tree needs unlinking: where the parent is doomed too, its child
        // list goes with it.
        GameObject& o = *op;
        if (!o.destroyed_) continue;
        Transform* p = o.transform_.parent_;
        if (p && !p->owner_->destroyed_) {
            auto& sib = p->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &o.transform_), sib.end());
        }
    }
    // Components of all doomed objects are freed before any object is, so a component's destructor
    // still finds every object in place.
    for (auto& op : objects_)
        if (op->destroyed_) op->components_.clear();
    // The tag caches' carrier lists hold raw pointers and may include destroyed objects; without
    // this bump a later lookup would read freed memory.
    TagSetStamp::bump();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& p) { return p->destroyed_; }),
                   objects_.end());
}

void World::unloadScene() {
    for (auto& o : objects_)
        if (!o->transform_.root()->owner_->persistent_) markDestroyed(*o);
    delayedDestroys_.clear();
    collectDestroyed();
}

// Unlike unloadScene, this takes persistent objects too. Destroying a suspended routine's frame
// runs the destructors of its locals, so a TimeHold inside one gives its hold back here.
void World::clear() {
    for (auto& o : objects_) markDestroyed(*o);
    delayedDestroys_.clear();
    collectDestroyed();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    scheduled_.clear();
}

// Returns the oldest match, as objects_ is in creation order; objects that are switched off,
// themselves or through a parent, are passed over. findAny below includes them.
GameObject* World::find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->name == name) return o.get();
    return nullptr;
}

GameObject* World::findAny(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name == name) return o.get();
    return nullptr;
}

// Keeps recent answers in a few slots, each good until SceneStamp moves. A stamp of 0 marks an
// unused slot, and a finding of null is cached like any other. A new tag takes over slots in turn;
// a tag too long for a slot's buffer is searched for directly each time.
GameObject* World::findWithTag(std::string_view tag) const {
    if (tag.size() > sizeof(TagLookup::tag)) return scanForTag(tag);
    const uint64_t now = SceneStamp::now();
    for (TagLookup& l : tagLookups_)
        if (l.stamp != 0 && l.length == tag.size() && std::memcmp(l.tag, tag.data(), tag.size()) == 0) {
            if (l.stamp != now) {
                l.found = firstCarrier(l, tag);
                l.stamp = now;
            }
            return l.found;
        }
    TagLookup& l = tagLookups_[nextTagLookup_];
    nextTagLookup_ = (nextTagLookup_ + 1) % std::size(tagLookups_);
    std::memcpy(l.tag, tag.data(), tag.size());
    l.length = tag.size();
    // The slot may still hold another tag's carriers; 0 forces firstCarrier to collect them
    // afresh.
    l.carriersStamp = 0;
    l.found = firstCarrier(l, tag);
    l.stamp = now;
    return l.found;
}

GameObject* World::firstCarrier(TagLookup& l, std::string_view tag) const {
    // Something is switched on or off far more often than a tag is written or an object
    // made: look again at the objects with the tag only.
    if (l.carriersStamp != TagSetStamp::now()) {
        // Collected in objects_ order and without regard to the on/off state, so the first usable
        // carrier is the same object a full scan would give, and switching needs no new
        // collection.
        l.carriers.clear();
        for (auto& o : objects_)
            if (o->tag == tag) l.carriers.push_back(o.get());
        l.carriersStamp = TagSetStamp::now();
    }
    for (GameObject* o : l.carriers)
        if (!o->destroyed_ && o->activeInHierarchy_) return o;
    return nullptr;
}

GameObject* World::scanForTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
    return nullptr;
}

// Replaces what out held. The caller gets a copy of the cached list, so it may go on using it
// while its own actions make the cache rebuild.
void World::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    if (tag.size() <= sizeof(TagListLookup::tag)) {
        const uint64_t now = SceneStamp::now();
        TagListLookup* hit = nullptr;
        for (TagListLookup& l : tagListLookups_)
            if (l.stamp != 0 && l.length == tag.size() && std::memcmp(l.tag, tag.data(), tag.size()) == 0)
                hit = &l;
        if (!hit) {
            hit = &tagListLookups_[nextTagListLookup_];
            nextTagListLookup_ = (nextTagListLookup_ + 1) % std::size(tagListLookups_);
            std::memcpy(hit->tag, tag.data(), tag.size());
            hit->length = tag.size();
            hit->stamp = 0;
            hit->carriersStamp = 0;
        }
        if (hit->stamp != now) {
            // Something was switched on or off far more often than a tag was written or an
            // object made: look again at the objects with the tag only.
            if (hit->carriersStamp != TagSetStamp::now()) {
                hit->carriers.clear();
                for (auto& o : objects_)
                    if (o->tag == tag) hit->carriers.push_back(o.get());
                hit->carriersStamp = TagSetStamp::now();
            }
            hit->found.clear();
            for (GameObject* o : hit->carriers)
                if (!o->destroyed_ && o->activeInHierarchy_) hit->found.push_back(o);
            hit->stamp = now;
        }
        out.assign(hit->found.begin(), hit->found.end());
        return;
    }
    out.clear();
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
}

// ---- scheduling ----------------------------------------------------------------------

void World::schedule(Behaviour& b, MemberCall call, float delay, float rate) {
    // A negative rate means a single call, so it is left alone; from 0 up to a millisecond it is
    // raised to a millisecond, which keeps the due time moving forward.
    if (rate >= 0 && rate < 0.001f) rate = 0.001f;
    scheduled_.push_back({Handle<Behaviour>(&b), call, Time::time + std::max(0.0f, delay), rate, false});
}

// A null call cancels everything b has scheduled. Entries are only flagged, because this may be
// called from inside runScheduled, which erases them after its loop.
void World::cancel(Behaviour& b, const MemberCall* call) {
    for (auto& s : scheduled_)
        if (!s.cancelled && s.owner.get() == &b && (!call || s.call == *call)) s.cancelled = true;
}

// A single call is flagged cancelled just before it runs, so asked from within that call this
// gives false unless it was scheduled again.
bool World::invoking(const Behaviour& b, const MemberCall& call) const {
    for (auto& s : scheduled_)
        if (!s.cancelled && s.owner.get() == &b && s.call == call) return true;
    return false;
}

size_t World::scheduledCount() const {
    size_t n = 0;
    for (auto& s : scheduled_)
        if (!s.cancelled && s.owner) ++n;
    return n;
}

void World::runScheduled() {
    // Calls added during the loop lie beyond n and wait for the next frame, even with no delay.
    const size_t n = scheduled_.size();
    for (size_t i = 0; i < n; ++i) {
        Scheduled& s = scheduled_[i];
        if (s.cancelled) continue;
        Behaviour* b = s.owner.get();
        if (!b || b->destroyed_) {
            s.cancelled = true;
            continue;
        }
        if (s.due > Time::time + kTimeEpsilon) continue;
        MemberCall call = s.call;
        if (s.rate < 0)
            s.cancelled = true;
        else
            s.due += s.rate;
        call.thunk(b, call.bytes); // may append to scheduled_: `s` is not used after this
    }
    scheduled_.erase(
        std::remove_if(scheduled_.begin(), scheduled_.end(), [](const Scheduled& s) { return s.cancelled; }),
        scheduled_.end());
}

// ---- routines --------------------------------------------------------------------------

RoutineId World::startRoutine(Behaviour& b, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return {};
    unsigned id = nextRoutineId_++;
    // After the counter wraps round, 0 is skipped, because a RoutineId of 0 means no routine.
    if (nextRoutineId_ == 0) nextRoutineId_ = 1;
    h.resume();
    if (h.done()) {
        h.destroy();
        return {id};
    }
    auto& p = h.promise();
    // The end of the wait is kept on the clock the wait asked for: a scaled 0.5 s begun at time
    // 10.2 ends at 10.7, however long a pause lasts in between.
    double base = p.wait == WaitKind::Realtime ? Time::unscaledTime : Time::time;
    routines_.push_back({Handle<Behaviour>(&b), h, id, base + p.seconds, p.wait, Time::frameCount});
    return {id};
}

// Only clears the owner. The routine may be the one now running, and a coroutine must be suspended
// before its frame is destroyed; it runs on to its next wait, and the end of runRoutines frees it.
void World::stopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id.value) r.owner.reset();
}

void World::stopRoutines(const Behaviour& b) {
    for (auto& r : routines_)
        if (r.owner.get() == &b) r.owner.reset();
}

size_t World::routineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (r.owner) ++n;
    return n;
}

// Resumes each routine whose wait is over, at most once per frame, then frees those that ended or
// lost their owner. Routines started meanwhile lie beyond n and wait for a later frame.
void World::runRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& r = routines_[i];
        Behaviour* b = r.owner.get();
        if (!b || b->destroyed_ || !r.handle) continue;
        if (r.frame >= Time::frameCount) continue; // never twice in the frame it waited in
        bool ready = r.kind == WaitKind::NextFrame || r.kind == WaitKind::None ||
                     (r.kind == WaitKind::Scaled && Time::time + kTimeEpsilon >= r.until) ||
                     (r.kind == WaitKind::Realtime && Time::unscaledTime + kTimeEpsilon >= r.until);
        if (!ready) continue;
        Routine::Handle h = r.handle;
        h.resume(); // may append to routines_: re-read the entry after
        RoutineEntry& again = routines_[i];
        if (h.done()) {
            again.owner.reset();
            continue;
        }
        auto& p = h.promise();
        again.kind = p.wait;
        // Counts from the moment of resuming, unlike a repeating call: a 0.5 s wait begun at 1.01
        // ends at 1.51, so lateness adds up over a loop of waits.
        again.until = (p.wait == WaitKind::Realtime ? Time::unscaledTime : Time::time) + p.seconds;
        again.frame = Time::frameCount;
    }
    // The predicate frees the frame as well as picking the entry. Destroying the frame runs the
    // destructors of the routine's locals, which is how a stopped routine lets go of a TimeHold.
    auto it = std::remove_if(routines_.begin(), routines_.end(), [](RoutineEntry& r) {
        Behaviour* b = r.owner.get();
        if (b && !b->destroyed_) return false;
        if (r.handle) r.handle.destroy();
        r.handle = {};
        return true;
    });
    routines_.erase(it, routines_.end());
}

// ---- physics events ----------------------------------------------------------------------

void World::sendTrigger(GameObject& target, Collider& other, TriggerPhase phase) {
    if (target.destroyed_ || !target.activeInHierarchy_) return;
    for (size_t i = 0; i < target.components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(target.components_[i].get());
        if (!b || b->destroyed_ || !b->firstHooksDone_) continue;
        switch (phase) {
        case TriggerPhase::Enter:
            b->onTriggerEnter(other);
            break;
        case TriggerPhase::Stay:
            b->onTriggerStay(other);
            break;
        case TriggerPhase::Exit:
            b->onTriggerExit(other);
            break;
        }
    }
}

void World::sendCollision(GameObject& target, Collision& collision) {
    if (target.destroyed_ || !target.activeInHierarchy_) return;
    for (size_t i = 0; i < target.components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(target.components_[i].get());
        if (!b || b->destroyed_ || !b->firstHooksDone_) continue;
        b->onCollisionEnter(collision);
    }
}

// ---- the frame ---------------------------------------------------------------------------

void World::startUp() {
    if (!pending_.empty()) {
        scratch_.clear();
        std::swap(scratch_, pending_);
        for (Behaviour* b : scratch_) {
            if (b->destroyed_) continue;
            b->firstHooksDone_ = true;
            if (b->gameObject().activeInHierarchy() && !b->awoken_) {
                b->awoken_ = true;
                b->awake();
            }
            // Looked at again because awake may have destroyed the behaviour or switched it off.
            if (b->live_ && !b->enableCalled_ && !b->destroyed_) {
                b->enableCalled_ = true;
                b->onEnable();
                if (!b->started_ && !b->startQueued_) {
                    b->startQueued_ = true;
                    startQueue_.push_back(b);
                }
            }
        }
        scratch_.clear();
    }
    // start may queue further behaviours, which are then started in the same frame. Eight rounds
    // are the limit, so a chain that keeps queuing cannot hang the frame; the rest stay queued.
    for (int guard = 0; guard < 8 && !startQueue_.empty(); ++guard) {
        scratch_.clear();
        std::swap(scratch_, startQueue_);
        for (Behaviour* b : scratch_) {
            // Cleared before the checks, so a behaviour that was switched off in the meantime can
            // be queued again later.
            b->startQueued_ = false;
            if (b->destroyed_ || b->started_ || !b->live_) continue;
            b->started_ = true;
            ++starts_;
            b->start();
        }
        scratch_.clear();
    }
}

template <class Call>
void World::runHook(std::vector<Behaviour*>& list, HookRun& run, unsigned char bit, Call call) {
    auto runs = [](const Behaviour* b) { return b->started_ && b->live_ && !b->destroyed_; };
    if (!run.known || run.sceneAt != SceneStamp::now() || run.startsAt != starts_) {
        run.runnable.clear();
        for (size_t i = 0; i < list.size(); ++i)
            if (runs(list[i])) run.runnable.push_back(static_cast<uint32_t>(i));
        run.sceneAt = SceneStamp::now();
        run.startsAt = starts_;
        run.known = true;
    }
    bool dropped = false;
    // While nothing is switched, made, destroyed or started, only the runnable entries can
    // run; once a hook changes any of that, every later entry is looked at again.
    size_t from = list.size();
    for (size_t k = 0; k < run.runnable.size(); ++k) {
        const size_t i = run.runnable[k];
        Behaviour* b = list[i];
        if (!runs(b)) continue;
        call(b);
        if (b->unusedHooks_ & bit) dropped = true;
        if (run.sceneAt != SceneStamp::now() || run.startsAt != starts_) {
            // Say positions 1 and 3 of five were runnable and the hook at 1 switches something:
            // the cache is left, and 2, 3 and 4 are each checked afresh. The stamps no longer
            // match, so the next pass rebuilds the cache.
            from = i + 1;
            break;
        }
    }
    // Behaviours created meanwhile are appended; they have not started, so they wait.
    for (size_t i = from; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!runs(b)) continue;
        call(b);
        if (b->unusedHooks_ & bit) dropped = true;
    }
    if (dropped) {
        // Erased only after both loops, as removing an entry earlier would shift the positions
        // still to be visited.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [bit](Behaviour* b) { return (b->unusedHooks_ & bit) != 0; }),
                   list.end());
        run.known = false;
    }
}

void World::frame(float realDt) {
    makeCurrent();
    realDt = std::clamp(realDt, 0.0f, Time::kMaxFrameTime);
    ++Time::frameCount;
    Time::unscaledDeltaTime = realDt;
    Time::unscaledTime += realDt;
    // A hold or a negative time scale gives 0, so scaled time never runs backwards; the real clock
    // above has already moved on.
    const float dt = Time::held() ? 0.0f : realDt * std::max(0.0f, Time::timeScale);
    Time::deltaTime = dt;
    Time::time += dt;
    // Moves a fifth of the way to the new value: from 0.016 with a frame of 0.026 it becomes
    // 0.018. The first frame has nothing to smooth from and takes dt itself.
    Time::smoothDeltaTime =
        Time::frameCount == 1 ? dt : Time::smoothDeltaTime + (dt - Time::smoothDeltaTime) * 0.2f;

    startUp();

    // Physics steps.
    physicsAccumulator_ += dt;
    const float fixed = Time::fixedDeltaTime;
    int steps = 0;
    while (fixed > 0 && physicsAccumulator_ + 1e-6f >= fixed && steps < kMaxPhysicsSteps) {
        Time::inFixedStep = true;
        Time::deltaTime = fixed;
        runHook(fixedUpdateList_, fixedUpdateRun_, Behaviour::kHookFixedUpdate,
                [](Behaviour* b) { b->fixedUpdate(); });
        for (auto& s : systems_) s->fixedStep(fixed);
        physicsAccumulator_ -= fixed;
        ++steps;
    }
    // At the limit the unspent time is dropped, so one slow frame does not load the following ones
    // with its backlog.
    if (steps == kMaxPhysicsSteps) physicsAccumulator_ = 0;
    Time::inFixedStep = false;
    // The steps left the fixed value in deltaTime; update and all later phases need the frame's
    // own.
    Time::deltaTime = dt;

    runHook(updateList_, updateRun_, Behaviour::kHookUpdate, [](Behaviour* b) { b->update(); });
    runScheduled();
    runRoutines();
    for (auto& s : systems_) s->frame(dt);
    runHook(lateUpdateList_, lateUpdateRun_, Behaviour::kHookLateUpdate,
            [](Behaviour* b) { b->lateUpdate(); });
    for (auto& s : systems_) s->render();
    Gui::beginFrame();
    if (guiEnabled_) {
        runHook(guiList_, guiRun_, Behaviour::kHookOnGUI, [](Behaviour* b) {
            Gui::resetMatrix(); // each behaviour's pass starts unrotated
            b->onGUI();
        });
        Gui::resetMatrix(); // as after a behaviour without a pass
    }
    endOfFrame();
}

// Delayed destructions that have fallen due are marked before the collection, so they are freed in
// this same frame. Entries whose object is already gone are dropped as well. The systems' turn
// comes last, after the doomed objects have been removed.
void World::endOfFrame() {
    if (!delayedDestroys_.empty()) {
        for (auto& d : delayedDestroys_)
            if (GameObject* o = d.obj.get(); o && d.due <= Time::time + kTimeEpsilon) {
                markDestroyed(*o);
                d.obj.reset();
            }
        delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                              [](const DelayedDestroy& d) { return !d.obj; }),
                               delayedDestroys_.end());
    }
    collectDestroyed();
    for (auto& s : systems_) s->endOfFrame();
}

} // namespace engine
