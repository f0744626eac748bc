// The sound player and the two sound switches, in scene "Level1".
#include "Level1Fixture.h"

#include "engine/render/Render.h"

#include <climits>
#include <functional>

using namespace gametest;
using engine::Prefs;

namespace {

class SoundTest : public MissionTest {
protected:
    // This counts what the audio system has recorded since the last clearOneShots(), whichever
    // object played it.
    int oneShots() { return static_cast<int>(audio().oneShots().size()); }
    // The music is taken as the first entry of the player's list; at() throws if that list is
    // empty instead of reading past its end.
    engine::AudioSource& music() { return *sound().awakeAudioSources.at(0); }
};

// Every one-shot operation with the clip it plays.
const struct {
    // The operations are stored as member pointers, so one loop can call them all. The test
    // compares the recorded clips with this table by position.
    void (PlaySound::*op)();
    const char* clip;
} kOneShots[] = {
    {&PlaySound::PlayButtonSound, "buttonClickSound"},
    {&PlaySound::menubtnClickSoundftn, "menubtnClickSound"},
    {&PlaySound::storebtnClickSoundftn, "storebtnClickSound"},
    {&PlaySound::levelbtnClickSoundftn, "levelbtnClickSound"},
    {&PlaySound::dialogInsoundftn, "dialogInsound"},
    {&PlaySound::dialogoutsoundftn, "dialogoutsound"},
    {&PlaySound::PlayCrashSound, "explosionSound"},
    {&PlaySound::PlaysplashSound, "splashSound"},
    {&PlaySound::PlayCollectSound, "collectSound"},
    {&PlaySound::PlayStarSound, "star_Sound"},
    {&PlaySound::PlayWelldoneSound, "Welldone"},
    {&PlaySound::PlayFailedSound, "mission_failed"},
    {&PlaySound::PlayCompleteSound, "mission_complete"},
    {&PlaySound::PlayGearInSound, "landing_in"},
    {&PlaySound::PlayGearOutSound, "landing_out"},
    {&PlaySound::PlayFollowRouteSound, "follow_route_line"},
    {&PlaySound::PlayOutOfRouteSound, "out_of_route"},
    {&PlaySound::PlayPassThroughSound, "pass_through_squares"},
    {&PlaySound::PlayIncreaseSpeedSound, "increase_speed"},
    {&PlaySound::PlayLandedSuccessfullySound, "LandedSuccessfully"},
    {&PlaySound::PlaySlowSpeedSound, "slow_speed_down"},
    {&PlaySound::PlayLovely_seaside_Sound, "lovely_seaside"},
    {&PlaySound::PlayDont_WorrySound, "dont_worry"},
    {&PlaySound::PlayO_myGoshSound, "oh_my_gosh"},
    {&PlaySound::PlayThe_Engine_blownSound, "the_engine_is_almost_to_blow"},
    {&PlaySound::PlayI_will_trySound, "i_will_try_my_best"},
};

class EffectsSwitch : public SoundTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(EffectsSwitch, OnOnlyAtExactlyOne) {
    const int32_t value = GetParam();
    const bool on = value == 1;
    load();
    seconds(0.5f); // loops started
    // The switch is set after loading, because the start of a scene reads the saved value into it.
    // Clearing the one-shots then drops anything the intro has already played.
    MyAudioSettings::soundEffects = value;
    audio().clearOneShots();
    for (const auto& s : kOneShots) (sound().*s.op)();
    if (on) {
        // An assertion, not an expectation: the loop below indexes the recorded list and must not
        // run if it is shorter than the table.
        ASSERT_EQ(oneShots(), static_cast<int>(std::size(kOneShots)));
        for (size_t i = 0; i < std::size(kOneShots); ++i) {
            EXPECT_EQ(audio().oneShots()[i].clip, kOneShots[i].clip);
            EXPECT_FLOAT_EQ(audio().oneShots()[i].volume, 1.0f);
        }
    } else {
        EXPECT_EQ(oneShots(), 0);
    }
    // Two calls are needed because each check looks after its own loops: the first covers the
    // engine sound, the second plane_fly.
    sound().PlaneSoundCheck();
    sound().flySoundCheck();
    EXPECT_EQ(heli().engineAudio->isPaused(), !on);
    EXPECT_EQ(heli().brakeSound->isPaused(), !on);
    EXPECT_EQ(heli().plane_fly->isPaused(), !on);
    // Music follows its own switch.
    EXPECT_TRUE(music().isPlaying());
}

// 2 and -1 show that the switch is compared with 1 and not merely tested for being non-zero.
INSTANTIATE_TEST_SUITE_P(Sound, EffectsSwitch, ::testing::Values(0, 1, 2, -1));

TEST_F(SoundTest, OneShotsOverlapAndIgnoreTheLoopControls) {
    load();
    frames(1); // before the 0.2 s start delay: the link already works
    sound().PlayCollectSound();
    sound().PlayCollectSound();
    // Pausing the flight loops must not cut off or forget the two collect sounds already played,
    // so the count stays at 2.
    sound().flySound_Pause();
    EXPECT_EQ(audio().countOneShots("collectSound"), 2);
}

TEST_F(SoundTest, LoopsStartAfterTheStartDelay) {
    load();
    seconds(0.1f);
    EXPECT_FALSE(music().isPlaying());
    EXPECT_FALSE(heli().brakeSound->isPlaying());
    // The two waits put the checks at 0.1 and 0.3 seconds, on either side of the 0.2 second delay.
    seconds(0.2f);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_TRUE(heli().brakeSound->isPlaying());
    EXPECT_TRUE(heli().plane_fly->isPlaying());
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1);
}

