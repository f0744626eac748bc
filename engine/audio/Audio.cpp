/*
 * Plays clips for scene sources through an exchangeable sound device and keeps the sources' view
 * of their voices up to date. A source holds only integer voice ids; the device decides when a
 * voice has ended, and sync() reads that back. Each frame the system passes the camera's place to
 * the device, lets it advance, then syncs the live sources, so a voice that ran out is noticed in
 * the same frame. Sources join and leave the live list as they are switched on, off or destroyed.
 * Clips are cached by name, with their length taken from the WAV header.
 */
#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace engine {

// ---- the silent device -----------------------------------------------------------------

namespace {

// Models voices as timers in reusable slots. An id packs the slot into the low 10 bits and the
// slot's generation above them; releasing a voice raises the generation, so an id kept by a source
// after its voice ended no longer matches whatever uses the slot next.
class SilentAudioDevice final : public AudioDevice {
public:
    SilentAudioDevice() { voices_.reserve(64); }

    // Keeps the length already read from the file header; never negative for such a clip, so the
    // caller sees no failure.
    float load(AudioClip& clip) override { return clip.length; }

    int startVoice(const AudioClip& clip, bool loop, float, float pitch, Vec3, bool) override {
        size_t slot = voices_.size();
        // Take the lowest free slot and grow the list only when none is free, up to 1024 voices.
        for (size_t i = 0; i < voices_.size(); ++i)
            if (!voices_[i].used) {
                slot = i;
                break;
            }
        if (slot == voices_.size()) {
            if (slot >= kMaxVoices) return -1;
            voices_.emplace_back();
        }
        Voice& v = voices_[slot];
        v.used = true;
        v.loop = loop;
        v.paused = false;
        v.pitch = pitch;
        v.elapsed = 0;
        // A clip of zero or negative length gets duration 0 and so ends at the first update,
        // unless it loops or is paused.
        v.duration = clip.length > 0 ? clip.length : 0;
        // Generation 1 in slot 3 gives 1 << 10 | 3 = 1027; after a release the same slot gives
        // 2051. The generation stays below 2^20, so the id stays below 2^30 and never turns
        // negative as an int.
        return static_cast<int>(v.generation << kSlotBits | slot);
    }

    void setVoice(int id, float, float pitch, Vec3, bool paused) override {
        if (Voice* v = find(id)) {
            v->pitch = pitch;
            v->paused = paused;
        }
    }

    void stopVoice(int id) override {
        if (Voice* v = find(id)) release(*v);
    }

    bool voicePlaying(int id) override { return find(id) != nullptr; }

    void setListener(Vec3, Quat, float) override {}

    // Looping and paused voices do not age, so a loop ends only through stopVoice(). Pitch scales
    // the clock: at pitch 2 a 1 s clip ends after 0.5 s, and at pitch 0 it never ends. The sign of
    // the pitch is ignored.
    void update(float realDt) override {
        for (Voice& v : voices_) {
            if (!v.used || v.paused || v.loop) continue;
            v.elapsed += static_cast<double>(realDt) * std::fabs(v.pitch);
            // Frame times add up to the clip length only within rounding.
            if (v.elapsed + 1e-6 >= v.duration) release(v);
        }
    }

private:
    static constexpr unsigned kSlotBits = 10;
    static constexpr size_t kMaxVoices = size_t{1} << kSlotBits;
    static constexpr uint32_t kMaxGeneration = (1u << 20) - 1;
    struct Voice {
        uint32_t generation = 1;
        bool used = false;
        bool loop = false;
        bool paused = false;
        float pitch = 1;
        double elapsed = 0;
        double duration = 0;
    };

    // Undoes the packing of startVoice(): 1027 & 1023 is slot 3 and 1027 >> 10 is generation 1.
    // Negative, out-of-range and outdated ids all give null, which lets the callers ignore them
    // quietly.
    Voice* find(int id) {
        if (id < 0) return nullptr;
        const auto u = static_cast<uint32_t>(id);
        const size_t slot = u & (kMaxVoices - 1);
        if (slot >= voices_.size()) return nullptr;
        Voice& v = voices_[slot];
        return v.used && v.generation == (u >> kSlotBits) ? &v : nullptr;
    }
    static void release(Voice& v) {
        v.used = false;
        // Wraps to 1, not 0, to keep the generation inside the 20 bits the id has room for.
        v.generation = v.generation >= kMaxGeneration ? 1 : v.generation + 1;
    }

