// The one line the player sees while progress cannot be saved ("Progress can't be saved:
// the disk is full"): a small strip near the top of the screen, over every scene's UI, that
// takes no touches. It lives across scene loads and follows Prefs::notice() each frame.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <string>

namespace engine {

class GameObject;
class Text;
class World;

class SaveNotice : public Behaviour {
    ENGINE_COMPONENT(SaveNotice)
public:
    /// The strip (shown only while there is something to say) and its text.
    ObjectRef strip;
    Handle<Text> label;

    /// Build the notice in `world` and keep it across scene loads; returns its root.
    static GameObject& create(World& world);

    void lateUpdate() override;
    void fields(Fields& f) override;

private:
    std::string shown_;
};

} // namespace engine
