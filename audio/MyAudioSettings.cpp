#include "audio/MyAudioSettings.h"

#include "engine/audio/Audio.h"
#include "engine/prefs/Prefs.h"
#include "game/SavedKeys.h"

using engine::Prefs;

namespace {
// 1 - v without overflow for a tampered INT32_MIN (it wraps, as the stored value may).
int32_t flipped(int32_t v) {
    return static_cast<int32_t>(1u - static_cast<uint32_t>(v));
}
} // namespace

int32_t MyAudioSettings::ToggleSaveSoundEffectsSettings() {
    Prefs::setInt(keys::SFX, flipped(soundEffects));
    // A switch change must survive the program being killed right after.
    Prefs::flush();
    return Prefs::getInt(keys::SFX);
}

int32_t MyAudioSettings::ToggleSaveBackgroundSoundSettings() {
    Prefs::setInt(keys::BackgroundSound, flipped(background));
    Prefs::flush();
    return Prefs::getInt(keys::BackgroundSound);
}

void MyAudioSettings::awake() {
    // Silence while the switches are loaded, so nothing sounds with the wrong setting.
    engine::AudioListener::volume = 0;
    if (Prefs::hasKey(keys::SFX)) soundEffects = Prefs::getInt(keys::SFX);
    if (Prefs::hasKey(keys::BackgroundSound)) background = Prefs::getInt(keys::BackgroundSound);
    engine::AudioListener::volume = 1;
}

void MyAudioSettings::staticFields(engine::Fields& f) {
    f("soundEffects", soundEffects);
    f("background", background);
}
