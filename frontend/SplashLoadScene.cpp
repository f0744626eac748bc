/*
 * Loads the menu after a delay set in the scene, while separate named operations can show a fader
 * or load another scene.
 */
#include "frontend/SplashLoadScene.h"

#include "engine/scenes/Scenes.h"

void SplashLoadScene::start() {
    invoke(&SplashLoadScene::loadMenu, loadTimer);
}

void SplashLoadScene::loadMenu() {
    engine::SceneManager::loadScene("Menu");
}

// Only shows the fader: it neither starts a load nor delays the one that start has scheduled.
void SplashLoadScene::StartFadeIn() {
    if (faderBlackGO) faderBlackGO->setActive(true);
}

void SplashLoadScene::LoadSceneAfter() {
    engine::SceneManager::loadScene(SceneName);
}

void SplashLoadScene::fields(engine::Fields& f) {
    f("loadTimer", loadTimer);
    f("SceneName", SceneName);
    f("faderBlackGO", faderBlackGO);
}

void SplashLoadScene::operations(engine::Operations& o) {
    o("loadMenu", [this] { loadMenu(); });
    o("StartFadeIn", [this] { StartFadeIn(); });
    o("LoadSceneAfter", [this] { LoadSceneAfter(); });
}
