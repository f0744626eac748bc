#include "engine/scenes/Scenes.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"

namespace engine {

namespace {
// Real seconds an asynchronous load takes from request to activation.
constexpr float kAsyncLoadSeconds = 0.5f;
// Without activation a load waits here, as the progress of a load that is ready but held.
constexpr float kHeldProgress = 0.9f;

const std::string& emptyName() {
    static const std::string e;
    return e;
}

SceneManager* managerFor(std::string_view name) {
    SceneManager* m = SceneManager::current();
    if (!m) Log::error("No scene manager: cannot load scene \"" + std::string(name) + "\"");
    return m;
}
SceneManager* managerFor(int index) {
    SceneManager* m = SceneManager::current();
    if (!m) Log::error("No scene manager: cannot load scene " + std::to_string(index));
    return m;
}
void notInBuildList(std::string_view name) {
    Log::error("Scene \"" + std::string(name) + "\" is not in the build list; nothing loaded");
}
void notInBuildList(int index) {
    Log::error("Scene " + std::to_string(index) + " is not in the build list; nothing loaded");
}
} // namespace

SceneManager::SceneManager(std::vector<SceneEntry> buildList) : list_(std::move(buildList)) {}

int SceneManager::indexOf(std::string_view name) {
    SceneManager* m = current();
    if (!m) return -1;
    for (size_t i = 0; i < m->list_.size(); ++i)
        if (m->list_[i].name == name) return static_cast<int>(i);
    return -1;
}

int SceneManager::sceneCount() {
    SceneManager* m = current();
    return m ? static_cast<int>(m->list_.size()) : 0;
}

const std::string& SceneManager::activeSceneName() {
    SceneManager* m = current();
    return m ? m->activeName_ : emptyName();
}

int SceneManager::activeSceneIndex() {
    SceneManager* m = current();
    return m ? m->activeIndex_ : -1;
}

void SceneManager::loadScene(std::string_view name) {
    SceneManager* m = managerFor(name);
    if (!m) return;
    int i = indexOf(name);
    if (i < 0) {
        notInBuildList(name);
        return;
    }
    m->pendingIndex_ = i;
}

void SceneManager::loadScene(int buildIndex) {
    SceneManager* m = managerFor(buildIndex);
    if (!m) return;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m->list_.size())) {
        notInBuildList(buildIndex);
        return;
    }
    m->pendingIndex_ = buildIndex;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    // Callers poll the handle every frame: give them one even when nothing will load.
    auto load = std::make_shared<AsyncLoad>();
    SceneManager* m = managerFor(buildIndex);
    if (!m) return load;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m->list_.size())) {
        notInBuildList(buildIndex);
        return load;
    }
    // Asking twice for the same scene is one load, with one handle.
    if (m->async_ && !m->async_->isDone && m->asyncIndex_ == buildIndex) return m->async_;
    m->async_ = load;
    m->asyncIndex_ = buildIndex;
    return load;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(std::string_view name) {
    SceneManager* m = managerFor(name);
    if (!m) return std::make_shared<AsyncLoad>();
    int i = indexOf(name);
    if (i < 0) {
        notInBuildList(name);
        return std::make_shared<AsyncLoad>();
    }
    return loadSceneAsync(i);
}

void SceneManager::loadNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list_.size())) {
        notInBuildList(buildIndex);
        return;
    }
    World* w = World::current();
    if (!w) {
        Log::error("No world: cannot load scene \"" + list_[static_cast<size_t>(buildIndex)].name + "\"");
        return;
    }
    w->unloadScene();
    if (onBetween) onBetween(buildIndex);
    // A scene that sets no lighting of its own gets the default, not the last scene's.
    Environment::reset();
    const SceneEntry& e = list_[static_cast<size_t>(buildIndex)];
    if (e.build) e.build(*w);
    activeName_ = e.name;
    activeIndex_ = buildIndex;
    if (onLoaded) onLoaded(buildIndex);
}

void SceneManager::frame(float /*dt*/) {
    if (!async_ || async_->isDone) return;
    AsyncLoad& a = *async_;
    // Real time, so a load also goes on while the game is paused.
    float p = a.progress + Time::unscaledDeltaTime / kAsyncLoadSeconds;
    if (p > 1 - 1e-5f) p = 1; // thirty 1/60 s frames add up to a hair under one
    if (!a.allowSceneActivation && p > kHeldProgress) p = kHeldProgress;
    if (p > a.progress) a.progress = p;
    // Asked again every frame until carried out, in case a plain load took its place.
    if (a.progress >= 1) pendingIndex_ = asyncIndex_;
}

void SceneManager::endOfFrame() {
    if (pendingIndex_ < 0) return;
    const int index = pendingIndex_;
    pendingIndex_ = -1;
    if (takeOver && takeOver(index)) return;
    // Hold on to the handle: the builder may start another asynchronous load.
    std::shared_ptr<AsyncLoad> a = async_;
    const bool asyncDue = a && !a->isDone && a->progress >= 1 && asyncIndex_ == index;
    loadNow(index);
    if (asyncDue) {
        a->isDone = true;
        if (async_ == a) {
            async_.reset();
            asyncIndex_ = -1;
        }
    }
}

} // namespace engine
