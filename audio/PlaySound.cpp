/*
 * Plays a scene's one-shot sounds and runs its three groups of looping sources, guided by the two
 * switches in MyAudioSettings. One-shots go through playOnce, which checks the effects switch and
 * plays the clip at the camera. The loop methods choose between playAll and pauseAll for a list,
 * reading the switch at the moment of the call, so a changed switch reaches running loops only
 * when a check method is called afterwards. On startup awake publishes the object through
 * `instance`, then start schedules startDelay, which brings all three groups into line. The last
 * part lists fields and argument-free methods by name for the engine.
 */
#include "audio/PlaySound.h"

#include "audio/MyAudioSettings.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "game/SavedKeys.h"

using engine::AudioClipPtr;
using engine::AudioSource;
using engine::Handle;
using engine::Prefs;

void PlaySound::awake() {
    // `instance` is a reference to game::session.sound, so this assignment changes the session's
    // own handle. If another PlaySound awakes later, it replaces this one.
    instance = this;
    // Only the music switch is reloaded here; effects keep their value from earlier scenes.
    if (Prefs::hasKey(keys::BackgroundSound))
        MyAudioSettings::background = Prefs::getInt(keys::BackgroundSound);
}

void PlaySound::start() {
    // The loops are left untouched until the delay is over. startDelay reads the switches when it
    // runs, so a change made during the wait still counts.
    invoke(&PlaySound::startDelay, 0.2f);
}

// Gives each loop group its first play or pause, then raises the listener volume, so the loops are
// already in their proper state when full volume is set.
void PlaySound::startDelay() {
    BgMusicCheck();
    PlaneSoundCheck();
    flySoundCheck();
    engine::AudioListener::volume = 1;
}

// ---- one-shots ------------------------------------------------------------------------

void PlaySound::playOnce(const AudioClipPtr& clip) {
    // The switch must hold exactly 1: a stored 2 or -1 counts as off. An unset clip is skipped
    // quietly, so the one-shot methods need no checks of their own.
    if (!MyAudioSettings::effectsOn() || !clip) return;
    // Free-standing, so the loop controls never pause it and calls overlap.
    const engine::Vec3 at = camera ? camera->transform().position() : engine::Vec3{};
    // Past the guard soundEffects can only be 1, so the volume here is always 1.0. With no camera
    // linked, the sound is placed at the default Vec3.
    engine::AudioSystem::playClipAtPoint(clip, at, static_cast<float>(MyAudioSettings::soundEffects));
}

// This and the one-shots below differ only in the clip they hand to playOnce, which reads the
// switch anew on each call.
void PlaySound::PlayButtonSound() {
    playOnce(buttonClickSound);
}
void PlaySound::menubtnClickSoundftn() {
    playOnce(menubtnClickSound);
}
void PlaySound::storebtnClickSoundftn() {
    playOnce(storebtnClickSound);
}
void PlaySound::levelbtnClickSoundftn() {
    playOnce(levelbtnClickSound);
}
void PlaySound::dialogInsoundftn() {
    playOnce(dialogInsound);
}
void PlaySound::dialogoutsoundftn() {
    playOnce(dialogoutsound);
}
void PlaySound::PlayCrashSound() {
    playOnce(explosionSound);
}
void PlaySound::PlaysplashSound() {
    playOnce(splashSound);
}
void PlaySound::PlayCollectSound() {
    playOnce(collectSound);
}
void PlaySound::PlayStarSound() {
    playOnce(star_Sound);
}
void PlaySound::PlayWelldoneSound() {
    playOnce(Welldone);
}
void PlaySound::PlayFailedSound() {
    playOnce(mission_failed);
}
void PlaySound::PlayCompleteSound() {
    playOnce(mission_complete);
}
// Uses landing_in, a separate clip from LandedSuccessfully, which has its own method below.
void PlaySound::PlayGearInSound() {
    playOnce(landing_in);
}
void PlaySound::PlayGearOutSound() {
    playOnce(landing_out);
}
void PlaySound::PlayFollowRouteSound() {
    playOnce(follow_route_line);
}
void PlaySound::PlayOutOfRouteSound() {
    playOnce(out_of_route);
}
void PlaySound::PlayPassThroughSound() {
    playOnce(pass_through_squares);
}
void PlaySound::PlayIncreaseSpeedSound() {
    playOnce(increase_speed);
}
void PlaySound::PlayLandedSuccessfullySound() {
    playOnce(LandedSuccessfully);
}
void PlaySound::PlaySlowSpeedSound() {
    playOnce(slow_speed_down);
}
void PlaySound::PlayLovely_seaside_Sound() {
    playOnce(lovely_seaside);
}
void PlaySound::PlayDont_WorrySound() {
    playOnce(dont_worry);
}
void PlaySound::PlayO_myGoshSound() {
    playOnce(oh_my_gosh);
}
void PlaySound::PlayThe_Engine_blownSound() {
    playOnce(the_engine_is_almost_to_blow);
}
void PlaySound::PlayI_will_trySound() {
    playOnce(i_will_try_my_best);
}

