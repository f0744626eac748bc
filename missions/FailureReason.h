// Why the mission failed, in one line on the failed dialogue. Each failure rule records its
// cause in the mission session as it fails the flight (game::Session::fail); this shows
// that cause at the first sign of a failure (the flag, the revive offer or the failed
// dialogue) and keeps it until the flight resumes: a revive offer that runs out fails the
// mission for the reason that raised the offer.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"
#include "game/Session.h"

#include <cstdint>

class FailureReason : public engine::Behaviour {
    ENGINE_COMPONENT(FailureReason)
public:
    using Cause = game::Cause;
    static constexpr int32_t None = static_cast<int32_t>(Cause::None);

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
};