TEST_F(SoundTest, PauseTwiceThenEachCheckBringsBackItsOwnList) {
    load();
    seconds(0.5f);
    sound().flySound_Pause();
    // Pauses do not add up: after two of them a single check is enough to bring a loop back.
    sound().flySound_Pause();
    sound().PlaneSoundCheck();
    EXPECT_TRUE(heli().engineAudio->isPlaying());
    EXPECT_TRUE(heli().plane_fly->isPaused());
    sound().flySoundCheck();
    EXPECT_TRUE(heli().plane_fly->isPlaying());
    EXPECT_TRUE(music().isPlaying()) << "a pause leaves the music alone";
}

TEST_F(SoundTest, BrakeSmokeIgnoresTheSwitches) {
    load();
    seconds(0.5f);
    // Turned off after loading so that it holds during the call. Smoke and the tyre sound must
    // start regardless, unlike the one-shots, which fall silent with this switch.
    MyAudioSettings::soundEffects = 0;
    sound().PlayBrakeSound();
    for (auto* o : {&sound().frontTyresSmoke, &sound().leftTyresSmoke, &sound().rightTyresSmoke})
        EXPECT_TRUE((*o)->get<engine::ParticleSystem>()->isPlaying()) << (*o)->name;
    EXPECT_TRUE(sound().leftTyresSmoke->get<engine::AudioSource>()->isPlaying());
}

// saved counts only when savedKey is true; otherwise the key is never written and inMemory
// decides.
struct MusicCase {
    const char* name;
    bool savedKey;
    int32_t saved;
    int32_t inMemory;
    bool plays;
};

class MusicAtSceneStart : public SoundTest, public ::testing::WithParamInterface<MusicCase> {};

// The menu switches music off in memory only; the next scene reads the saved switch.
TEST_P(MusicAtSceneStart, TheSavedSwitchWinsOverTheMenusMemory) {
    const MusicCase& c = GetParam();
    if (c.savedKey) Prefs::setInt(keys::BackgroundSound, c.saved);
    MyAudioSettings::background = c.inMemory;
    load();
    seconds(0.5f);
    EXPECT_EQ(music().isPlaying(), c.plays);
    // Loading copies a saved value over the one in memory exactly as it stands, and leaves memory
    // alone when there is no key. In the last case 7 is therefore kept as 7, and the music stays
    // off because it is not 1.
    EXPECT_EQ(MyAudioSettings::background, c.savedKey ? c.saved : c.inMemory);
}

