// "PULL UP": the warning that the ground is coming too fast. It is up while the aircraft
// is low and sinking so fast that it would meet the ground within a few seconds, or low
// with the nose well down; a normal approach (a gentle sink, the nose near level) never
// raises it. The voice calls on the warning's rise and again every few seconds while it
// stays up; the text shows for as long as it lasts.
#pragma once

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <cstdint>

class FlightReadouts;
class HeliController;

class PullUpWarning : public engine::Behaviour {
    ENGINE_COMPONENT(PullUpWarning)
public:
    // ---- fields, in declaration order ----
    engine::Handle<FlightReadouts> readouts;
    engine::Handle<HeliController> heli;
    /// The warning's text on the flight screen.
    engine::ObjectRef warning;
    engine::AudioClipPtr pullUpClip;
    /// Below this height, a sink that meets the ground within `secondsToGround` warns.
    float warnHeight = 30;
    float secondsToGround = 5;
    /// A sink slower than this is an approach, not a dive (units per second).
    float steepSink = 2.5f;
    /// Below this height, the nose this far down (degrees) warns.
    float noseDownHeight = 10;
    float noseDownPitch = 18;
    bool isWarning = false;
    /// Voice calls made so far.
    int32_t calls = 0;

    // ---- hooks ----
    void lateUpdate() override;

    void fields(engine::Fields& f) override;

private:
    float sinceCall_ = 1e9f;
};
