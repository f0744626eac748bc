#include "frontend/SplashManager.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "frontend/sliderMgr.h"

#include <cmath>

std::string SplashManager::percentText(float progress) {
    const double v = static_cast<double>(progress) * 100.0;
    if (!std::isfinite(v)) return "0%";
    double r = std::floor(v);
    const double frac = v - r;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    std::string text = std::to_string(static_cast<long long>(r));
    text.push_back('%');
    return text;
}

void SplashManager::start() {
    engine::dontDestroyOnLoad(gameObject());
    startCoroutine(LoadNextLevel());
    // After the routine's first step: the label reads "0" until its next one.
    if (loading_Text) loading_Text->text = std::string("0");
}

engine::Routine SplashManager::LoadNextLevel() {
    loading = engine::SceneManager::loadSceneAsync(sliderMgr::levelIndex);
    for (;;) {
        if (!loading || loading->isDone) {
            engine::Time::timeScale = 1;
            finish();
            co_return;
        }
        showProgress();
        co_await engine::waitForSeconds(0.01f);
    }
}

void SplashManager::update() {
    if (!loading) return;
    showProgress();
    if (loading->isDone) {
        // The routine may not get to its next step (its wait is in scaled time, and the
        // load was started from a paused screen): the new scene must not start frozen.
        engine::Time::timeScale = 1;
        finish();
    }
}

void SplashManager::showProgress() {
    if (loading_Text && loading) loading_Text->text = percentText(loading->progress);
}

void SplashManager::finish() {
    if (finished_) return;
    finished_ = true;
    engine::destroy(gameObject());
}

void SplashManager::fields(engine::Fields& f) {
    f.field("loading", engine::LinkRef{[this] {
                if (!loading) return std::string("(none)");
                return loading->isDone ? std::string("done") : percentText(loading->progress);
            }});
    f("loading_Text", loading_Text);
}
