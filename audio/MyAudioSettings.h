// The two sound switches, for the whole run of the program, and their saved copies.
// A switch is on only when it holds exactly 1 (a tampered store may hold anything).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"

#include <cstdint>

class MyAudioSettings : public engine::Behaviour {
    ENGINE_COMPONENT(MyAudioSettings)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        int32_t soundEffects = 1;
        int32_t background = 1;
    };
    static inline engine::ClassState<State> state;

    /// Effects: prompts, clicks, event sounds, aircraft and flight loops.
    static inline int32_t& soundEffects = state.soundEffects;
    /// Music loops.
    static inline int32_t& background = state.background;

    /// Store 1 - soundEffects under "SFX", flush, and return what is stored. The switch
    /// itself is left alone: the caller assigns the result.
    static int32_t ToggleSaveSoundEffectsSettings();
    /// The same for background and "BackgroundSound".
    static int32_t ToggleSaveBackgroundSoundSettings();

    static bool effectsOn() { return soundEffects == 1; }
    static bool musicOn() { return background == 1; }

    /// Loads the saved switches when the scene is created.
    void awake() override;
    static void staticFields(engine::Fields& f);
};
