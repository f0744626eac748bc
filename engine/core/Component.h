// Components live on scene objects. A component is "live" while it is enabled and its
// object is active in the hierarchy; engine components (colliders, audio sources,
// widgets) react to that through onLiveChanged, behaviours through onEnable/onDisable.
#pragma once

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <memory>

namespace engine {

class Component : public Handled {
public:
    Component() = default;
    Component(const Component& o) : Handled(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    bool hasObject() const { return gameObject_ != nullptr; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const { return live_; }
    bool destroyed() const { return destroyed_; }

    virtual const char* className() const = 0;
    /// A fresh copy for cloning a template; it is not attached to anything yet.
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual void fields(Fields&) {}
    virtual void operations(Operations&) {}

protected:
    /// Called once the component knows its object.
    virtual void onAttached() {}
    /// Called whenever the live state (enabled and active in the hierarchy) changes.
    virtual void onLiveChanged(bool /*live*/) {}
    /// Called once, at the end of the frame in which the component or its object was destroyed.
    virtual void onDestroyed() {}

private:
    friend class GameObject;
    friend class World;
    friend class Behaviour;
    void refreshLive();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
    bool destroyed_ = false;
    bool tornDown_ = false;
};

/// Declares the class name and cloning of a component or behaviour class; put it first
/// in the class body, before the first `public:` or `private:`.
#define ENGINE_COMPONENT(T)                                                                                  \
public:                                                                                                      \
    static constexpr const char* kClassName = #T;                                                            \
    const char* className() const override {                                                                 \
        return #T;                                                                                           \
    }                                                                                                        \
    std::unique_ptr<engine::Component> clone() const override {                                              \
        return std::make_unique<T>(*this);                                                                   \
    }                                                                                                        \
                                                                                                             \
private:

} // namespace engine
