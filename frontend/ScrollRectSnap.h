// A carousel over a sideways scroll view: evenly spaced stops, a glide to the next or
// previous stop after a drag (back to the nearest for a small one), next and previous
// steps that wrap round at the ends with a faster glide, and the item in focus grown
// while the others shrink. Sits on the scroll view's own object; the view's drag events
// and the scene's arrow buttons call its handlers.
//
// Positions are the view's normalized ones: 0 the left end of the content, 1 the right.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

#include <cstdint>
#include <vector>

class ScrollRectSnap : public engine::Behaviour {
    ENGINE_COMPONENT(ScrollRectSnap)
public:
    /// Number of stops; 2 or more for the carousel to work.
    int32_t screens = 1;
    /// Kept for the scene; the carousel does not read it.
    bool snapInV = true;
    /// Snap to a stop when a drag ends.
    bool snapInH = true;
    /// Scale the items every frame, and take one step back at start.
    bool enableScaling = true;
    /// Base glide speed (a fraction of the way per frame, with the view's elasticity).
    float scrollSpeed = 2;
    /// Glide speed multiplier: 1, or 5 for the glide right after a wrap-round.
    float scrollSpeedLst = 1;
    /// Distance between stops, 1 / (screens - 1), set at start.
    float stepSize = 0;
    /// The stops, stepSize * i, set at start.
    std::vector<float> points;
    /// The scroll view on the same object, found at start.
    engine::Handle<engine::ScrollRect> scroll;
    bool LerpH = false;
    float targetH = 0;
    bool LerpV = false;
    float targetV = 0;
    /// The items in focus order: item i is in focus at position 1 - i * stepSize.
    std::vector<engine::Handle<engine::RectTransform>> items;
    /// The item in focus.
    int32_t index = 1;
    /// The horizontal position when the current drag began.
    float index1 = 1;

    void start() override;
    void update() override;

    void OnDrag();
    void DragEnd();
    void NextItem();
    void PreviousItem();
    /// The index of the entry closest to f (the lower one on a tie; 0 for none).
    static int32_t FindNearest(float f, const std::vector<float>& array);

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
};
