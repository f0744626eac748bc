// Sound: clips, sources on scene objects, one-shots at a point, the listener volume.
//
// The sound device is chosen at start-up: a silent device for headless runs (it keeps
// time, so isPlaying() turns false when a clip ends) or OpenAL in the window build.
// Every call is observable in tests: sources keep their state, and AudioSystem keeps a
// list of the one-shots started this run.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A sound file under assets/audio/, by name without extension ("click" for click.wav).
struct AudioClip {
    std::string name;
    float length = 1; ///< seconds; read from the file when it exists
    int deviceId = -1;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// The back end: silent or OpenAL. Voices are small integers.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Load (or look up) a clip; returns its length in seconds, or a negative value.
    virtual float load(AudioClip& clip) = 0;
    virtual int startVoice(const AudioClip& clip, bool loop, float volume, float pitch, Vec3 position, bool spatial) = 0;
    virtual void setVoice(int voice, float volume, float pitch, Vec3 position, bool paused) = 0;
    virtual void stopVoice(int voice) = 0;
    virtual bool voicePlaying(int voice) = 0;
    virtual void setListener(Vec3 position, Quat rotation, float volume) = 0;
    virtual void update(float /*realDt*/) {}
};

/// Keeps time for each voice without making a sound.
std::unique_ptr<AudioDevice> makeSilentAudioDevice();

class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    AudioClipPtr clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    bool spatial = false; ///< 3D position from the object; otherwise plays flat

    void play();
    void pause();
    void unPause();
    void stop();
    /// Fire-and-forget on this source's position and settings; not stopped by stop().
    void playOneShot(const AudioClipPtr& c, float volumeScale = 1);
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    /// What was asked of this source, for tests: counts of play() and playOneShot().
    int playCount() const { return playCount_; }
    int oneShotCount() const { return oneShotCount_; }
    const std::string& lastOneShot() const { return lastOneShot_; }

    /// Push volume, pitch, mute and position to the device (called every frame).
    void sync();

protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

private:
    int voice_ = -1;
    bool paused_ = false;
    bool wasLive_ = false;
    int playCount_ = 0;
    int oneShotCount_ = 0;
    std::string lastOneShot_;
    int oneShotVoices_[4] = {-1, -1, -1, -1};
};

class AudioListener {
public:
    /// Global volume 0..1.
    static inline float volume = 1;
};

class AudioSystem : public System {
public:
    explicit AudioSystem(std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;
    static AudioSystem* current() { return World::current() ? World::current()->system<AudioSystem>() : nullptr; }

    /// Clip by name, loaded once and shared. Unknown files give a clip that plays silently.
    AudioClipPtr clip(const std::string& name);
    /// Directory the clips are read from (default: the built-in assets/audio).
    void setAssetDir(std::string dir) { assetDir_ = std::move(dir); }
    const std::string& assetDir() const { return assetDir_; }

    /// A clip played once at a world point (no source needed).
    static void playClipAtPoint(const AudioClipPtr& clip, Vec3 position, float volume = 1);

    struct OneShot {
        std::string clip;
        std::string source; ///< object name, or "" for playClipAtPoint
        float volume;
    };
    /// Every one-shot and playClipAtPoint of this run, oldest first (kept up to 4096).
    const std::vector<OneShot>& oneShots() const { return oneShots_; }
    int countOneShots(std::string_view clipName) const;
    void clearOneShots() { oneShots_.clear(); }
    void recordOneShot(std::string clip, std::string source, float volume);

    AudioDevice& device() { return *device_; }
    void frame(float dt) override;
    void componentRemoved(Component& c) override;
    void add(AudioSource& s);
    void remove(AudioSource& s);

private:
    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> live_;
    std::vector<AudioClipPtr> clips_;
    std::vector<OneShot> oneShots_;
    std::string assetDir_;
};

} // namespace engine
