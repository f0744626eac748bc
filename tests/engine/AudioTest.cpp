/*
 * Checks clip loading, sources, one-shots and voices without any sound hardware. Small silent WAV
 * files are written to a temporary folder, and the audio system plays them on a device that notes
 * each call and passes the voice calls on to the silent one. That silent device counts playing
 * time as frames pass, so the tests can tell when a clip ends by running frames. Volumes also
 * reach the device during a frame, so a changed setting is read back only after one has run.
 */
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Lowest byte first, as WAV files need, whatever the byte order of the machine: 8000 is 0x1F40 and
// goes out as 40 1F 00 00.
void put32(std::ofstream& f, uint32_t v) {
    const char b[4] = {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
    f.write(b, 4);
}
void put16(std::ofstream& f, uint16_t v) {
    const char b[2] = {char(v & 0xff), char(v >> 8 & 0xff)};
    f.write(b, 2);
}

/// A mono 16-bit WAV of `seconds` at 8000 Hz, with an extra chunk before "fmt ".
void writeWav(const std::filesystem::path& p, float seconds) {
    std::ofstream f(p, std::ios::binary);
    // At 0.25 s this is 2000 samples, and at two bytes each the data chunk holds 4000 bytes.
    const uint32_t samples = static_cast<uint32_t>(std::lround(seconds * 8000));
    const uint32_t data = samples * 2;
    f.write("RIFF", 4);
    // The size counts what follows this field: 4 for WAVE, 12 for the LIST chunk with its padding,
    // 24 for the format chunk and 8 plus the samples. One second gives 4 + 12 + 24 + 16008 =
    // 16048.
    put32(f, 4 + (8 + 3 + 1) + (8 + 16) + (8 + data));
    f.write("WAVE", 4);
    f.write("LIST", 4);
    // The size says 3 although 4 bytes follow, because chunks start at even offsets. A reader that
    // steps by the bare size lands one byte early and misses the format chunk.
    put32(f, 3);
    f.write("abc\0", 4); // odd size, padded
    f.write("fmt ", 4);
    put32(f, 16);
    // The format fields in order: uncompressed samples, one channel, 8000 samples a second, 16000
    // bytes a second, 2 bytes per sample frame, 16 bits per sample. The byte rate turns the data
    // size into the clip's length.
    put16(f, 1);
    put16(f, 1);
    put32(f, 8000);
    put32(f, 16000);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, data);
    for (uint32_t i = 0; i < samples; ++i) put16(f, 0);
}

/// Wraps the silent device and remembers what was pushed to each voice.
class RecordingDevice : public AudioDevice {
public:
    std::unique_ptr<AudioDevice> inner = makeSilentAudioDevice();
    // Entries stay after a voice has ended, so the keys are the ids started so far and a test can
    // ask each one whether it still sounds.
    std::map<int, float> volume;
    std::map<int, bool> paused;
    // Starts at -1, which no test sets as a volume, to show that nothing has been pushed yet.
    float listenerVolume = -1;
    int started = 0;
    float load(AudioClip& c) override { return inner->load(c); }
    // The id is the inner device's own, so the maps here and the silent voices can be asked with
    // the same number.
    int startVoice(const AudioClip& c, bool loop, float v, float pitch, Vec3 pos, bool spatial) override {
        ++started;
        int id = inner->startVoice(c, loop, v, pitch, pos, spatial);
        volume[id] = v;
        paused[id] = false;
        return id;
    }
    void setVoice(int id, float v, float pitch, Vec3 pos, bool p) override {
        volume[id] = v;
        paused[id] = p;
        inner->setVoice(id, v, pitch, pos, p);
    }
    void stopVoice(int id) override { inner->stopVoice(id); }
    bool voicePlaying(int id) override { return inner->voicePlaying(id); }
    // Kept here only and not passed on; the position and rotation are dropped.
    void setListener(Vec3, Quat, float v) override { listenerVolume = v; }
    void update(float dt) override { inner->update(dt); }
};

