// The menu's store: aircraft, cash, energy.
//
// STAND-IN: only the class-level state the missions read lives here so far; the store
// itself (browsing, buying, the energy meter) comes with the menu scene.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <cstdint>

class Store_Manager : public engine::Behaviour {
    ENGINE_COMPONENT(Store_Manager)
public:
    /// The selected aircraft, 0..6; outlives scene loads.
    static inline int32_t plane_number = 0;
    static inline engine::Handle<Store_Manager> instance;

    void awake() override { instance = this; }
    static void staticFields(engine::Fields& f);
};