// ---- loops ------------------------------------------------------------------------------

void PlaySound::playAll(std::vector<Handle<AudioSource>>& list) {
    for (auto& h : list) {
        AudioSource* s = h.get();
        // An empty link is passed over, so one missing source does not keep the rest of the list
        // from playing.
        if (!s) continue;
        // Resume a paused loop where it stopped; leave a running one alone.
        if (s->isPaused())
            s->unPause();
        else if (!s->isPlaying())
            s->play();
    }
}

// Pauses rather than stops, which is what lets playAll pick a loop up again from the same place.
void PlaySound::pauseAll(std::vector<Handle<AudioSource>>& list) {
    for (auto& h : list)
        if (AudioSource* s = h.get()) s->pause();
}

// Works from the value in memory, not the saved one. After ToggleSaveBackgroundSoundSettings turns
// 1 into 0, the caller must assign the returned 0 to `background` before calling this, or the
// music keeps playing.
void PlaySound::BgMusicCheck() {
    if (MyAudioSettings::musicOn())
        playAll(awakeAudioSources);
    else
        pauseAll(awakeAudioSources);
}

// The aircraft loops follow the effects switch, not the music one, so turning music off leaves
// them running.
void PlaySound::PlaneSoundCheck() {
    if (MyAudioSettings::effectsOn())
        playAll(PlaneAudioSources);
    else
        pauseAll(PlaneAudioSources);
}

// Same switch as PlaneSoundCheck but a separate list, so either group can be resumed without the
// other.
void PlaySound::flySoundCheck() {
    if (MyAudioSettings::effectsOn())
        playAll(FlyAudioSources);
    else
        pauseAll(FlyAudioSources);
}

// Pauses both groups without looking at or changing the switch. Undoing it takes both
// flySoundCheck and PlaneSoundCheck, since each resumes only its own list.
void PlaySound::flySound_Pause() {
    pauseAll(FlyAudioSources);
    pauseAll(PlaneAudioSources);
}

// The music switch keeps its value, so a later BgMusicCheck resumes the music if it is still on.
void PlaySound::PauseBgMusic() {
    pauseAll(awakeAudioSources);
}

// Each object and each component is tested separately, so a missing one drops only its own smoke
// or sound.
void PlaySound::PlayBrakeSound() {
    // The tyres smoke and screech whatever the switches say.
    for (const engine::ObjectRef* o : {&frontTyresSmoke, &leftTyresSmoke, &rightTyresSmoke})
        if (*o)
            if (auto* ps = (*o)->get<engine::ParticleSystem>()) ps->play();
    // Only the left object's source is started, so one call gives one screech for all the tyres.
    if (leftTyresSmoke)
        if (auto* src = leftTyresSmoke->get<AudioSource>()) src->play();
}

// ---- others ---------------------------------------------------------------------------

void PlaySound::PlayClipAtPoint(const AudioClipPtr& clip, engine::Vec3 position, float volume) {
    // Same guard as playOnce, but the caller chooses the place and the volume.
    if (!MyAudioSettings::effectsOn() || !clip) return;
    engine::AudioSystem::playClipAtPoint(clip, position, volume);
}

// Static, so it works without a PlaySound in the scene; the effects switch still applies.
void PlaySound::PlayEffect(AudioSource* audioSrc, const AudioClipPtr& clip, float volume, bool loop) {
    if (!MyAudioSettings::effectsOn() || !audioSrc) return;
    // In this branch neither `clip` nor `volume` is passed on: the source plays as it is already
    // set up.
    if (loop) {
        audioSrc->play();
        return;
    }
    // The given clip wins, and the source's own clip is the fallback. If both are unset, nothing
    // plays.
    if (clip)
        audioSrc->playOneShot(clip, volume);
    else if (audioSrc->clip)
        audioSrc->playOneShot(audioSrc->clip, volume);
}

void PlaySound::PlayOneShot(AudioSource* audioSrc, const AudioClipPtr& clip, float volume, bool loop) {
    PlayEffect(audioSrc, clip, volume, loop);
}

// Reloads both switches, whereas awake reloads only music. A key that was never saved leaves the
// current value alone. Loops do not react until the check methods are called, while the next
// one-shot sees the new effects value.
void PlaySound::UpdateValuesFromPrefs() {
    if (Prefs::hasKey(keys::BackgroundSound))
        MyAudioSettings::background = Prefs::getInt(keys::BackgroundSound);
    if (Prefs::hasKey(keys::SFX)) MyAudioSettings::soundEffects = Prefs::getInt(keys::SFX);
}

// ---- lists ------------------------------------------------------------------------------

