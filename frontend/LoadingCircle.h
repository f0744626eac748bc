// The counting label of a loading overlay: 25 a second from 0 while its text is enabled,
// so the menu's four-second wait before a mission reads 100 as the mission loads.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

#include <cstdint>

class LoadingCircle : public engine::Behaviour {
    ENGINE_COMPONENT(LoadingCircle)
public:
    /// The counting label; switching its text off stops the count.
    engine::Handle<engine::Text> circularSilder;
    /// Seconds counted so far (scaled).
    float loadingTime = 0;
    /// loadingTime / 8.
    float temploadingtime = 0;
    /// The number shown.
    int32_t temploadtime = 0;

    void start() override;
    void update() override;

    void fields(engine::Fields& f) override;

private:
    double counted = 0; ///< loadingTime's running sum, exact over many frames
};
