// The aircraft roster and the mission clock of a mission scene: shows the model the
// player chose with its canvas and camera set, sets the flight controller's take-off
// handling, and on timed missions runs the clock on real time and fails the level when
// it runs out.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"
#include "game/Session.h"

#include <cstdint>
#include <string>
#include <vector>

class plane_activator : public engine::Behaviour {
    ENGINE_COMPONENT(plane_activator)
public:
    // ---- fields, in declaration order ----
    /// This level is timed: the clock runs and is shown.
    bool isTime_Based = false;
    /// The aircraft models, their canvases and their clock texts, roster slots 0..4.
    std::vector<engine::ObjectRef> players;
    std::vector<engine::ObjectRef> conves;
    std::vector<engine::ObjectRef> Score;
    static inline engine::Handle<plane_activator>& instance = game::session.roster;
    /// Enables the camera cycling button.
    bool isCam_switch = false;

private:
    int32_t index = 0;

public:
    /// Camera sets of aircraft slots 0..4.
    std::vector<engine::ObjectRef> player1_cam, player2_cam, player3_cam, player4_cam, player5_cam;

private:
    std::vector<engine::ObjectRef> cam1;

public:
    /// Seconds left on the clock.
    float missionTime = 60;

private:
    int32_t score_Index = 0;
    engine::Handle<engine::Text> score_Text;

public:
    /// Scenery root, shown at creation.
    engine::ObjectRef environment_Enable;

    // ---- hooks ----
    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

    // ---- public operations ----
    /// The camera cycling button.
    void switching_Cam();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

    /// The clock's text for a number of seconds left: rounded, halves to even.
    static std::string timeText(float secondsLeft);

private:
    void clockStep();
    /// Shows the chosen aircraft's clock text and takes it as `score_Text`.
    void takeClockText();
};