INSTANTIATE_TEST_SUITE_P(Sound, MusicAtSceneStart,
                         ::testing::Values(MusicCase{"savedOn", true, 1, 0, true},
                                           MusicCase{"savedOff", true, 0, 1, false},
                                           MusicCase{"noKeyMemoryOff", false, 0, 0, false},
                                           MusicCase{"tampered", true, 7, 1, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SoundTest, SettingsLoadBothSavedSwitchesAtCreation) {
    Prefs::setInt(keys::SFX, 0);
    Prefs::setInt(keys::BackgroundSound, 0);
    load();
    frames(1);
    EXPECT_EQ(MyAudioSettings::soundEffects, 0);
    EXPECT_EQ(MyAudioSettings::background, 0);
    seconds(0.5f);
    // Nothing is cleared first, so this covers the whole start of the mission with effects
    // switched off.
    EXPECT_EQ(oneShots(), 0) << "the intro prompt is silent too";
}

TEST_F(SoundTest, TogglesStoreTheFlipAndLeaveTheSwitchToTheCaller) {
    load();
    MyAudioSettings::soundEffects = 1;
    // The result is 1 minus the current value, both returned and saved, while the value in memory
    // stays at 1. A caller that wants the change to be heard must assign the result itself.
    EXPECT_EQ(MyAudioSettings::ToggleSaveSoundEffectsSettings(), 0);
    EXPECT_EQ(Prefs::getInt(keys::SFX), 0);
    EXPECT_EQ(MyAudioSettings::soundEffects, 1);
    MyAudioSettings::background = 0;
    EXPECT_EQ(MyAudioSettings::ToggleSaveBackgroundSoundSettings(), 1);
    EXPECT_EQ(Prefs::getInt(keys::BackgroundSound), 1);
    // A tampered switch flips without overflowing.
    MyAudioSettings::soundEffects = INT32_MIN;
    // 1 minus INT32_MIN is 2147483649, too large for a signed 32-bit value. Worked out unsigned it
    // wraps to 0x80000001, which converts back to -2147483647.
    EXPECT_EQ(MyAudioSettings::ToggleSaveSoundEffectsSettings(), static_cast<int32_t>(1u - 0x80000000u));
}

TEST_F(SoundTest, UpdateValuesFromPrefsReadsOnlyKeysThatExist) {
    load();
    frames(1);
    // 5 and 6 are values that the game does not save here, so finding them unchanged proves that a
    // missing key does not put a default in their place.
    MyAudioSettings::soundEffects = 5;
    MyAudioSettings::background = 6;
    sound().UpdateValuesFromPrefs();
    EXPECT_EQ(MyAudioSettings::soundEffects, 5);
    EXPECT_EQ(MyAudioSettings::background, 6);
    Prefs::setInt(keys::SFX, 1);
    sound().UpdateValuesFromPrefs();
    EXPECT_EQ(MyAudioSettings::soundEffects, 1);
    EXPECT_EQ(MyAudioSettings::background, 6);
}

TEST_F(SoundTest, PlayEffectAndPlayClipAtPoint) {
    load();
    seconds(0.5f);
    engine::AudioSource& src = *heli().brakeSound;
    const auto boom = sound().explosionSound;
    // The source may have played one-shots before this point, so the checks below compare against
    // this count instead of expecting fixed totals.
    const int before = src.oneShotCount();
    PlaySound::PlayEffect(&src, boom, 0.5f, false);
    EXPECT_EQ(src.oneShotCount(), before + 1);
    EXPECT_EQ(src.lastOneShot(), "explosionSound");
    PlaySound::PlayOneShot(&src, nullptr, 0.5f, false); // falls back to the source's own clip
    EXPECT_EQ(src.lastOneShot(), "wind");
    // Looping: the source plays its own clip, the argument is ignored.
    const int plays = src.playCount();
    // A looping call shows up in playCount and not among the one-shots, which is why the one-shot
    // count stays at two above the start.
    PlaySound::PlayEffect(&src, boom, 1, true);
    EXPECT_EQ(src.playCount(), plays + 1);
    EXPECT_EQ(src.oneShotCount(), before + 2);

    audio().clearOneShots();
    // This sound belongs to no source of the aircraft. It appears in the audio system's own list,
    // with the volume that was passed in.
    sound().PlayClipAtPoint(boom, {1, 2, 3}, 0.25f);
    ASSERT_EQ(oneShots(), 1);
    EXPECT_FLOAT_EQ(audio().oneShots()[0].volume, 0.25f);
    // With effects off both ways of playing must do nothing, so the list stays at one entry and
    // the source's count does not move.
    MyAudioSettings::soundEffects = 0;
    sound().PlayClipAtPoint(boom, {1, 2, 3}, 0.25f);
    PlaySound::PlayEffect(&src, boom, 0.5f, false);
    EXPECT_EQ(oneShots(), 1);
    EXPECT_EQ(src.oneShotCount(), before + 2);
}

} // namespace
