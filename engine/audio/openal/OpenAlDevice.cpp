// The OpenAL Soft sound device.
//
// Engine space is left-handed (z forward); OpenAL's is right-handed (-z forward).
// Mirroring z on the way in keeps every distance and makes "in front" and "to the right"
// come out of the right speaker.
#include "engine/audio/openal/Wav.h"
#include "engine/core/Log.h"
#include "engine/render/gl/Window.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
// Enables the loopback branch in makeOpenAlDevice(). Without it the render function stays null and
// update() has nothing to mix.
#define VANTOREL_AL_LOOPBACK 1
#else
// The browser's OpenAL (on Web Audio) has no extensions header and no loopback device.
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine::gl {

namespace {

// Size of the source pool and also the base of the voice ids, which are generation * 32 + slot.
constexpr int kVoices = 32;
// Used both for the loopback context and for turning seconds into frames in update(); the two must
// agree or clips would run at the wrong speed.
constexpr int kLoopbackRate = 22050;
constexpr float kReferenceDistance = 12; ///< world units at which a spatial sound plays at full volume
// Distances are clamped here, so a sound gets no quieter beyond it. With rolloff 1 the gain is 12
// / distance: 0.5 at 24 units and 0.02 at 600.
constexpr float kMaxDistance = 600;

// Owns the OpenAL device and context, a fixed pool of sources, and the loaded buffers. A clip's
// deviceId is an index into buffers_, which only grows while the device lives, so stored ids stay
// valid. The AL calls here need the context to be current; the factory below sees to that before
// constructing.
class OpenAlDevice final : public AudioDevice {
public:
    OpenAlDevice(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT render, std::string dir)
        : device_(device), context_(context), render_(render), dir_(std::move(dir)) {
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        for (Voice& v : voices_) {
            alGenSources(1, &v.source);
            alSourcef(v.source, AL_REFERENCE_DISTANCE, kReferenceDistance);
            alSourcef(v.source, AL_MAX_DISTANCE, kMaxDistance);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, 1.0f);
        }
        buffers_.reserve(64);
        // Room for 4096 stereo frames, needed only when update() does the mixing.
        if (render_) scratch_.resize(4096 * 2);
    }

    ~OpenAlDevice() override {
        // Tear down in order of dependence: sources let go of their buffers before these are
        // deleted, as OpenAL refuses to delete a buffer in use. The context must not be current
        // when it is destroyed, and the device closes last.
        alcMakeContextCurrent(context_);
        for (Voice& v : voices_) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
        }
        for (Buffer& b : buffers_)
            if (b.id) alDeleteBuffers(1, &b.id);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    float load(AudioClip& clip) override {
        // The sound system names the file; on its own the device looks in its directory.
        const std::string path = clip.path.empty() ? dir_ + "/" + clip.name + ".wav" : clip.path;
        // The stored id counts only if its buffer came from the same path; otherwise the clip is
        // looked up or loaded again.
        if (clip.deviceId >= 0 && clip.deviceId < static_cast<int>(buffers_.size()) &&
            buffers_[static_cast<size_t>(clip.deviceId)].path == path)
            return buffers_[static_cast<size_t>(clip.deviceId)].length;
        // Another clip object with the same path shares the buffer already loaded, or the failure
        // already recorded.
        for (size_t i = 0; i < buffers_.size(); ++i)
            if (buffers_[i].path == path) {
                clip.deviceId = static_cast<int>(i);
                return buffers_[i].length;
            }
        Buffer b;
        b.path = path;
        std::ifstream f(path, std::ios::binary);
        std::vector<unsigned char> bytes;
        if (f) bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        al::WavData wav;
        std::string error;
        if (!f) {
            Log::warning("Sound: clip \"" + clip.name + "\" not found at " + path + "; it plays silently");
        } else if (!al::parseWav(bytes.data(), bytes.size(), wav, error)) {
            Log::warning("Sound: clip \"" + clip.name + "\" cannot be played (" + error +
                         "); it plays silently");
        } else {
            // Clear any error left by earlier calls, so the check below sees only what this upload
            // caused.
            alGetError();
            alGenBuffers(1, &b.id);
            // The size is in bytes and the samples of both channels are in the one array: 1000
            // stereo frames are 2000 samples, or 4000 bytes.
            alBufferData(b.id, wav.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, wav.samples.data(),
                         static_cast<ALsizei>(wav.samples.size() * sizeof(int16_t)), wav.sampleRate);
            if (alGetError() != AL_NO_ERROR) {
                Log::warning("Sound: OpenAL refused clip \"" + clip.name + "\"; it plays silently");
                alDeleteBuffers(1, &b.id);
                // Id 0 with the length still -1 marks a failed buffer; startVoice() refuses it and
                // the caller gets a negative length.
                b.id = 0;
            } else {
                b.length = wav.seconds();
            }
        }
        buffers_.push_back(b); // failures are kept too, so a missing file is reported once
        clip.deviceId = static_cast<int>(buffers_.size() - 1);
        return b.length;
    }

    int startVoice(const AudioClip& clip, bool loop, float volume, float pitch, Vec3 position,
                   bool spatial) override {
        // Clips that were never loaded, or whose load failed, get no voice.
        if (clip.deviceId < 0 || clip.deviceId >= static_cast<int>(buffers_.size())) return -1;
        const Buffer& b = buffers_[static_cast<size_t>(clip.deviceId)];
        if (!b.id) return -1;
        // Always yields a slot, if need be by taking over a voice that is still sounding.
        const int slot = freeSlot();
        Voice& v = voices_[slot];
        // A source must be stopped before its buffer can be changed.
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(b.id));
        alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // Flat sounds are placed relative to the listener, and apply() puts them at the origin, so
        // they neither fade nor pan as the camera moves.
        alSourcei(v.source, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
        v.spatial = spatial;
        v.loop = loop;
        // A running number, not a time; freeSlot() compares it to find the oldest voice.
        v.startedAt = ++clock_;
        // A new generation for each start, kept within 1 to 1048575, invalidates the id of a voice
        // that was taken over.
        v.generation = v.generation % 0xFFFFF + 1;
        v.busy = true;
        // Needs v.spatial set above, and comes before the play call so the sound starts with the
        // right gain and place.
        apply(v, volume, pitch, position);
        alSourcePlay(v.source);
        // Generation 2 in slot 5 gives 2 * 32 + 5 = 69. The largest id is 1048575 * 32 + 31 =
        // 33554431, which fits an int.
        return v.generation * kVoices + slot;
    }

    void setVoice(int id, float volume, float pitch, Vec3 position, bool paused) override {
        Voice* v = voice(id);
        if (!v) return;
        apply(*v, volume, pitch, position);
        const ALint s = state(*v);
        // Change the state only where it differs. Playing a source that is already playing would
        // restart it from the beginning, and one that has run out must stay stopped.
        if (paused && s == AL_PLAYING)
            alSourcePause(v->source);
        else if (!paused && s == AL_PAUSED)
            alSourcePlay(v->source);
    }

    void stopVoice(int id) override {
        Voice* v = voice(id);
        if (!v) return;
        alSourceStop(v->source);
        // Detach the buffer so the idle source no longer holds on to it.
        alSourcei(v->source, AL_BUFFER, 0);
        v->busy = false;
        v->generation = v->generation % 0xFFFFF + 1; // the old id is dead now
    }

    // A paused voice has not ended: it still counts as playing here (the source keeps its
    // own paused flag).
    bool voicePlaying(int id) override {
        Voice* v = voice(id);
        if (!v) return false;
        const ALint s = state(*v);
        // A voice that ran out by itself is AL_STOPPED and gives false here, though it stays
        // marked busy until it is stopped or its slot is reused.
        return s == AL_PLAYING || s == AL_PAUSED || s == AL_INITIAL;
    }

    void setListener(Vec3 p, Quat r, float volume) override {
        alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        // Rotate the forward and up axes, then mirror z as for positions. An unrotated listener's
        // forward (0, 0, 1) becomes (0, 0, -1), the way OpenAL faces by default.
        const Vec3 f = r * Vec3::forward(), u = r * Vec3::up();
        const ALfloat orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListenerfv(AL_ORIENTATION, orient);
    }

    // The loopback fallback plays nothing unless asked to mix: mixing real time into a
    // scratch buffer keeps clip lengths and isPlaying() true to the clock.
    void update(float realDt) override {
        if (!render_) return;
        // Whole frames are mixed and the fraction is carried over: 0.016 s is 352.8 frames, so 352
        // are rendered and 0.8 waits. Dropping it would let the sound clock fall behind.
        pending_ += std::max(0.0f, realDt) * kLoopbackRate;
        while (pending_ >= 1) {
            // Long steps are split to fit the scratch buffer: 0.5 s is 11025 frames, rendered as
            // 4096, 4096 and 2833.
            const int frames = std::min(static_cast<int>(pending_), static_cast<int>(scratch_.size() / 2));
            render_(device_, scratch_.data(), frames);
            pending_ -= static_cast<float>(frames);
        }
    }

private:
    // The defaults describe a failed load; id and length are filled in only after OpenAL accepted
    // the samples.
    struct Buffer {
        std::string path;
        ALuint id = 0;
        float length = -1;
    };
    struct Voice {
        ALuint source = 0;
        int generation = 1;
        bool busy = false, spatial = false, loop = false;
        uint64_t startedAt = 0;
    };

    ALint state(const Voice& v) const {
        // If the query fails the voice counts as ended rather than as playing forever.
        ALint s = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &s);
        return s;
    }

    // Splits the id again: 69 % 32 is slot 5 and 69 / 32 is generation 2. Null for a negative id,
    // a stopped voice or a slot started anew since, so callers cannot touch someone else's sound.
    Voice* voice(int id) {
        if (id < 0) return nullptr;
        Voice& v = voices_[id % kVoices];
        return v.busy && v.generation == id / kVoices ? &v : nullptr;
    }

    /// A voice that is done, or else the oldest one-shot, or else the oldest loop.
    int freeSlot() {
        int best = -1;
        for (int i = 0; i < kVoices; ++i) {
            Voice& v = voices_[i];
            if (!v.busy || state(v) == AL_STOPPED) return i;
            // With a loop started 1st and one-shots started 5th and 9th, the loop is the first
            // candidate, the 5th replaces it for being a one-shot, and the 9th loses for being
            // newer. Paused voices can be taken over too.
            if (best < 0 || (voices_[best].loop && !v.loop) ||
                (voices_[best].loop == v.loop && v.startedAt < voices_[best].startedAt))
                best = i;
        }
        return best;
    }

    static void apply(Voice& v, float volume, float pitch, Vec3 p) {
        // Values that are not finite become silence and normal pitch. Pitch is held within 0.05 to
        // 4, so 0 or a negative pitch plays very slowly instead of being rejected.
        alSourcef(v.source, AL_GAIN, std::max(0.0f, std::isfinite(volume) ? volume : 0.0f));
        alSourcef(v.source, AL_PITCH, std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.05f, 4.0f));
        if (v.spatial)
            alSource3f(v.source, AL_POSITION, p.x, p.y, -p.z);
        else
            alSource3f(v.source, AL_POSITION, 0, 0, 0);
    }

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCRENDERSAMPLESSOFT render_;
    std::string dir_;
    Voice voices_[kVoices];
    std::vector<Buffer> buffers_;
    std::vector<int16_t> scratch_;
    // Frames owed to the loopback mixer, including the fraction left from the last update.
    float pending_ = 0;
    uint64_t clock_ = 0;
};

} // namespace

