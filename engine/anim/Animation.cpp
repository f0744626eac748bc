/*
 * Plays keyframe clips on game objects. The system keeps a list of live players and advances them
 * every frame; a player moves the time of its playing states by dt times speed, wraps or stops
 * them, and samples their curves into transforms, images, texts and active switches. There is no
 * blending: states are written in the order they were added, so a later one wins on a shared
 * property. Sampling can run other code that changes these lists, so the loops go by index.
 */
#include "engine/anim/Animation.h"

#include "engine/core/Log.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---- curves --------------------------------------------------------------------------

float AnimCurve::evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // First key later than t; keys are few, but clips with long curves exist (the camera swings).
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    // The two end tests leave t strictly between the first and last time, so with keys sorted by
    // time both neighbours exist. Keys (1, 10) and (3, 20) at t 1.5 give 10 + 10 * 0.25 = 12.5.
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    return a.value + (b.value - a.value) * ((t - a.time) / span);
}

// ---- the player ----------------------------------------------------------------------

namespace {

/// `v` with one axis replaced: a transform's pose is written whole.
Vec3 withAxis(Vec3 v, float Vec3::*axis, float value) {
    v.*axis = value;
    return v;
}

AnimationState& dummyState() {
    static AnimationState s;
    return s;
}

// Names asked for that no player has: each is reported once, not every frame.
void reportMissing(const Animation& a, std::string_view name) {
    static std::vector<std::string> reported;
    for (const auto& r : reported)
        if (r == name) return;
    reported.emplace_back(name);
    std::string who = a.hasObject() ? a.gameObject().name : std::string("?");
    Log::warning("Animation on \"" + who + "\" has no clip named \"" + std::string(name) + "\"");
}

bool isRotation(AnimProperty p) {
    return p == AnimProperty::RotationX || p == AnimProperty::RotationY || p == AnimProperty::RotationZ;
}

AnimationSystem* systemOf(const Animation& a) {
    return a.hasObject() ? a.gameObject().world().system<AnimationSystem>() : nullptr;
}

} // namespace

Animation::Animation(const Animation& o)
    : Component(o), defaultClip(o.defaultClip), playAutomatically(o.playAutomatically), states_(o.states_) {
    for (auto& s : states_) s.playing = false;
}

void Animation::addClip(ClipPtr clip) {
    if (!clip) return;
    if (defaultClip.empty()) defaultClip = clip->name;
    for (auto& s : states_)
        if (s.clip->name == clip->name) {
            // A clip of the same name is swapped in place: its state keeps speed, time and whether
            // it plays.
            s.clip = std::move(clip);
            return;
        }
    AnimationState s;
    s.clip = std::move(clip);
    states_.push_back(std::move(s));
}

// The pointer leads into states_, and adding a clip may move the states, so fetch it again after
// addClip.
AnimationState* Animation::state(std::string_view name) {
    for (auto& s : states_)
        if (s.clip->name == name) return &s;
    return nullptr;
}

AnimationState& Animation::operator[](std::string_view name) {
    if (AnimationState* s = state(name)) return *s;
    reportMissing(*this, name);
    // Callers write speed and time into it: hand out a fresh one each time.
    AnimationState& d = dummyState();
    d = AnimationState{};
    return d;
}

bool Animation::play() {
    if (!defaultClip.empty()) return play(defaultClip);
    if (states_.empty()) return false;
    return play(states_.front().clip->name);
}

bool Animation::play(std::string_view name, PlayMode mode) {
    AnimationState* s = state(name);
    if (!s) {
        reportMissing(*this, name);
        return false;
    }
    if (mode == PlayMode::StopAll)
        for (auto& o : states_)
            if (&o != s && o.playing) {
                o.playing = false;
                o.time = 0;
            }
    // A state already playing is left alone, so repeated calls do not restart it. A stopped one
    // resumes from its time unless it has no way to go: at 2.5 of 2.5 s forwards it starts at 0,
    // and at 0 backwards it starts at 2.5.
    if (!s->playing) {
        const float len = s->length();
        if (s->speed >= 0 && s->time >= len)
            s->time = 0;
        else if (s->speed < 0 && s->time <= 0)
            s->time = len;
        s->playing = true;
    }
    return true;
}

// Stops and rewinds without sampling: the objects keep their last pose, not the one at time 0.
void Animation::stop() {
    for (auto& s : states_) {
        s.playing = false;
        s.time = 0;
    }
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = state(name)) {
        s->playing = false;
        s->time = 0;
    }
}

bool Animation::isPlaying() const {
    for (const auto& s : states_)
        if (s.playing) return true;
    return false;
}

