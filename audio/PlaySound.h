// The one place that plays the game's prompts, clicks and event sounds, and starts,
// pauses and resumes a scene's music, aircraft and flight loops. Each scene that plays
// sounds holds one; other classes call it through `instance` (and check the link).
//
// Every operation honours the switches of MyAudioSettings, except the brake's tyre smoke.
#pragma once

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/Session.h"

#include <vector>

class PlaySound : public engine::Behaviour {
    ENGINE_COMPONENT(PlaySound)
public:
    // ---- fields, in declaration order ----
    /// One-shots play at this object's world position (the scene's camera).
    engine::ObjectRef camera;
    std::vector<engine::Handle<engine::AudioSource>> awakeAudioSources;
    std::vector<engine::Handle<engine::AudioSource>> PlaneAudioSources;
    std::vector<engine::Handle<engine::AudioSource>> FlyAudioSources;
    engine::AudioClipPtr buttonClickSound;
    engine::AudioClipPtr menubtnClickSound;
    engine::AudioClipPtr storebtnClickSound;
    engine::AudioClipPtr levelbtnClickSound;
    engine::AudioClipPtr dialogInsound;
    engine::AudioClipPtr dialogoutsound;
    engine::AudioClipPtr explosionSound;
    engine::AudioClipPtr splashSound;
    engine::AudioClipPtr collectSound;
    engine::AudioClipPtr star_Sound;
    engine::AudioClipPtr landing_in;
    engine::AudioClipPtr landing_out;
    engine::AudioClipPtr LandedSuccessfully;
    engine::AudioClipPtr mission_complete;
    engine::AudioClipPtr mission_failed;
    engine::AudioClipPtr follow_route_line;
    engine::AudioClipPtr out_of_route;
    engine::AudioClipPtr pass_through_squares;
    engine::AudioClipPtr slow_speed_down;
    engine::AudioClipPtr increase_speed;
    engine::AudioClipPtr Welldone;
    /// Not played by any operation: the brake uses the tyre object's own source.
    engine::AudioClipPtr brake;
    /// Tyre-smoke objects with particle effects; the left one also holds the brake's source.
    engine::ObjectRef frontTyresSmoke, leftTyresSmoke, rightTyresSmoke;
    engine::AudioClipPtr lovely_seaside;
    engine::AudioClipPtr dont_worry;
    engine::AudioClipPtr oh_my_gosh;
    engine::AudioClipPtr the_engine_is_almost_to_blow;
    engine::AudioClipPtr i_will_try_my_best;

    static inline engine::Handle<PlaySound>& instance = game::session.sound;

    // ---- hooks ----
    void awake() override;
    void start() override;

    // ---- one-shots ----
    void PlayButtonSound();
    void menubtnClickSoundftn();
    void storebtnClickSoundftn();
    void levelbtnClickSoundftn();
    void dialogInsoundftn();
    void dialogoutsoundftn();
    void PlayCrashSound();
    void PlaysplashSound();
    void PlayCollectSound();
    void PlayStarSound();
    void PlayWelldoneSound();
    void PlayFailedSound();
    void PlayCompleteSound();
    void PlayGearInSound();
    void PlayGearOutSound();
    void PlayFollowRouteSound();
    void PlayOutOfRouteSound();
    void PlayPassThroughSound();
    void PlayIncreaseSpeedSound();
    void PlayLandedSuccessfullySound();
    void PlaySlowSpeedSound();
    void PlayLovely_seaside_Sound();
    void PlayDont_WorrySound();
    void PlayO_myGoshSound();
    void PlayThe_Engine_blownSound();
    void PlayI_will_trySound();

    // ---- loops ----
    void BgMusicCheck();
    void PlaneSoundCheck();
    void flySoundCheck();
    void flySound_Pause();
    void PauseBgMusic();
    /// Tyre smoke and the brake's source, whatever the switches.
    void PlayBrakeSound();

    // ---- others ----
    void PlayClipAtPoint(const engine::AudioClipPtr& clip, engine::Vec3 position, float volume);
    static void PlayEffect(engine::AudioSource* audioSrc, const engine::AudioClipPtr& clip, float volume,
                           bool loop);
    static void PlayOneShot(engine::AudioSource* audioSrc, const engine::AudioClipPtr& clip, float volume,
                            bool loop);
    void UpdateValuesFromPrefs();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

private:
    void startDelay();
    void playOnce(const engine::AudioClipPtr& clip);
    static void playAll(std::vector<engine::Handle<engine::AudioSource>>& list);
    static void pauseAll(std::vector<engine::Handle<engine::AudioSource>>& list);
};
