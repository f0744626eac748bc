// The opening splash: holds for `loadTimer` seconds, then loads the menu.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

#include <string>

class SplashLoadScene : public engine::Behaviour {
    ENGINE_COMPONENT(SplashLoadScene)
public:
    /// Seconds to wait before loading "Menu".
    float loadTimer = 3;
    /// The scene that LoadSceneAfter loads.
    std::string SceneName;
    /// A black fader that StartFadeIn shows.
    engine::ObjectRef faderBlackGO;

    void start() override;

    void loadMenu();
    void StartFadeIn();
    void LoadSceneAfter();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
};