bool Animation::isPlaying(std::string_view name) const {
    for (const auto& s : states_)
        if (s.clip->name == name) return s.playing;
    return false;
}

void Animation::advance(float dt) {
    if (autoPending_) {
        autoPending_ = false;
        if (playAutomatically) autoPlay();
    }
    // Sampling may switch objects on or off, and their behaviours may play or add clips
    // here: walk by index and look the state up again after each sample.
    for (size_t i = 0; i < states_.size(); ++i) {
        if (!states_[i].playing || !states_[i].clip) continue;
        AnimationState& s = states_[i];
        const float len = s.length();
        const WrapMode wrap = s.clip->wrap;
        float t = s.time + dt * s.speed;
        bool finished = false;
        if (wrap == WrapMode::Loop) {
            if (len > 0) {
                // fmod keeps the sign of its input, so a backwards loop needs the added length:
                // with length 2, t -0.2 becomes 1.8.
                t = std::fmod(t, len);
                if (t < 0) t += len;
            } else {
                t = 0;
            }
        } else {
            if (t >= len && s.speed > 0) {
                // Only Once stops here. Another wrap in this branch stays playing and holds the
                // end pose, so play() will not restart it until it is stopped.
                t = len;
                finished = wrap == WrapMode::Once;
            } else if (t <= 0 && s.speed < 0) {
                t = 0;
                finished = wrap == WrapMode::Once;
            }
            t = clamp(t, 0.0f, std::max(len, 0.0f));
        }
        // Time and flag are stored before sampling, so a play() or stop() made by a behaviour
        // during it is not overwritten. A clip that has just finished still gets its last pose
        // written.
        s.time = t;
        if (finished) s.playing = false;
        sample(s);
    }
}

void Animation::sample(const AnimationState& s) {
    if (!s.clip || !hasObject()) return;
    // Copy what we need: writing Active can run behaviours that touch this player.
    ClipPtr clip = s.clip;
    const float t = s.time;
    const auto& curves = clip->curves;
    for (size_t i = 0; i < curves.size(); ++i) {
        const AnimCurve& c = curves[i];
        Transform* tr = c.path.empty() ? &transform() : transform().find(c.path);
        if (!tr) continue;
        const float v = c.evaluate(t);
        GameObject& go = tr->gameObject();
        switch (c.property) {
        case AnimProperty::PositionX:
            tr->localPosition = withAxis(tr->localPosition, &Vec3::x, v);
            break;
        case AnimProperty::PositionY:
            tr->localPosition = withAxis(tr->localPosition, &Vec3::y, v);
            break;
        case AnimProperty::PositionZ:
            tr->localPosition = withAxis(tr->localPosition, &Vec3::z, v);
            break;
        case AnimProperty::RotationX:
        case AnimProperty::RotationY:
        case AnimProperty::RotationZ: {
            // Gather every rotation axis of this path into one write: setting axes one by
            // one through a decomposition can flip the other two.
            bool seen = false;
            // The first rotation curve of a path writes for all of them. With RotationX and
            // RotationY on one path, the first sets both and the second finds it here and leaves
            // the switch.
            for (size_t j = 0; j < i && !seen; ++j)
                seen = isRotation(curves[j].property) && curves[j].path == c.path;
            if (seen) break;
            Vec3 e = tr->localEulerAngles();
            for (size_t j = i; j < curves.size(); ++j) {
                const AnimCurve& r = curves[j];
                if (!isRotation(r.property) || r.path != c.path) continue;
                const float rv = r.evaluate(t);
                if (r.property == AnimProperty::RotationX)
                    e.x = rv;
                else if (r.property == AnimProperty::RotationY)
                    e.y = rv;
                else
                    e.z = rv;
            }
            tr->setLocalEulerAngles(e);
            break;
        }
        case AnimProperty::ScaleX:
            tr->localScale = withAxis(tr->localScale, &Vec3::x, v);
            break;
        case AnimProperty::ScaleY:
            tr->localScale = withAxis(tr->localScale, &Vec3::y, v);
            break;
        case AnimProperty::ScaleZ:
            tr->localScale = withAxis(tr->localScale, &Vec3::z, v);
            break;
        case AnimProperty::Scale:
            tr->localScale = {v, v, v};
            break;
        case AnimProperty::Active:
            go.setActive(v >= 0.5f);
            break;
        case AnimProperty::ColorAlpha:
            if (auto* img = go.get<Image>()) img->color.a = v;
            if (auto* txt = go.get<Text>()) txt->color.a = v;
            break;
        case AnimProperty::FillAmount:
            if (auto* img = go.get<Image>()) img->fillAmount = v;
            break;
        }
        if (!hasObject() || destroyed()) return;
    }
}