struct AudioFixture : ::testing::Test {
    World world;
    AudioSystem* audio = nullptr;
    RecordingDevice* device = nullptr;
    std::filesystem::path dir;

    void SetUp() override {
        Time::reset();
        Log::setEcho(false);
        Log::clear();
        // The listener volume is static, so it is set before each test and put back afterwards to
        // keep one test's value out of the next.
        AudioListener::volume = 1;
        auto d = std::make_unique<RecordingDevice>();
        // Taken before the move, which leaves d empty. The pointer stays good because the world
        // owns the system and the system owns the device.
        device = d.get();
        audio = &world.addSystem(std::make_unique<AudioSystem>(std::move(d)));
        // The running test's name is part of the folder, so tests run side by side do not remove
        // each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("vantorel_audio_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        writeWav(dir / "engine_loop.wav", 1.0f);
        writeWav(dir / "click.wav", 0.25f);
        audio->setAssetDir(dir.string());
    }
    void TearDown() override {
        // With an error code the removal does not throw, and a folder that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        AudioListener::volume = 1;
    }
    // The clip name goes without folder or extension. The object's name matters too, as it is what
    // a one-shot is recorded under.
    AudioSource& source(const std::string& name, const std::string& clip, bool loop = false) {
        auto& s = world.create(name).add<AudioSource>();
        s.clip = audio->clip(clip);
        s.loop = loop;
        return s;
    }
    void run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) world.frame(kFrame);
    }
};

} // namespace

TEST_F(AudioFixture, ClipLengthsComeFromTheWavHeader) {
    EXPECT_FLOAT_EQ(audio->clip("engine_loop")->length, 1.0f);
    EXPECT_FLOAT_EQ(audio->clip("click")->length, 0.25f);
    EXPECT_EQ(audio->clip("click"), audio->clip("click")) << "loaded once and shared";
    EXPECT_EQ(audio->clip("click")->path, (dir / "click.wav").string());
}

TEST_F(AudioFixture, MissingOrDamagedFilesPlaySilentlyWithOneLogLine) {
    {
        // The enclosing block closes the stream at its end, so the bytes are on disk before the
        // clip is asked for.
        std::ofstream bad(dir / "damaged.wav", std::ios::binary);
        // The length is given because the text holds zero bytes; without it the string would end
        // after the fifth character.
        const std::string cut("RIFF\x10\0\0\0WAVEfmt ", 16); // cut off inside the header
        bad.write(cut.data(), static_cast<std::streamsize>(cut.size()));
    }
    struct Case {
        const char* name;
        const char* logged;
    } cases[] = {{"no_such_clip", "no file"}, {"damaged", "damaged WAV header"}};
    for (const auto& k : cases) {
        Log::clear();
        AudioClipPtr c = audio->clip(k.name);
        audio->clip(k.name);
        // A clip that could not be read still lasts one second, so a source playing it behaves as
        // usual: on at 0.5 s, over at 1.1 s.
        EXPECT_FLOAT_EQ(c->length, 1) << k.name;
        EXPECT_TRUE(c->path.empty()) << k.name;
        ASSERT_EQ(Log::lines().size(), 1u) << k.name;
        EXPECT_NE(Log::lines()[0].find(k.logged), std::string::npos) << Log::lines()[0];
        auto& s = world.create(k.name).add<AudioSource>();
        s.clip = c;
        s.play();
        run(0.5f);
        EXPECT_TRUE(s.isPlaying()) << k.name;
        run(0.6f);
        EXPECT_FALSE(s.isPlaying()) << k.name;
    }
}

