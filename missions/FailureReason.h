// Why the mission failed, in one line on the failed dialogue. Each failure rule leaves a
// mark behind it (a crash, a spent route countdown, a clock below zero, the rival past the
// finish), so this reads those marks at the first sign of a failure (the flag, the revive
// offer or the failed dialogue) and keeps that cause until the flight resumes: a revive
// offer that runs out fails the mission for the reason that raised the offer.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

#include <cstdint>

namespace engine {
class WaypointMover;
}

class FailureReason : public engine::Behaviour {
    ENGINE_COMPONENT(FailureReason)
public:
    enum Cause : int32_t { None = 0, Ground, Water, OffRoute, TooHigh, OutOfTime, RivalWon };

    // ---- fields, in declaration order ----
    /// The line on the failed dialogue that names the cause.
    engine::Handle<engine::Text> reasonText;
    engine::ObjectRef failedDialogue;
    engine::ObjectRef reviveDialogue;
    /// The cause of the failure in hand, or None while flying.
    int32_t cause = None;

    static const char* textOf(int32_t cause);

    // ---- hooks ----
    void lateUpdate() override;

    void fields(engine::Fields& f) override;

private:
    int32_t readCause();
    engine::Handle<engine::WaypointMover> rival_;
};