    std::vector<Voice> voices_;
};

// The length of a WAV file from its header, or an error text.
bool readWavLength(const std::string& path, float& length, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "no file " + path;
        return false;
    }
    // Assemble the little-endian header fields byte by byte, so the result does not depend on the
    // machine's byte order or alignment.
    auto u32 = [](const unsigned char* b) {
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    };
    auto u16 = [](const unsigned char* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8; };
    std::fseek(f, 0, SEEK_END);
    const long fileSize = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    unsigned char head[12];
    bool ok = fileSize >= 12 && std::fread(head, 1, 12, f) == 12 && std::equal(head, head + 4, "RIFF") &&
              std::equal(head + 8, head + 12, "WAVE");
    if (!ok) {
        std::fclose(f);
        error = path + " is not a WAV file";
        return false;
    }
    uint32_t byteRate = 0, dataBytes = 0;
    bool haveFmt = false, haveData = false;
    long pos = 12;
    // Walk the chunks until both "fmt " and "data" are seen, in either order; other chunks are
    // skipped by their size. Leaving the loop early on a short read ends in the damaged-header
    // error below.
    while (pos + 8 <= fileSize && !(haveFmt && haveData)) {
        unsigned char ch[8];
        if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(ch, 1, 8, f) != 8) break;
        const uint32_t size = u32(ch + 4);
        const long body = pos + 8;
        if (std::equal(ch, ch + 4, "fmt ")) {
            unsigned char fmt[16];
            if (size < 16 || std::fread(fmt, 1, 16, f) != 16) break;
            const uint32_t sampleRate = u32(fmt + 4), blockAlign = u16(fmt + 12);
            byteRate = u32(fmt + 8);
            // Fall back on rate times frame size when the header leaves the byte rate at 0: 44100
            // Hz with 4-byte frames gives 176400.
            if (byteRate == 0) byteRate = sampleRate * blockAlign;
            haveFmt = true;
        } else if (std::equal(ch, ch + 4, "data")) {
            // Streamed writers leave the size open: count what is there.
            const long avail = fileSize - body;
            dataBytes = static_cast<uint32_t>(std::min<long>(static_cast<long>(size), std::max(0L, avail)));
            haveData = true;
        }
        // Chunks are padded to an even length and the pad byte is not counted in the size, so a
        // chunk of 5 bytes moves the position on by 6.
        pos = body + static_cast<long>(size) + static_cast<long>(size & 1);
    }
    std::fclose(f);
    if (!haveFmt || !haveData || byteRate == 0) {
        error = path + " has a damaged WAV header";
        return false;
    }
    // At 176400 bytes per second, 352800 data bytes last 2 s. The output length is written only on
    // success.
    length = static_cast<float>(static_cast<double>(dataBytes) / byteRate);
    return true;
}

std::string defaultAssetDir() {
    return assetDir() + "/audio";
}

} // namespace

std::unique_ptr<AudioDevice> makeSilentAudioDevice() {
    return std::make_unique<SilentAudioDevice>();
}

// ---- sources -----------------------------------------------------------------------------

AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip(o.clip), volume(o.volume), pitch(o.pitch), loop(o.loop), mute(o.mute),
      playOnAwake(o.playOnAwake), spatial(o.spatial) {}

AudioSource::~AudioSource() = default;

// Null when the source has no object or its world has no sound system; callers then keep their own
// state without making a sound.
AudioDevice* AudioSource::device() const {
    if (!hasObject()) return nullptr;
    AudioSystem* sys = gameObject().world().system<AudioSystem>();
    return sys ? &sys->device() : nullptr;
}

void AudioSource::play() {
    // Counted before the checks, so a request that cannot start still shows in playCount().
    ++playCount_;
    if (!clip || !isActiveAndEnabled()) return;
    AudioDevice* d = device();
    const float vol = mute ? 0 : volume;
    const Vec3 pos = transform().position();
    // Resume only when the paused voice still exists in the device; otherwise fall through and
    // start the clip afresh.
    if (playing_ && paused_ && voice_ >= 0 && d && d->voicePlaying(voice_)) {
        paused_ = false;
        d->setVoice(voice_, vol, pitch, pos, false);
        return;
    }
    // Release the running voice first, since its id is about to be overwritten and could not be
    // stopped afterwards.
    if (d && voice_ >= 0) d->stopVoice(voice_);
    voice_ = d ? d->startVoice(*clip, loop, vol, pitch, pos, spatial) : -1;
    // Set even if the device gave no voice (-1). The next sync() then clears it; without a sound
    // system it stays set and isPlaying() reports the request.
    playing_ = true;
    paused_ = false;
}

