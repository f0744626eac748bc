#include "aircraft/PullUpWarning.h"

#include "aircraft/FlightReadouts.h"
#include "aircraft/HeliController.h"
#include "audio/MyAudioSettings.h"
#include "engine/core/Time.h"
#include "game/Session.h"

namespace {

// Seconds between two voice calls while the warning stays up.
constexpr float kCallEvery = 2.5f;
// On the wheels, or about to be, the ground is no longer ahead: rolling out or a flare
// in the last metre is not a dive.
constexpr float kOnGround = 1;

} // namespace

void PullUpWarning::lateUpdate() {
    bool warn = false;
    const FlightReadouts* r = readouts.get();
    const HeliController* h = heli.get();
    if (r && h && !game::session.isFailed && !game::session.isComplete && !game::session.isPause &&
        !h->mov_status) {
        const float height = r->heightAboveGround;
        const float sink = -r->verticalSpeed;
        const bool diving = height < warnHeight && sink > steepSink && height < sink * secondsToGround;
        const float pitch = engine::DeltaAngle(0, h->rot.x);
        const bool noseDown = height < noseDownHeight && pitch > noseDownPitch;
        warn = height > kOnGround && (diving || noseDown);
    }
    // Calls keep their spacing even when the warning drops and rises again at once.
    sinceCall_ += engine::Time::deltaTime;
    if (warn) {
        if (sinceCall_ >= kCallEvery) {
            sinceCall_ = 0;
            ++calls;
            if (MyAudioSettings::effectsOn() && pullUpClip)
                engine::AudioSystem::playClipAtPoint(pullUpClip, transform().position(),
                                                     static_cast<float>(MyAudioSettings::soundEffects));
        }
    }
    isWarning = warn;
    engine::show(warning, warn);
}

void PullUpWarning::fields(engine::Fields& f) {
    f("readouts", readouts);
    f("heli", heli);
    f("warning", warning);
    f("pullUpClip", pullUpClip);
    f("warnHeight", warnHeight);
    f("secondsToGround", secondsToGround);
    f("steepSink", steepSink);
    f("noseDownHeight", noseDownHeight);
    f("noseDownPitch", noseDownPitch);
    f("isWarning", isWarning);
    f("calls", calls);
}
