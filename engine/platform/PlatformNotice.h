// The short line the platform shows after something the player asked for happened
// outside the game ("Copied to the clipboard"): a strip low on the screen, over every
// scene's UI, for a few seconds of real time; it takes no touches and lives across loads.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <cstdint>

namespace engine {

class Text;
class World;

class PlatformNotice : public Behaviour {
    ENGINE_COMPONENT(PlatformNotice)
public:
    static constexpr float kSeconds = 2.5f;
    ObjectRef strip;
    Handle<Text> label;

    /// Build the notice in `world` and keep it across scene loads; returns its root.
    static GameObject& create(World& world);

    void lateUpdate() override;
    void fields(Fields& f) override;

private:
    uint64_t serial_ = 0;
    float left_ = 0;
};

} // namespace engine