TEST_F(AudioFixture, ASilentClipEndsAfterItsLength) {
    AudioSource& s = source("voice", "engine_loop");
    s.play();
    EXPECT_TRUE(s.isPlaying());
    // 59 frames are just short of the clip's second. The next frame reaches it exactly, and
    // reaching the length already counts as the end.
    run(59 * kFrame);
    EXPECT_TRUE(s.isPlaying());
    world.frame(kFrame); // 60 frames: exactly one second
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 1);

    // Pitch 2 plays it in half the time.
    s.pitch = 2;
    s.play();
    // At double pitch 0.45 s use up 0.9 s of the clip; the next 0.1 s takes it to 1.1 s and past
    // the end.
    run(0.45f);
    EXPECT_TRUE(s.isPlaying());
    run(0.1f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioFixture, PauseHoldsThePlaceAndPlayOrUnPauseResumes) {
    AudioSource& s = source("music", "engine_loop");
    s.play();
    run(0.5f);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    // Five seconds of pause may not count: after resuming, 0.5 + 0.4 s is still inside the clip.
    run(5);
    s.unPause();
    EXPECT_TRUE(s.isPlaying());
    run(0.4f);
    EXPECT_TRUE(s.isPlaying());
    s.pause();
    s.play(); // resumes a paused source, as the sound checks rely on
    EXPECT_FALSE(s.isPaused());
    run(0.15f);
    EXPECT_FALSE(s.isPlaying()) << "0.5 + 0.4 + 0.15 s: past the end";

    // Play on a playing source starts it again from the beginning.
    s.play();
    run(0.5f);
    s.play();
    // 0.5 + 0.75 s would be past the end, so the source can only be playing if the second play
    // started over.
    run(0.75f);
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    s.unPause(); // nothing to resume
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioFixture, LoopsKeepPlaying) {
    AudioSource& s = source("engine", "engine_loop", true);
    s.play();
    run(3.5f);
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioFixture, OneShotsAreRecordedAndLayered) {
    AudioSource& s = source("PlaySound", "engine_loop", true);
    s.volume = 0.5f;
    s.play();
    auto click = audio->clip("click");
    s.playOneShot(click, 0.8f);
    s.playOneShot(click);
    AudioSystem::playClipAtPoint(click, {1, 2, 3}, 0.7f);
    // A missing clip is ignored here and leaves no entry in the record.
    AudioSystem::playClipAtPoint(nullptr, {}, 1);
    s.playOneShot(nullptr);
    ASSERT_EQ(audio->oneShots().size(), 3u);
    EXPECT_EQ(audio->oneShots()[0].clip, "click");
    EXPECT_EQ(audio->oneShots()[0].source, "PlaySound");
    // The recorded volume is the source's times the call's: 0.5 * 0.8 = 0.4. A clip played at a
    // point has no source, so its name is empty and its own volume stands.
    EXPECT_FLOAT_EQ(audio->oneShots()[0].volume, 0.4f);
    EXPECT_EQ(audio->oneShots()[2].source, "");
    EXPECT_FLOAT_EQ(audio->oneShots()[2].volume, 0.7f);
    EXPECT_EQ(audio->countOneShots("click"), 3);
    EXPECT_EQ(s.oneShotCount(), 3);
    EXPECT_EQ(s.lastOneShot(), "click");
    EXPECT_EQ(device->started, 4) << "the loop and three one-shots";

    s.stop(); // one-shots are not stopped with the source
    run(0.1f);
    int sounding = 0;
    // Asks each voice ever started. The stopped loop no longer counts, while the three clicks are
    // at 0.1 of their 0.25 s.
    for (const auto& [id, v] : device->volume) sounding += device->voicePlaying(id);
    EXPECT_EQ(sounding, 3);
    run(0.2f);
    sounding = 0;
    for (const auto& [id, v] : device->volume) sounding += device->voicePlaying(id);
    EXPECT_EQ(sounding, 0) << "0.25 s clips have ended";

    // The record is bounded: the oldest entries go first.
    audio->clearOneShots();
    // Ten more than fit. The first has a name of its own, so its absence afterwards shows which
    // end was dropped.
    for (size_t i = 0; i < AudioSystem::kMaxOneShots + 10; ++i)
        audio->recordOneShot(i == 0 ? "first" : "x", "", 1);
    EXPECT_EQ(audio->oneShots().size(), AudioSystem::kMaxOneShots);
    EXPECT_EQ(audio->countOneShots("first"), 0);
}

