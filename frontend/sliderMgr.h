// Holds the build number of the scene that SplashManager loads.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"

#include <cstdint>

class sliderMgr : public engine::Behaviour {
    ENGINE_COMPONENT(sliderMgr)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        int32_t levelIndex = 1;
    };
    static inline engine::ClassState<State> state;

    /// Build number of the scene the asynchronous loader loads: 1 is "Menu".
    static inline int32_t& levelIndex = state.levelIndex;

    static void staticFields(engine::Fields& f);
};