// Tries the default device, then, if mixWithoutCard allows it, an output that makes no sound, and
// finally the silent device. The result is therefore never null, and failure shows only in the
// log.
std::unique_ptr<AudioDevice> makeOpenAlDevice(const std::string& assetDir, bool mixWithoutCard) {
    namespace fs = std::filesystem;
    // With an error code the directory test does not throw; a missing "audio" folder just means
    // the given directory is used itself.
    std::error_code ec;
    const std::string dir = fs::is_directory(assetDir + "/audio", ec) ? assetDir + "/audio" : assetDir;

    ALCdevice* device = alcOpenDevice(nullptr);
    LPALCRENDERSAMPLESSOFT render = nullptr;
    ALCcontext* context = nullptr;
    const char* what = nullptr;
    if (device) {
        context = alcCreateContext(device, nullptr);
        // A device without a context is of no use, so it is closed and treated as if there were
        // none.
        if (!context) {
            alcCloseDevice(device);
            device = nullptr;
        }
    }
    if (!device && !mixWithoutCard) {
        Log::warning("Sound: no sound device; playing silently");
        return makeSilentAudioDevice();
    }
    if (!device) {
        // No sound card: OpenAL Soft's own null output only exists when chosen before the
        // library starts (ALSOFT_DRIVERS=null), so fall back to a loopback device that we
        // mix into nothing. Sources, lengths and positions still behave as with a card.
        device = alcOpenDevice("No Output");
        if (device) {
            context = alcCreateContext(device, nullptr);
            // A set text marks a fallback output and picks the log line at the end. The render
            // function stays null on this path, so update() leaves the timing to the library.
            what = "OpenAL null output";
        }
#ifdef VANTOREL_AL_LOOPBACK
        else if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            render =
                reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            if (open && render && (device = open(nullptr))) {
                // The format must match what update() passes: 16-bit stereo at kLoopbackRate. The
                // list ends with 0.
                const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                        ALC_STEREO_SOFT,
                                        ALC_FORMAT_TYPE_SOFT,
                                        ALC_SHORT_SOFT,
                                        ALC_FREQUENCY,
                                        kLoopbackRate,
                                        0};
                context = alcCreateContext(device, attrs);
                what = "OpenAL loopback, mixed into nothing";
            }
        }
#endif
        if (device && !context) {
            alcCloseDevice(device);
            device = nullptr;
        }
    }
    if (!device || !context || !alcMakeContextCurrent(context)) {
        // Release whatever was opened, the context before its device, as nothing has taken
        // ownership yet.
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        Log::warning("Sound: no sound device; playing silently");
        return makeSilentAudioDevice();
    }
    if (what)
        Log::warning(std::string("Sound: no sound device; playing silently (") + what + ")");
    else {
        const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        Log::info(std::string("Sound: OpenAL on ") + (name ? name : "the default device"));
    }
    // From here the object owns the context, now current, and the device, and closes both in its
    // destructor.
    return std::make_unique<OpenAlDevice>(device, context, render, dir);
}

} // namespace engine::gl
