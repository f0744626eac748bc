// The rescue-and-race mission of "Level5".
//
// STAND-IN: only the link, the fade requests, the two pictures the level flow shows and
// hides, and what the crash rules touch (the cash picture, the race planes); the
// mission itself comes with the "Level5" work.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <vector>

class level5handler : public engine::Behaviour {
    ENGINE_COMPONENT(level5handler)
public:
    engine::ObjectRef rescueBoatText;
    engine::ObjectRef fadingImg;
    engine::ObjectRef missionCompleteImg;
    /// The cash picture shown for a second after a pickup.
    engine::ObjectRef popupImg;
    /// The race's planes to pass, in order, and how many have been passed.
    std::vector<engine::ObjectRef> racePlanes;
    int32_t racePlaneCounter = 0;

    static inline engine::Handle<level5handler> instance;
    static inline bool fadein = false;
    static inline bool fadeout = false;

    void start() override { instance = this; }
    void fields(engine::Fields& f) override;
    static void staticFields(engine::Fields& f);
};
