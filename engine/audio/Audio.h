// Sound: clips, sources on scene objects, one-shots at a point, the listener volume.
//
// The sound device is chosen at start-up: a silent device for headless runs (it keeps
// time, so isPlaying() turns false when a clip ends) or OpenAL in the window build.
// Every call is observable in tests: sources keep their state, and AudioSystem keeps a
// list of the one-shots started this run.
#pragma once

#include "engine/core/ClassState.h"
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
    std::string path; ///< the WAV file it was read from; "" when there is none (plays silently)
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// The back end: silent or OpenAL. Voices are small integers.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Load (or look up) a clip from clip.path; returns its length in seconds, or a
    /// negative value. Only called for clips whose file exists.
    virtual float load(AudioClip& clip) = 0;
    /// May return -1 when nothing can be played (no free voice).
    virtual int startVoice(const AudioClip& clip, bool loop, float volume, float pitch, Vec3 position,
                           bool spatial) = 0;
    virtual void setVoice(int voice, float volume, float pitch, Vec3 position, bool paused) = 0;
    virtual void stopVoice(int voice) = 0;
    /// The voice exists and has not run out (a paused voice counts as playing).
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

    /// Start the clip from its beginning; a paused source resumes instead. A source that
    /// is not live does not start (the request is still counted).
    void play();
    void pause();
    void unPause();
    void stop();
    /// Fire-and-forget on this source's position and settings; not stopped by stop().
    void playOneShot(const AudioClipPtr& c, float volumeScale = 1);
    /// Sounding now: live, not paused, and the clip has not run out.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    /// What was asked of this source, for tests: counts of play() and playOneShot().
    int playCount() const { return playCount_; }
    int oneShotCount() const { return oneShotCount_; }
    const std::string& lastOneShot() const { return lastOneShot_; }

    /// Push volume, pitch, mute and position to the device (called every frame).
    void sync();

protected:
    /// Switched off, the source falls silent (its voice held, one-shots dropped); switched
    /// on again it carries on where it was, or starts if playOnAwake.
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

private:
    friend class AudioSystem;
    AudioDevice* device() const;
    void stopVoices();
    static constexpr int kOneShots = 4;

    int voice_ = -1;
    bool playing_ = false; ///< asked to play and not stopped (may be paused)
    bool paused_ = false;
    bool startPending_ = false; ///< switched on: playOnAwake is looked at in the next sync
    int playCount_ = 0;
    int oneShotCount_ = 0;
    std::string lastOneShot_;
    int oneShotVoices_[kOneShots] = {-1, -1, -1, -1};
    float oneShotScales_[kOneShots] = {1, 1, 1, 1};
    int nextOneShot_ = 0;
};

class AudioListener {
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        float volume = 1;
    };
    static inline ClassState<State> state;

    /// Global volume 0..1.
    static inline float& volume = state.volume;
};

class AudioSystem : public System {
public:
    explicit AudioSystem(std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;
    static AudioSystem* current() {
        return World::current() ? World::current()->system<AudioSystem>() : nullptr;
    }

    /// Clip by name, loaded once and shared. A missing or damaged file gives a clip of 1 s
    /// that plays silently, and one log line.
    AudioClipPtr clip(const std::string& name);
    /// Directory the clips are read from (default: VANTOREL_ASSET_DIR "/audio" when the
    /// build defines it, else "assets/audio").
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
    size_t liveCount() const { return live_.size(); }
    static constexpr size_t kMaxOneShots = 4096;

private:
    std::unique_ptr<AudioDevice> device_;
    bool scanned_ = false; ///< sources attached before the system was added are picked up once
    std::vector<AudioSource*> live_;
    std::vector<AudioClipPtr> clips_;
    std::vector<OneShot> oneShots_;
    std::string assetDir_;
};

} // namespace engine
