#include "app/scenes/MenuKit.h"

#include "engine/platform/Ads.h"

#include "engine/core/Time.h"

#include <iterator>

namespace app::kit {

void ShowWhile::follow() {
    // With either end unset the target keeps the state it has; it is not hidden.
    if (!target || !watched) return;
    bool on = watched->activeInHierarchy() && !(blockedByAds && engine::ads::MobileAds::fullScreenShowing());
    for (const auto& blocker : blockers)
        if (blocker && blocker->activeInHierarchy()) on = false;
    if (const engine::Camera* c = offWhileCamera.get(); c && c->isActiveAndEnabled()) on = false;
    // The target's own flag is compared, not its visibility in the scene, because that flag is
    // what setActive writes. Under a hidden parent the other test would differ on each frame.
    if (target->activeSelf() != on) target->setActive(on);
}

void ShowWhile::fields(engine::Fields& f) {
    f("target", target);
    f("watched", watched);
    f("blockers", blockers);
    f("blockedByAds", blockedByAds);
    f("offWhileCamera", offWhileCamera);
}

void EnableWhile::follow() {
    engine::Behaviour* b = target.get();
    if (!b || !watched) return;
    bool on = watched->activeInHierarchy() && !(blockedByAds && engine::ads::MobileAds::fullScreenShowing());
    for (const auto& blocker : blockers)
        if (blocker && blocker->activeInHierarchy()) on = false;
    if (const engine::Camera* c = offWhileCamera.get(); c && c->isActiveAndEnabled()) on = false;
    if (b->enabled() != on) b->setEnabled(on);
}

void EnableWhile::fields(engine::Fields& f) {
    f("target", target);
    f("watched", watched);
    f("blockers", blockers);
    f("blockedByAds", blockedByAds);
    f("offWhileCamera", offWhileCamera);
}

void StoreCarousel::lateUpdate() {
    ScrollRectSnap* c = snap.get();
    Store_Manager* s = store.get();
    if (!c || !s || c->points.empty()) return;
    engine::ScrollRect* view = c->scroll.get();
    const auto stops = static_cast<int32_t>(c->points.size());
    const int32_t shown = Store_Manager::plane_number;
    // A number outside the strip leaves `aligned` and `last` alone, so the first jump waits for a
    // valid aircraft.
    if (shown < 0 || shown >= stops) return;
    const auto stopOf = [c](int32_t k) { return c->points[static_cast<size_t>(k)]; };
    if (!aligned) {
        // Coming up: straight onto the stand's aircraft, whatever the carousel's own
        // first step asked for.
        c->targetH = stopOf(shown);
        c->LerpH = false;
        c->scrollSpeedLst = 1;
        if (view) view->setHorizontalNormalizedPosition(c->targetH);
        aligned = true;
        last = shown;
        return;
    }
    // The nearest stop is taken from the carousel's goal, not from where the strip is now, so a
    // glide still under way already counts as arrived and is not mistaken for a drag.
    const int32_t heading = ScrollRectSnap::FindNearest(c->targetH, c->points);
    if (shown != last) {
        // The store stepped: one stop either way (wrapping at the ends) goes through the
        // carousel's own steps, anything else glides straight to the card.
        if (shown != heading) {
            // With seven stops, 6 to 0 gives (6 + 1) % 7 = 0, one step forward. The branch below
            // turns 0 to 6 into (0 + 7 - 1) % 7 = 6, one step back; adding `stops` first keeps the
            // sum from going negative.
            if (shown == (heading + 1) % stops) {
                c->NextItem();
            } else if (shown == (heading + stops - 1) % stops) {
                c->PreviousItem();
            } else {
                c->scrollSpeedLst = 1;
                c->targetH = stopOf(shown);
                c->LerpH = true;
            }
        }
        last = shown;
        return;
    }
    // Reached only when the store has not moved since the last look, so the difference comes from
    // the strip. Nothing is picked until the finger lets go.
    if (heading != shown && !(view && view->dragging())) {
        // The strip was dragged to another stop: that aircraft goes on the stand.
        void (Store_Manager::*const picks[])() = {
            &Store_Manager::plane0_click, &Store_Manager::plane1_click, &Store_Manager::plane2_click,
            &Store_Manager::plane3_click, &Store_Manager::plane4_click, &Store_Manager::plane5_click,
            &Store_Manager::plane6_click,
        };
        if (heading < static_cast<int32_t>(std::size(picks))) (s->*picks[heading])();
        // Read back from the store instead of copying `heading`, so whatever number the click left
        // behind is not taken for a new step on the next frame.
        last = Store_Manager::plane_number;
    }
}

void StoreCarousel::fields(engine::Fields& f) {
    f("snap", snap);
    f("store", store);
}

void Spin::update() {
    transform().rotate({0, degreesPerSecond * engine::Time::deltaTime, 0}, engine::Space::World);
}

void Spin::fields(engine::Fields& f) {
    f("degreesPerSecond", degreesPerSecond);
}

void ShowSelected::follow() {
    const int32_t n = Store_Manager::plane_number;
    for (size_t i = 0; i < models.size(); ++i) {
        const bool on = static_cast<int32_t>(i) == n;
        if (models[i] && models[i]->activeSelf() != on) models[i]->setActive(on);
    }
}

void ShowSelected::fields(engine::Fields& f) {
    f("models", models);
}

std::string numbered(const std::string& field, int i) {
    return field + std::to_string(i);
}

GameObject& addPicture(engine::World& w, const PictureDef& d) {
    UiDef rect = rectOf(d);
    rect.color = d.color;
    rect.sprite = "rounded";
    GameObject& o = addUi(w, rect);
    if (!d.caption.empty())
        addText(w, {.name = d.name + " caption",
                    .parent = &o,
                    .anchor = {0.5f, 0},
                    .position = {0, 26},
                    .size = {d.size.x - 20, 36},
                    .text = d.caption,
                    .fontSize = 24,
                    .bold = true});
    if (!d.active) o.setActive(false);
    return o;
}

GameObject& addPage(engine::World& w, const PageDef& d) {
    GameObject& o =
        addUi(w, {.name = d.name, .parent = d.parent, .size = {580, 300}, .image = false, .active = false});
    addText(w, {.name = d.name + " text",
                .parent = &o,
                .position = {0, d.textY},
                .size = {560, d.textHeight},
                .text = d.text,
                .fontSize = 24});
    return o;
}

GameObject& addMeter(engine::World& w, const std::string& name, GameObject& parent, Vec2 anchor,
                     Vec2 position, int bars, bool active) {
    GameObject& meter = addUi(w, {.name = name,
                                  .parent = &parent,
                                  .anchor = anchor,
                                  .position = position,
                                  .size = {250, 36},
                                  .color = kPanel,
                                  .sprite = "rounded"});
    // Bars stand 22 apart from x 18, so the tenth is at 18 + 9 * 22 = 216 in a meter 250 wide. A
    // count of 0 lights none, and 10 or more lights all ten.
    for (int seg = 0; seg < 10; ++seg)
        addUi(w, {.name = "bar",
                  .parent = &meter,
                  .anchor = {0, 0.5f},
                  .position = {18 + seg * 22.0f, 0},
                  .size = {18, 22},
                  .color = seg < bars ? kGood : Color{1, 1, 1, 0.15f}});
    if (!active) meter.setActive(false);
    return meter;
}

} // namespace app::kit