// Keeps the player registered only while it is live. Each return asks for automatic play again;
// leaving drops a pending one and clears playing but keeps the times.
void Animation::onLiveChanged(bool live) {
    AnimationSystem* sys = systemOf(*this);
    if (live) {
        if (sys) sys->add(*this);
        // Deferred to the next advance: scene builders set up the player after adding it.
        autoPending_ = true;
    } else {
        if (sys) sys->remove(*this);
        autoPending_ = false;
        for (auto& s : states_) s.playing = false;
    }
}

void Animation::autoPlay() {
    AnimationState* s =
        defaultClip.empty() ? (states_.empty() ? nullptr : &states_.front()) : state(defaultClip);
    if (!s) return;
    // A clip stopped midway starts over here, at its end if it runs backwards; one that was played
    // before the first advance keeps its time.
    if (!s->playing) s->time = s->speed < 0 ? s->length() : 0;
    play(s->clip->name);
}

void Animation::onDestroyed() {
    if (AnimationSystem* sys = systemOf(*this)) sys->remove(*this);
}

// ---- animator ------------------------------------------------------------------------

void Animator::play(std::string_view stateName) {
    // Stored even if there is no player or no clip of that name; state names double as clip names.
    current_ = stateName;
    if (auto* a = gameObject().get<Animation>()) a->play(stateName, PlayMode::StopAll);
}

void Animator::setTrigger(std::string_view name) {
    // Acts at once and is not remembered; the first transition added for the name wins, whatever
    // state is current.
    for (const auto& t : transitions_)
        if (t.trigger == name) {
            play(t.to);
            return;
        }
}

// Booleans share the float store: true is 1, and getBool counts 0.5 or more as true, so a name set
// to 0.7 reads true and an unset one false.
void Animator::setBool(std::string_view name, bool v) {
    setFloat(name, v ? 1.0f : 0.0f);
}
bool Animator::getBool(std::string_view name) const {
    return getFloat(name) >= 0.5f;
}

void Animator::setFloat(std::string_view name, float v) {
    for (auto& p : params_)
        if (p.name == name) {
            p.value = v;
            return;
        }
    params_.push_back({std::string(name), v});
}

float Animator::getFloat(std::string_view name) const {
    for (const auto& p : params_)
        if (p.name == name) return p.value;
    return 0;
}

void Animator::addTransition(std::string trigger, std::string to) {
    transitions_.push_back({std::move(trigger), std::move(to)});
}

// ---- the system ----------------------------------------------------------------------

void AnimationSystem::add(Animation& a) {
    // A player may arrive both by going live and by the first-frame scan; a second entry would
    // advance it twice per frame.
    if (std::find(live_.begin(), live_.end(), &a) == live_.end()) live_.push_back(&a);
}

void AnimationSystem::remove(Animation& a) {
    auto it = std::find(live_.begin(), live_.end(), &a);
    if (it == live_.end()) return;
    // Erasing during the walk would shift the next player into this index and skip it, so the slot
    // is emptied and frame() closes the gap afterwards.
    if (iterating_) {
        *it = nullptr;
        holes_ = true;
    } else {
        live_.erase(it);
    }
}

size_t AnimationSystem::liveCount() const {
    return static_cast<size_t>(
        std::count_if(live_.begin(), live_.end(), [](Animation* a) { return a != nullptr; }));
}

void AnimationSystem::componentRemoved(Component& c) {
    if (auto* a = dynamic_cast<Animation*>(&c)) remove(*a);
}

void AnimationSystem::frame(float dt) {
    if (!scanned_) {
        // The scan runs once and picks up players that went live before the system could be found.
        scanned_ = true;
        if (World* w = World::current())
            for (auto& o : w->objects())
                for (auto& c : o->components())
                    if (auto* a = dynamic_cast<Animation*>(c.get()); a && a->isActiveAndEnabled()) add(*a);
    }
    iterating_ = true;
    // The size is read anew each turn, so a player added during the walk is advanced in the same
    // frame.
    for (size_t i = 0; i < live_.size(); ++i)
        if (Animation* a = live_[i]; a && a->isActiveAndEnabled() && !a->destroyed()) a->advance(dt);
    iterating_ = false;
    if (holes_) {
        holes_ = false;
        live_.erase(std::remove(live_.begin(), live_.end(), nullptr), live_.end());
    }
}

} // namespace engine
