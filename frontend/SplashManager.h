// Loads the scene numbered sliderMgr::levelIndex asynchronously and shows the progress as
// a percentage. Its object survives the scene change and goes once the load is done.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/scenes/Scenes.h"
#include "engine/ui/Ui.h"

#include <memory>
#include <string>

class SplashManager : public engine::Behaviour {
    ENGINE_COMPONENT(SplashManager)
public:
    /// The load in progress.
    std::shared_ptr<engine::AsyncLoad> loading;
    engine::Handle<engine::Text> loading_Text;

    void start() override;
    void update() override;

    /// "N%" for a progress of 0..1: the percentage rounded to a whole number, halves to even.
    static std::string percentText(float progress);

    void fields(engine::Fields& f) override;

private:
    engine::Routine LoadNextLevel();
    void showProgress();
    void finish();
    bool finished_ = false;
};
