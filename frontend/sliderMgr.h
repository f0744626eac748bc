// Holds the build number of the scene that SplashManager loads.
#pragma once

#include "engine/core/Behaviour.h"

#include <cstdint>

class sliderMgr : public engine::Behaviour {
    ENGINE_COMPONENT(sliderMgr)
public:
    /// Build number of the scene the asynchronous loader loads: 1 is "Menu".
    static inline int32_t levelIndex = 1;

    static void staticFields(engine::Fields& f);
};
