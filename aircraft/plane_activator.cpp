#include "aircraft/plane_activator.h"

#include "aircraft/HeliController.h"
#include "engine/core/Time.h"
#include "engine/scenes/Scenes.h"
#include "game/Session.h"

using engine::showAt;
using engine::Time;

namespace {

// The take-off handling switches on for good once the aircraft is really airborne.
constexpr float kAirborneSpeed = 0.3f;
constexpr float kAirborneHeight = 5;

} // namespace

void plane_activator::awake() {
    if (environment_Enable) environment_Enable->setActive(true);

    // Numbers 4, 5 and 6 fly the same model; anything else changes no model.
    const int32_t n = game::session.plane_number;
    int slot = -1;
    if (n >= 0 && n <= 3)
        slot = n;
    else if (n >= 4 && n <= 6)
        slot = 4;
    if (slot >= 0) {
        const auto s = static_cast<size_t>(slot);
        for (int i = 0; i < slot; ++i) showAt(players, i, false);
        showAt(players, slot, true);
        // Aircraft 0 also hides model 1 (the scene may show it for the opening).
        if (slot == 0) showAt(players, 1, false);
        showAt(conves, slot, true);
        std::vector<engine::ObjectRef>* sets[] = {&player1_cam, &player2_cam, &player3_cam, &player4_cam,
                                                  &player5_cam};
        cam1 = *sets[s];
    }

    if (slot >= 0) score_Index = slot;
    if (isTime_Based && slot >= 0) takeClockText();
}

void plane_activator::takeClockText() {
    showAt(Score, score_Index, true);
    if (static_cast<size_t>(score_Index) < Score.size() && Score[static_cast<size_t>(score_Index)]) {
        if (auto* text = Score[static_cast<size_t>(score_Index)]->getInChildren<engine::Text>()) {
            text->setEnabled(true);
            score_Text = text;
            text->fontSize = 30;
            text->text = "Time : ";
        }
    }
}

void plane_activator::start() {
    instance = this;
    const int scene = engine::SceneManager::activeSceneIndex();
    if (HeliController* h = HeliController::instance.get()) {
        if (scene <= 4)
            h->isTakeOff = true;
        else if (scene <= 6)
            h->isTakeOff = false;
    }
}

void plane_activator::fixedUpdate() {
    HeliController* h = HeliController::instance.get();
    if (h && h->speed > kAirborneSpeed && h->transform().position().y > kAirborneHeight) h->isTakeOff = true;
}

void plane_activator::update() {
    if (isTime_Based)
        clockStep();
    else if (score_Text)
        score_Text->setEnabled(false);
}

void plane_activator::clockStep() {
    if (missionTime < 0 || Time::timeScale == 0) {
        // A clock that runs out at normal or double speed fails the level: not while paused,
        // in slow motion or with the boost's purchase dialogue holding time.
        if (!game::session.isComplete && !game::session.isFailed && !game::session.isPause &&
            Time::timeScale >= 1)
            game::session.fail(game::Cause::OutOfTime);
        return;
    }
    // Real time: the clock keeps its pace in slow motion and at double speed.
    missionTime -= Time::deltaTime / Time::timeScale;
    // A clock switched on after the start (the boost panel's dialogue does that) must be
    // seen too: a hidden clock would fail the mission out of nowhere.
    if (!score_Text) takeClockText();
    if (score_Text) {
        score_Text->setEnabled(true);
        score_Text->text = timeText(missionTime);
    }
}

std::string plane_activator::timeText(float secondsLeft) {
    return "Time : " + std::to_string(engine::RoundToInt(secondsLeft)) + " Sec";
}

void plane_activator::switching_Cam() {
    if (!isCam_switch || cam1.empty()) return;
    index = index + 1 < static_cast<int32_t>(cam1.size()) ? index + 1 : 0;
    for (size_t i = 0; i < cam1.size(); ++i)
        if (cam1[i]) cam1[i]->setActive(static_cast<int32_t>(i) == index);
}

void plane_activator::fields(engine::Fields& f) {
    f("isTime_Based", isTime_Based);
    f("players", players);
    f("conves", conves);
    f("Score", Score);
    f("isCam_switch", isCam_switch);
    f("index", index);
    f("player1_cam", player1_cam);
    f("player2_cam", player2_cam);
    f("player3_cam", player3_cam);
    f("player4_cam", player4_cam);
    f("player5_cam", player5_cam);
    f("cam1", cam1);
    f("missionTime", missionTime);
    f("score_Index", score_Index);
    f("score_Text", score_Text);
    f("environment_Enable", environment_Enable);
}

void plane_activator::operations(engine::Operations& o) {
    o("switching_Cam", [this] { switching_Cam(); });
}

void plane_activator::staticFields(engine::Fields& f) {
    f("instance", instance);
}