void AudioSource::pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    // Tell the device at once instead of waiting for the next sync(). The one-shots' volume of 0
    // is temporary: sync() pushes their scaled volume again.
    if (AudioDevice* d = device()) {
        const Vec3 pos = transform().position();
        if (voice_ >= 0) d->setVoice(voice_, mute ? 0 : volume, pitch, pos, true);
        for (int i = 0; i < kOneShots; ++i)
            if (oneShotVoices_[i] >= 0) d->setVoice(oneShotVoices_[i], 0, pitch, pos, true);
    }
}

void AudioSource::unPause() {
    if (!paused_) return;
    paused_ = false;
    // Push the cleared flag straight away so the held voices resume now. On a source that is
    // switched off only the flag changes.
    if (isActiveAndEnabled()) sync();
}

void AudioSource::stop() {
    // Ends the main voice only; tracked one-shots are left running.
    if (AudioDevice* d = device(); d && voice_ >= 0) d->stopVoice(voice_);
    voice_ = -1;
    playing_ = false;
    paused_ = false;
}

// Unlike stop(), this ends the tracked one-shots too. The ids are cleared even without a device,
// so none is used again later.
void AudioSource::stopVoices() {
    if (AudioDevice* d = device()) {
        if (voice_ >= 0) d->stopVoice(voice_);
        for (int& v : oneShotVoices_)
            if (v >= 0) d->stopVoice(v);
    }
    voice_ = -1;
    for (int& v : oneShotVoices_) v = -1;
}

void AudioSource::playOneShot(const AudioClipPtr& c, float volumeScale) {
    // The count rises even for a null clip, and the clip's name is kept even when the source is
    // off; the system's own list gets an entry only when the source is live.
    ++oneShotCount_;
    if (!c) return;
    lastOneShot_ = c->name;
    if (!isActiveAndEnabled()) return;
    AudioSystem* sys = gameObject().world().system<AudioSystem>();
    if (!sys) return;
    sys->recordOneShot(c->name, gameObject().name, volume * volumeScale);
    AudioDevice& d = sys->device();
    // Keep track of a few at a time so pause, mute and switching off reach them; the
    // oldest tracked one plays on untracked when a fifth starts.
    int slot = -1;
    for (int i = 0; i < kOneShots && slot < 0; ++i)
        if (oneShotVoices_[i] < 0 || !d.voicePlaying(oneShotVoices_[i])) slot = i;
    if (slot < 0) {
        // All four are still sounding: overwrite the tracked ids in turn, 0, 1, 2, 3, then 0
        // again.
        slot = nextOneShot_;
        nextOneShot_ = (nextOneShot_ + 1) % kOneShots;
    }
    // Remembered per slot because sync() recomputes the volume each frame: a source volume of 0.5
    // with a scale of 0.5 is pushed as 0.25.
    oneShotScales_[slot] = volumeScale;
    oneShotVoices_[slot] =
        d.startVoice(*c, false, (mute ? 0 : volume) * volumeScale, pitch, transform().position(), spatial);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || paused_ || !isActiveAndEnabled()) return false;
    AudioDevice* d = device();
    if (!d) return true; // no sound system: the request stands
    return voice_ >= 0 && d->voicePlaying(voice_);
}

void AudioSource::sync() {
    AudioDevice* d = device();
    if (!d) return;
    if (startPending_) {
        // Cleared before playing so that playOnAwake is considered once per switch-on. A source
        // already playing is not restarted.
        startPending_ = false;
        if (playOnAwake && !playing_) play();
    }
    const Vec3 pos = transform().position();
    const float vol = mute ? 0 : volume;
    if (voice_ >= 0) {
        // Only an unpaused voice is tested for having ended; a paused one just receives its
        // settings.
        if (!paused_ && !d->voicePlaying(voice_)) {
            voice_ = -1; // ran out
            playing_ = false;
        } else {
            d->setVoice(voice_, vol, pitch, pos, paused_);
        }
    } else if (playing_ && !paused_) {
        playing_ = false; // never got a voice
    }
    for (int i = 0; i < kOneShots; ++i) {
        int& v = oneShotVoices_[i];
        if (v < 0) continue;
        // Forget ended one-shots, which frees their slots for playOneShot().
        if (!d->voicePlaying(v))
            v = -1;
        else
            d->setVoice(v, vol * oneShotScales_[i], pitch, pos, paused_);
    }
}