void PlaySound::fields(engine::Fields& f) {
    // The entries follow the order of the declarations in the header; keep the two in step when
    // adding a field.
    f("camera", camera);
    f("awakeAudioSources", awakeAudioSources);
    f("PlaneAudioSources", PlaneAudioSources);
    f("FlyAudioSources", FlyAudioSources);
    f("buttonClickSound", buttonClickSound);
    f("menubtnClickSound", menubtnClickSound);
    f("storebtnClickSound", storebtnClickSound);
    f("levelbtnClickSound", levelbtnClickSound);
    f("dialogInsound", dialogInsound);
    f("dialogoutsound", dialogoutsound);
    f("explosionSound", explosionSound);
    f("splashSound", splashSound);
    f("collectSound", collectSound);
    f("star_Sound", star_Sound);
    f("landing_in", landing_in);
    f("landing_out", landing_out);
    f("LandedSuccessfully", LandedSuccessfully);
    f("mission_complete", mission_complete);
    f("mission_failed", mission_failed);
    f("follow_route_line", follow_route_line);
    f("out_of_route", out_of_route);
    f("pass_through_squares", pass_through_squares);
    f("slow_speed_down", slow_speed_down);
    f("increase_speed", increase_speed);
    f("Welldone", Welldone);
    f("brake", brake);
    f("frontTyresSmoke", frontTyresSmoke);
    f("leftTyresSmoke", leftTyresSmoke);
    f("rightTyresSmoke", rightTyresSmoke);
    f("lovely_seaside", lovely_seaside);
    f("dont_worry", dont_worry);
    f("oh_my_gosh", oh_my_gosh);
    f("the_engine_is_almost_to_blow", the_engine_is_almost_to_blow);
    f("i_will_try_my_best", i_will_try_my_best);
}

void PlaySound::operations(engine::Operations& o) {
    // The lambdas hold a bare `this`, so they must not be called after this object is gone.
    // Methods that take arguments, such as PlayClipAtPoint, are not listed.
    o("PlayButtonSound", [this] { PlayButtonSound(); });
    o("menubtnClickSoundftn", [this] { menubtnClickSoundftn(); });
    o("storebtnClickSoundftn", [this] { storebtnClickSoundftn(); });
    o("levelbtnClickSoundftn", [this] { levelbtnClickSoundftn(); });
    o("dialogInsoundftn", [this] { dialogInsoundftn(); });
    o("dialogoutsoundftn", [this] { dialogoutsoundftn(); });
    o("PlayCrashSound", [this] { PlayCrashSound(); });
    o("PlaysplashSound", [this] { PlaysplashSound(); });
    o("PlayCollectSound", [this] { PlayCollectSound(); });
    o("PlayStarSound", [this] { PlayStarSound(); });
    o("PlayWelldoneSound", [this] { PlayWelldoneSound(); });
    o("PlayFailedSound", [this] { PlayFailedSound(); });
    o("PlayCompleteSound", [this] { PlayCompleteSound(); });
    o("PlayGearInSound", [this] { PlayGearInSound(); });
    o("PlayGearOutSound", [this] { PlayGearOutSound(); });
    o("PlayFollowRouteSound", [this] { PlayFollowRouteSound(); });
    o("PlayOutOfRouteSound", [this] { PlayOutOfRouteSound(); });
    o("PlayPassThroughSound", [this] { PlayPassThroughSound(); });
    o("PlayIncreaseSpeedSound", [this] { PlayIncreaseSpeedSound(); });
    o("PlayLandedSuccessfullySound", [this] { PlayLandedSuccessfullySound(); });
    o("PlaySlowSpeedSound", [this] { PlaySlowSpeedSound(); });
    o("PlayLovely_seaside_Sound", [this] { PlayLovely_seaside_Sound(); });
    o("PlayDont_WorrySound", [this] { PlayDont_WorrySound(); });
    o("PlayO_myGoshSound", [this] { PlayO_myGoshSound(); });
    o("PlayThe_Engine_blownSound", [this] { PlayThe_Engine_blownSound(); });
    o("PlayI_will_trySound", [this] { PlayI_will_trySound(); });
    o("BgMusicCheck", [this] { BgMusicCheck(); });
    o("PlaneSoundCheck", [this] { PlaneSoundCheck(); });
    o("flySoundCheck", [this] { flySoundCheck(); });
    o("flySound_Pause", [this] { flySound_Pause(); });
    o("PauseBgMusic", [this] { PauseBgMusic(); });
    o("PlayBrakeSound", [this] { PlayBrakeSound(); });
    o("UpdateValuesFromPrefs", [this] { UpdateValuesFromPrefs(); });
}

void PlaySound::staticFields(engine::Fields& f) {
    // Since `instance` refers to the session's handle, this entry exposes that handle and not a
    // separate copy.
    f("instance", instance);
}