TEST_F(AudioFixture, MuteVolumeAndListenerReachTheDevice) {
    AudioSource& s = source("engine", "engine_loop", true);
    s.volume = 0.6f;
    s.play();
    world.frame(kFrame);
    ASSERT_EQ(device->volume.size(), 1u);
    // Only one voice has been started, so the first key is its id, and it must stay the same
    // through muting and volume changes.
    const int voice = device->volume.begin()->first;
    EXPECT_FLOAT_EQ(device->volume[voice], 0.6f);
    s.mute = true;
    world.frame(kFrame);
    EXPECT_FLOAT_EQ(device->volume[voice], 0);
    EXPECT_TRUE(s.isPlaying()) << "muted sources keep time";
    s.mute = false;
    s.volume = 0.3f;
    world.frame(kFrame);
    EXPECT_FLOAT_EQ(device->volume[voice], 0.3f);
    AudioListener::volume = 0.25f;
    world.frame(kFrame);
    EXPECT_FLOAT_EQ(device->listenerVolume, 0.25f);
}

TEST_F(AudioFixture, SwitchedOffSourcesFallSilentAndCarryOnWhenShown) {
    AudioSource& s = source("plane", "engine_loop");
    s.play();
    run(0.5f);
    s.gameObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio->liveCount(), 0u);
    // Time spent switched off does not move the clip: it resumes at 0.5, is at 0.9 after 0.4 s and
    // over after 0.2 s more.
    run(3);
    s.play(); // a switched-off source does not start
    s.gameObject().setActive(true);
    EXPECT_TRUE(s.isPlaying()) << "carries on where it was";
    run(0.4f);
    EXPECT_TRUE(s.isPlaying());
    run(0.2f);
    EXPECT_FALSE(s.isPlaying());
    // Both calls of play() are counted, including the one made while the source was off.
    EXPECT_EQ(s.playCount(), 2);

    // playOnAwake starts a source each time it is switched on.
    AudioSource& a = source("music", "engine_loop", true);
    a.playOnAwake = true;
    EXPECT_FALSE(a.isPlaying());
    world.frame(kFrame);
    EXPECT_TRUE(a.isPlaying());
    a.gameObject().setActive(false);
    // Stopped while off, so there is nothing to carry on with and only playOnAwake can make it
    // sound again.
    a.stop();
    a.gameObject().setActive(true);
    world.frame(kFrame);
    EXPECT_TRUE(a.isPlaying());

    // Destroying a source stops its voice.
    world.destroy(a.gameObject());
    world.frame(kFrame);
    int sounding = 0;
    for (const auto& [id, v] : device->volume) sounding += device->voicePlaying(id);
    EXPECT_EQ(sounding, 0);
}

TEST(SilentAudioDevice, VoicesAreNotConfusedAfterReuse) {
    auto d = makeSilentAudioDevice();
    AudioClip c;
    c.name = "c";
    c.length = 0.1f;
    const int a = d->startVoice(c, false, 1, 1, {}, false);
    d->update(0.2f);
    EXPECT_FALSE(d->voicePlaying(a));
    const int b = d->startVoice(c, false, 1, 1, {}, false);
    // Ids must differ even when the storage is reused; otherwise whoever still holds the old id
    // would read or stop the new voice.
    EXPECT_NE(a, b) << "a reused slot gets a new id";
    EXPECT_FALSE(d->voicePlaying(a));
    EXPECT_TRUE(d->voicePlaying(b));
    d->stopVoice(a); // stale id: no effect on the new voice
    EXPECT_TRUE(d->voicePlaying(b));
    d->setVoice(b, 1, 0, {}, false); // pitch 0 stands still
    d->update(5);
    EXPECT_TRUE(d->voicePlaying(b));
    EXPECT_FALSE(d->voicePlaying(-1));
}
