// Animation players with named clips. A clip moves properties of the player's object
// (or of a child, by path) over time; keyframes are linearly interpolated. At speed -1 a
// clip plays backwards: set its time to its length first, as the menus do.
//
//   auto& a = obj.add<engine::Animation>();
//   a.addClip(clip);                     // shared, made by a scene builder
//   a.play("menu_anim");
//   a["menu_anim"].speed = -1;
//   a["menu_anim"].time = a["menu_anim"].length();
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AnimProperty {
    PositionX,
    PositionY,
    PositionZ, // local position
    RotationX,
    RotationY,
    RotationZ, // local Euler angles, degrees
    ScaleX,
    ScaleY,
    ScaleZ,
    Scale,      // Scale sets all three
    Active,     // object active when value >= 0.5
    ColorAlpha, // Image or Text colour alpha, 0..1
    FillAmount, // Image fill amount
};

struct Keyframe {
    float time = 0; ///< seconds from the clip's start
    float value = 0;
};

struct AnimCurve {
    std::string path; ///< child path from the player's object ("" for the object itself)
    AnimProperty property = AnimProperty::PositionX;
    std::vector<Keyframe> keys; ///< sorted by time
    float evaluate(float t) const;
};

/// Once: stops at the end (or at 0 when playing backwards) and holds the last sample.
/// Loop: wraps around. ClampForever: holds the end and keeps playing.
enum class WrapMode { Once, Loop, ClampForever };

struct AnimationClip {
    std::string name;
    float length = 1;
    WrapMode wrap = WrapMode::Once;
    std::vector<AnimCurve> curves;
};
using ClipPtr = std::shared_ptr<const AnimationClip>;

/// Playback state of one clip in a player.
struct AnimationState {
    ClipPtr clip;
    float speed = 1;
    float time = 0; ///< seconds into the clip
    bool playing = false;
    float length() const { return clip ? clip->length : 0; }
    const std::string& name() const { return clip->name; }
};

enum class PlayMode { StopSameLayer, StopAll };

class Animation : public Component {
    ENGINE_COMPONENT(Animation)
public:
    Animation() = default;
    Animation(const Animation&);

    void addClip(ClipPtr clip);
    /// Default clip (the first added, or the one named here).
    std::string defaultClip;
    bool playAutomatically = false;

    /// Play the default clip.
    bool play();
    /// Play the named clip from where its state stands (time 0 if it had finished, or the
    /// clip's length when it plays backwards and had reached 0). Already playing: carries on.
    /// With PlayMode::StopAll every other clip of this player stops.
    /// A player that is switched off stops its clips; with playAutomatically it plays the
    /// default clip from the start each time it is switched on (screens open that way).
    bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    /// Stop and rewind (time 0); the properties keep their last sampled values.
    void stop();
    void stop(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    /// The state of a clip; a missing name gives a shared empty state (and one log line).
    AnimationState& operator[](std::string_view name);
    AnimationState* state(std::string_view name);
    const std::vector<AnimationState>& states() const { return states_; }

    /// Advance every playing clip by dt seconds and write the animated properties.
    void advance(float dt);
    /// Write the properties of a clip at a given time without playing it.
    void sample(const AnimationState& s);

protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

private:
    void autoPlay();
    std::vector<AnimationState> states_;
    bool autoPending_ = false; ///< switched on: play the default clip at the next advance
};

/// Minimal state machine: named states that each play one clip on the Animation of the
/// same object, triggers and parameters that the game sets.
class Animator : public Component {
    ENGINE_COMPONENT(Animator)
public:
    float speed = 1;
    void play(std::string_view state);
    void setTrigger(std::string_view name);
    void setBool(std::string_view name, bool v);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name) const;
    const std::string& currentState() const { return current_; }
    /// Transition rules: when `trigger` is set, move to `to` (clip of the same name).
    void addTransition(std::string trigger, std::string to);

private:
    struct Param {
        std::string name;
        float value;
    };
    struct Transition {
        std::string trigger, to;
    };
    std::vector<Param> params_;
    std::vector<Transition> transitions_;
    std::string current_;
};

/// Advances every live Animation once a frame (after update, before lateUpdate).
class AnimationSystem : public System {
public:
    void frame(float dt) override;
    void componentRemoved(Component& c) override;
    void add(Animation& a);
    void remove(Animation& a);
    size_t liveCount() const;

private:
    std::vector<Animation*> live_;
    bool iterating_ = false; ///< removals during frame() leave a hole, swept after
    bool holes_ = false;
    bool scanned_ = false; ///< players attached before the system was added are picked up once
};

} // namespace engine
