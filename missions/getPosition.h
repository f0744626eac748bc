// The revive after a video.
//
// STAND-IN: only the two flags the level flow arms and the link, which always points at
// something (a class-level default object until a scene's behaviour is first enabled),
// so that readers find flags in every scene. The revive itself comes with the crash work.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

class getPosition : public engine::Behaviour {
    ENGINE_COMPONENT(getPosition)
public:
    /// The revive countdown has been armed and no revive has happened since.
    bool isRevive = false;
    /// The countdown is running.
    bool isCounter = false;

    static engine::Handle<getPosition> instance1;

    void start() override { instance1 = this; }
    void onDestroy() override;
    void fields(engine::Fields& f) override;
    static void staticFields(engine::Fields& f);
    /// The object instance1 falls back to when no scene has one.
    static getPosition& classDefault();
};
