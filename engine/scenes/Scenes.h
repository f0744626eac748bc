// Scenes: the build list, loading by name or index, synchronously (carried out at the
// end of the frame) and asynchronously (progress over a few frames, then the same load).
// A load destroys every object not kept across loads, then runs the scene's builder.
#pragma once

#include "engine/core/World.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

using SceneBuilder = std::function<void(World&)>;

struct SceneEntry {
    std::string name;
    SceneBuilder build;
};

/// Progress of an asynchronous load. Progress rises with real time over about half a
/// second; at 1 the load is carried out at the end of that frame and isDone is set after.
/// With allowSceneActivation false the progress holds at 0.9 until it is set again.
struct AsyncLoad {
    float progress = 0; ///< 0..1
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager : public System {
public:
    explicit SceneManager(std::vector<SceneEntry> buildList);
    static SceneManager* current() {
        return World::current() ? World::current()->system<SceneManager>() : nullptr;
    }

    /// Request a load; it happens at the end of this frame. Unknown names are a log line.
    static void loadScene(std::string_view name);
    static void loadScene(int buildIndex);
    /// Start an asynchronous load; the scene loads once progress reaches 1 (a few frames).
    /// A scene not in the build list gives a log line and a handle that never finishes.
    /// Asking again for the scene being loaded gives the same handle; a request for another
    /// scene replaces the running one (whose handle then never finishes).
    static std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);

    /// The scene now loaded; index -1 and "" before the first load.
    static const std::string& activeSceneName();
    static int activeSceneIndex();
    static int sceneCount();
    static int indexOf(std::string_view name);

    /// Load now (tests and the runner, outside a frame).
    void loadNow(int buildIndex);
    bool loadPending() const { return pendingIndex_ >= 0; }

    void frame(float dt) override;
    void endOfFrame() override;

    /// Called in each load between the old scene going and the new one being built, with
    /// the new scene's index: nothing of a scene is there.
    std::function<void(int)> onBetween;
    /// Called after each load with the new scene's index.
    std::function<void(int)> onLoaded;
    /// Asked before a load due at the end of a frame is carried out; true leaves the load
    /// undone, to the caller (the window build starts a kept flight in a fresh game there).
    std::function<bool(int)> takeOver;

private:
    std::vector<SceneEntry> list_;
    std::string activeName_;
    int activeIndex_ = -1;
    int pendingIndex_ = -1;
    std::shared_ptr<AsyncLoad> async_;
    int asyncIndex_ = -1;
};

} // namespace engine