void AudioSource::onLiveChanged(bool live) {
    if (!hasObject()) return;
    AudioSystem* sys = gameObject().world().system<AudioSystem>();
    if (live) {
        if (sys) sys->add(*this);
        // Scene builders set the clip after adding the source: look at playOnAwake in the
        // next sync. A source that was playing when switched off carries on.
        startPending_ = true;
        // Wake the held voice immediately. The pending flag is used up in this call without a
        // restart, because playing_ is set.
        if (sys && playing_ && voice_ >= 0) sync();
    } else {
        // Switching off before the next sync() cancels the automatic start.
        startPending_ = false;
        if (!sys) return;
        sys->remove(*this);
        AudioDevice& d = sys->device();
        // Hold the main voice paused and keep its id and playing_, so switching on again continues
        // from the same place. The one-shots below are stopped for good.
        if (voice_ >= 0) d.setVoice(voice_, 0, pitch, transform().position(), true);
        for (int& v : oneShotVoices_)
            if (v >= 0) {
                d.stopVoice(v);
                v = -1;
            }
    }
}

void AudioSource::onDestroyed() {
    stopVoices();
    playing_ = paused_ = false;
    // Leave the live list as well, since frame() calls through its raw pointers.
    if (hasObject())
        if (AudioSystem* sys = gameObject().world().system<AudioSystem>()) sys->remove(*this);
}

// ---- the system --------------------------------------------------------------------------

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device)
    : device_(device ? std::move(device) : makeSilentAudioDevice()), assetDir_(defaultAssetDir()) {
    live_.reserve(64);
    oneShots_.reserve(256);
}

AudioSystem::~AudioSystem() = default;

// Linear search by name, then load. Clips that failed are stored too, so asking again returns the
// same silent clip and does not log a second time.
AudioClipPtr AudioSystem::clip(const std::string& name) {
    for (const auto& c : clips_)
        if (c->name == name) return c;
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    const std::string path = assetDir_ + "/" + name + ".wav";
    float length = 1;
    std::string error;
    if (readWavLength(path, length, error)) {
        c->length = length;
        c->path = path;
        // The device gets the clip while it is still mutable and may store its own id in it. The
        // length stays the one from the header; the return value serves only to detect failure.
        const float loaded = device_->load(*c);
        if (loaded < 0)
            Log::warning("Sound clip \"" + name +
                         "\" could not be loaded by the sound device; it plays silently");
    } else {
        c->length = 1;
        Log::warning("Sound clip \"" + name + "\": " + error + "; it plays silently");
    }
    clips_.push_back(c);
    return c;
}

void AudioSystem::playClipAtPoint(const AudioClipPtr& clip, Vec3 position, float volume) {
    AudioSystem* sys = current();
    if (!sys || !clip) return;
    // Recorded with an empty source name, whether or not the device finds a voice. The voice id is
    // dropped, so this sound cannot be paused or stopped later.
    sys->recordOneShot(clip->name, "", volume);
    sys->device_->startVoice(*clip, false, volume, 1, position, true);
}

int AudioSystem::countOneShots(std::string_view clipName) const {
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                          [clipName](const OneShot& o) { return o.clip == clipName; }));
}

void AudioSystem::recordOneShot(std::string clip, std::string source, float volume) {
    // Drop the oldest entry before adding, which keeps the list at 4096 with the newest entries
    // last.
    if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
    oneShots_.push_back({std::move(clip), std::move(source), volume});
}

void AudioSystem::add(AudioSource& s) {
    // Duplicates are ignored because the scan in frame() also meets sources that registered
    // themselves when switched on.
    if (std::find(live_.begin(), live_.end(), &s) == live_.end()) live_.push_back(&s);
}

void AudioSystem::remove(AudioSource& s) {
    auto it = std::find(live_.begin(), live_.end(), &s);
    if (it != live_.end()) live_.erase(it);
}

void AudioSystem::componentRemoved(Component& c) {
    if (auto* s = dynamic_cast<AudioSource*>(&c)) remove(*s);
}

void AudioSystem::frame(float) {
    if (!scanned_) {
        // Done once, at the first frame. The pending flag makes playOnAwake work for the sources
        // found here.
        scanned_ = true;
        if (World* w = World::current())
            for (const auto& o : w->objects())
                for (const auto& c : o->components())
                    if (auto* s = dynamic_cast<AudioSource*>(c.get()); s && s->isActiveAndEnabled()) {
                        add(*s);
                        s->startPending_ = true;
                    }
    }
    // Without a main camera the listener keeps the default position and rotation.
    Vec3 at{};
    Quat facing{};
    if (Camera* cam = Camera::main()) {
        at = cam->transform().position();
        facing = cam->transform().rotation();
    }
    // The order matters: the device advances before the sources sync, so they see voices that
    // ended in this step.
    device_->setListener(at, facing, clamp01(AudioListener::volume));
    // Sound runs on real time: music goes on while the game is paused.
    device_->update(Time::unscaledDeltaTime);
    for (size_t i = 0; i < live_.size(); ++i) live_[i]->sync();
}

} // namespace engine
