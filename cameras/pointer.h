// Marks for the targets of a mission: every object tagged `EnemyTag` gets a square marker
// over it while it is on screen (drawn in the GUI pass), or a red arrow on an inner border
// of the screen pointing towards it while it is off screen or behind the main camera.
//
// The behaviour sits on a UI object at the centre of the screen whose local units are
// screen pixels (a RectTransform anchored at the middle of its canvas, `pixelUnits` on):
// the arrows become its children and are placed in its local coordinates. Arrows are
// clones of `arrowPrefeb`, kept in a pool from frame to frame, so none is made while
// the number of off-screen targets stays the same.
//
// Nothing is marked once the mission is over; arrows also go during a pause and after a
// failure, markers whenever the game stands still.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Ui.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Camera;
}

class pointer : public engine::Behaviour {
    ENGINE_COMPONENT(pointer)
public:
    // ---- fields, in declaration order ----
    /// Template of one arrow. Its sprite must point down at rotation 0: the arrows are
    /// turned half a turn past the direction of their target (a built-in "icon:down"
    /// image does). Clones are shown even when the template itself is hidden.
    engine::Handle<engine::Image> arrowPrefeb;
    /// The arrows made so far, in the order they were made.
    std::vector<engine::Handle<engine::Image>> arrowPool;
    /// Arrows handed out in the current frame.
    int32_t arrowPoolCursor = 0;
    /// Objects with this tag are never marked.
    std::string PlayerTag;
    /// Tag of the objects to mark.
    std::string EnemyTag;
    /// Screen point of the last target marked on screen in the current GUI pass.
    engine::Vec3 indicatrPos{};
    /// Drawn over each target on screen, a tenth of the screen height square.
    engine::GuiTexturePtr IndicatorTex;

    /// A band at the top of the screen, canvas units high, where no ring is drawn: the
    /// flight screen's title and buttons are there, and the GUI pass draws over every
    /// widget. A scene setting; 0 keeps none.
    float keepClearAtTop = 0;

    // ---- hooks ----
    void lateUpdate() override;
    void onGUI() override;

    // ---- public operations ----
    /// One arrow per off-screen target, on the border towards it.
    void paint();
    /// The next arrow of this frame: a pooled one, or a new clone of the template made a
    /// child of this object. Null when there is no template to clone.
    engine::Image* getArrow();
    /// Destroys the arrows not handed out this frame.
    void cleanPool();
    void resetPool();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    /// The class has no class-level fields; listed so tools know the class.
    static void staticFields(engine::Fields&) {}

    /// Strictly inside the screen and in front of the camera (an edge counts as off).
    static bool onScreen(engine::Vec3 screenPoint);
    /// Where the arrow for an off-screen point goes, in pixels from the screen centre, and
    /// its turn in degrees (counter-clockwise on screen).
    struct Placement {
        engine::Vec2 position;
        float degrees;
    };
    static Placement placeArrow(engine::Vec3 screenPoint);

private:
    /// Whether a gathered object may get a marker or an arrow this frame at all.
    bool markable(const engine::GameObject& target, const engine::Camera* camera) const;

    /// The tagged objects of this frame, gathered into the same buffer every time.
    std::vector<engine::GameObject*> targets_;
};
