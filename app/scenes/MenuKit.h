// Small scene pieces that the shared kit does not have: objects and behaviours that follow
// a screen's visibility, a turntable, and two-look toggles.
#pragma once

#include "app/scenes/SceneKit.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "frontend/ScrollRectSnap.h"
#include "frontend/Store_Manager.h"

#include <functional>
#include <string>
#include <vector>

namespace app::kit {

/// Keeps `target` shown exactly while `watched` is shown in the scene and none of
/// `blockers` is, so 3D models on a stand come and go with the UI screen they belong to,
/// and the flight screen's overlays step aside for a dialogue. Sits on an object that
/// stays on.
class ShowWhile : public engine::Behaviour {
    ENGINE_COMPONENT(ShowWhile)
public:
    engine::ObjectRef target;
    engine::ObjectRef watched;
    std::vector<engine::ObjectRef> blockers;
    /// A full-screen ad counts as a blocker too.
    bool blockedByAds = false;
    /// Hidden while this camera draws (the cockpit view has gauges of its own).
    engine::Handle<engine::Camera> offWhileCamera;

    void start() override { follow(); }
    void lateUpdate() override { follow(); }
    void fields(engine::Fields& f) override;

private:
    void follow();
};

/// Keeps the behaviour `target` enabled exactly while `watched` is shown and none of
/// `blockers` is, so that a GUI-pass instrument of the flight screen does not draw over
/// the dialogues. Sits on an object that stays on.
class EnableWhile : public engine::Behaviour {
    ENGINE_COMPONENT(EnableWhile)
public:
    engine::Handle<engine::Behaviour> target;
    engine::ObjectRef watched;
    std::vector<engine::ObjectRef> blockers;
    /// A full-screen ad counts as a blocker too.
    bool blockedByAds = false;
    /// Off while this camera draws (the cockpit view has gauges of its own).
    engine::Handle<engine::Camera> offWhileCamera;

    void start() override { follow(); }
    void lateUpdate() override { follow(); }
    void fields(engine::Fields& f) override;

private:
    void follow();
};

/// Keeps the store's aircraft strip and the stand on the same aircraft: a step of the
/// store (an arrow, a card, the fallback on leaving) glides the strip to that card, the
/// wrap-round included; a drag of the strip puts the aircraft it stops on on the stand.
/// Stop k of the strip is aircraft k. Sits on the strip's object, after its carousel; when
/// the strip comes up it jumps straight to the aircraft on the stand.
class StoreCarousel : public engine::Behaviour {
    ENGINE_COMPONENT(StoreCarousel)
public:
    engine::Handle<ScrollRectSnap> snap;
    engine::Handle<Store_Manager> store;

    void onEnable() override { aligned = false; }
    void lateUpdate() override;
    void fields(engine::Fields& f) override;

private:
    bool aligned = false;
    int32_t last = -1; ///< the aircraft on the stand at the last look
};

/// Turns its object about the world's up axis, in scaled time.
class Spin : public engine::Behaviour {
    ENGINE_COMPONENT(Spin)
public:
    float degreesPerSecond = 20;

    void update() override;
    void fields(engine::Fields& f) override;
};

/// Shows, of its models (one per aircraft number), only the one of the selected aircraft
/// (`Store_Manager.plane_number`): the menu's showcase follows the store's choice.
class ShowSelected : public engine::Behaviour {
    ENGINE_COMPONENT(ShowSelected)
public:
    std::vector<engine::ObjectRef> models;

    void start() override { follow(); }
    void update() override { follow(); }
    void fields(engine::Fields& f) override;
    void follow();
};

/// "field" + index: the names of the objects behind a list field ("players3").
std::string numbered(const std::string& field, int i);

/// The look of a mission-screen panel that is only a picture with a caption.
struct PictureDef {
    std::string name{};
    GameObject* parent = nullptr;
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{300, 180};
    Color color = kPanelLight;
    std::string caption{};
    bool active = true;
};
GameObject& addPicture(engine::World& w, const PictureDef& d);

/// One of the pages a store dialog swaps between: hidden, with its message as "<name> text".
struct PageDef {
    std::string name{};
    GameObject* parent = nullptr; ///< the dialog's panel
    std::string text{};
    float textY = 0;
    float textHeight = 60;
};
GameObject& addPage(engine::World& w, const PageDef& d);

/// An energy meter drawn with `bars` of ten bars lit.
GameObject& addMeter(engine::World& w, const std::string& name, GameObject& parent, Vec2 anchor,
                     Vec2 position, int bars, bool active);

} // namespace app::kit
