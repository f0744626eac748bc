/*
 * Moves a scroll view between evenly spaced stops. The drag handlers and the next and previous
 * steps only choose targetH and raise LerpH; update then does the moving, frame by frame, until
 * the view arrives. After that it works out the item in focus from where the view stands, for the
 * next frame's scaling. OnDrag has to run before DragEnd, since the drag's direction is measured
 * from the position it stores.
 */
#include "frontend/ScrollRectSnap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Clamping t makes a large speed product land on the target instead of overshooting it.
float lerp01(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// Equal within a millionth of the larger magnitude; a tiny absolute floor lets a glide
// towards 0 end as well.
bool approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(1e-6f * scale, std::numeric_limits<float>::denorm_min() * 8);
}

} // namespace

void ScrollRectSnap::start() {
    scroll = gameObject().get<engine::ScrollRect>();
    // With inertia on, the view would go on coasting and pull against the glide.
    if (engine::ScrollRect* s = scroll.get()) s->inertia = false;
    if (screens >= 1) {
        points.assign(static_cast<size_t>(screens), 0.0f);
        // One stop gives no step: the carousel then stays where it is.
        stepSize = screens > 1 ? 1.0f / static_cast<float>(screens - 1) : 0.0f;
        for (int32_t i = 0; i < screens; ++i)
            points[static_cast<size_t>(i)] = stepSize * static_cast<float>(i);
    } else if (!points.empty()) {
        points[0] = 0;
    }
    if (enableScaling) {
        // With the default fields, five screens and the view at 0, d is -1, so DragEnd steps back
        // and wraps targetH from 0 to 1; PreviousItem then takes it to 0.75.
        DragEnd();
        PreviousItem();
    }
}

void ScrollRectSnap::OnDrag() {
    LerpH = false;
    LerpV = true;
    if (engine::ScrollRect* s = scroll.get()) index1 = s->horizontalNormalizedPosition();
}

void ScrollRectSnap::DragEnd() {
    engine::ScrollRect* s = scroll.get();
    if (!s || !snapInH) return;
    const float pos = s->horizontalNormalizedPosition();
    const float d = pos - index1;
    // The step counts from the last targetH, not from where the drag ended, so a long drag still
    // moves one stop: with a step of 0.25, dragging from 0.25 to 0.9 targets 0.5.
    if (d > 0.01f) {
        NextItem();
    } else if (d < -0.01f) {
        PreviousItem();
    } else if (!points.empty()) {
        targetH = points[static_cast<size_t>(FindNearest(pos, points))];
        LerpH = true;
    }
}

void ScrollRectSnap::NextItem() {
    scrollSpeedLst = 1;
    targetH += stepSize;
    // With a step of 0.25, 0.75 goes to 1, which is still a stop; the next step gives 1.25 and
    // wraps to 0.
    if (targetH > 1) {
        targetH = 0;
        scrollSpeedLst = 5;
    }
    LerpH = true;
}

void ScrollRectSnap::PreviousItem() {
    scrollSpeedLst = 1;
    targetH -= stepSize;
    if (targetH < 0) {
        targetH = 1;
        scrollSpeedLst = 5;
    }
    LerpH = true;
}

int32_t ScrollRectSnap::FindNearest(float f, const std::vector<float>& array) {
    float best = std::numeric_limits<float>::infinity();
    int32_t result = 0;
    for (size_t i = 0; i < array.size(); ++i) {
        const float d = std::fabs(array[i] - f);
        if (d < best) {
            best = d;
            result = static_cast<int32_t>(i);
        }
    }
    return result;
}

void ScrollRectSnap::update() {
    engine::ScrollRect* s = scroll.get();
    if (!s) return;
    // A fixed fraction per frame: the glide does not follow the frame time.
    if (LerpH) {
        // Speed 2 and elasticity 0.1 cover 0.2 of the remaining way per frame; the wrap multiplier
        // 5 makes that 1, an arrival in one frame.
        const float p =
            lerp01(s->horizontalNormalizedPosition(), targetH, scrollSpeed * scrollSpeedLst * s->elasticity);
        s->setHorizontalNormalizedPosition(p);
        if (approximately(p, targetH)) {
            LerpH = false;
            scrollSpeedLst = 1;
        }
    }
    if (LerpV) {
        const float p = lerp01(s->verticalNormalizedPosition(), targetV, scrollSpeed * s->elasticity);
        s->setVerticalNormalizedPosition(p);
        if (approximately(p, targetV)) LerpV = false;
    }
    if (enableScaling) {
        for (size_t i = 0; i < items.size(); ++i) {
            engine::RectTransform* r = items[i].get();
            if (!r) continue;
            const float goal = static_cast<int32_t>(i) == index ? 1.2f : 0.5f;
            engine::Transform& t = r->gameObject().transform();
            engine::Vec3 scale = t.localScale;
            scale.x += 0.3f * (goal - scale.x);
            scale.y += 0.3f * (goal - scale.y);
            scale.z += 0.3f * (goal - scale.z);
            t.localScale = scale;
        }
    }
    if (!points.empty() && stepSize > 0) {
        const float nearest =
            points[static_cast<size_t>(FindNearest(s->horizontalNormalizedPosition(), points))];
        // Focus counts from the right end: with a step of 0.25 and the nearest stop at 0.25, (1 -
        // 0.25) / 0.25 gives item 3.
        const float steps = (1.0f - nearest) / stepSize;
        index = static_cast<int32_t>(std::ceil(steps));
    }
}

void ScrollRectSnap::fields(engine::Fields& f) {
    f("screens", screens);
    f("snapInV", snapInV);
    f("snapInH", snapInH);
    f("enableScaling", enableScaling);
    f("scrollSpeed", scrollSpeed);
    f("scrollSpeedLst", scrollSpeedLst);
    f("stepSize", stepSize);
    f("scroll", scroll);
    f("LerpH", LerpH);
    f("targetH", targetH);
    f("LerpV", LerpV);
    f("targetV", targetV);
    f("items", items);
    f("index", index);
    f("index1", index1);
}

void ScrollRectSnap::operations(engine::Operations& o) {
    o("OnDrag", [this] { OnDrag(); });
    o("DragEnd", [this] { DragEnd(); });
    o("NextItem", [this] { NextItem(); });
    o("PreviousItem", [this] { PreviousItem(); });
}
