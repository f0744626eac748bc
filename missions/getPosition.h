// The revive after a video. When the level flow arms it on a failure with mission time
// left, the revive dialogue's ring runs down for about 3.3 s; watching the rewarded video
// to its end (in a mission built without the ad controller, pressing the button) puts the
// aircraft back, level and flying, at the last checkpoint of the route it had passed.
//
// `instance1` always points at something: a class-level default whose flags are all false
// until a scene's revive is first enabled, so readers find flags in every scene.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <optional>
#include <string_view>

class HeliController;

class getPosition : public engine::Behaviour {
    ENGINE_COMPONENT(getPosition)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        engine::Handle<getPosition> instance1 = &freshDefault();
    };
    static inline engine::ClassState<State> state;

    // ---- fields, in declaration order ----
    /// The countdown has been armed and no revive has happened since.
    bool isRevive = false;
    /// The main camera; it carries the follow behaviour.
    engine::ObjectRef mainCamera;
    /// The countdown ring of the revive dialogue; its fill is the time left.
    engine::ObjectRef counterImg;
    /// The countdown is running.
    bool isCounter = false;
    engine::Handle<HeliController> heliCtrl;

    static inline engine::Handle<getPosition>& instance1 = state.instance1;

    // ---- hooks ----
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

    // ---- public operations (the revive dialogue's buttons, the ad's reward) ----
    /// Watch the video.
    void playVideo();
    /// Decline: the failure goes ahead.
    void videonotWatchedTest();
    /// The video was watched: revive.
    void videoWatched();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);
    /// The object instance1 falls back to when no scene has one.
    static getPosition& classDefault();
    /// The class default with its flags down, as a new game has it.
    static getPosition& freshDefault();

    /// Where the revive puts an aircraft at local z in the named scene; nothing for a
    /// scene without a route (the aircraft stays where it is).
    static std::optional<engine::Vec3> revivePoint(std::string_view scene, float z);
    /// Where the revive puts an aircraft lost at local z during the rescue of "Level5": a
    /// point on the rescue's own way out to the man, not back on the timed flight's route.
    static engine::Vec3 rescueRevivePoint(float z);

private:
    void makiFalse();
    void revivePosSet();
    void setCounterFill(float fill);
};
