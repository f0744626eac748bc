#include "engine/prefs/SaveNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"

namespace engine {

GameObject& SaveNotice::create(World& world) {
    GameObject& root = world.create("SaveNotice");
    // Above anything a scene draws, the immediate-mode instruments included.
    root.add<Canvas>().sortOrder = Canvas::kOverlayOrder;
    root.add<RectTransform>();
    GameObject& strip = world.create("SaveNoticeStrip", &root);
    // Centred under the top row, where the menu and the missions keep their counters and
    // buttons, and above the menu's first button and the missions' instruments.
    auto& rt = strip.add<RectTransform>(Vec2{0.5f, 1.0f}, Vec2{700, 32}, Vec2{0.5f, 1.0f});
    rt.setLocalPosition({0, -116});
    auto& back = strip.add<Image>(Color{0.12f, 0.05f, 0.03f, 0.82f}, "rounded");
    back.raycastTarget = false; // never in the way of a button under it
    GameObject& label = world.create("SaveNoticeText", &strip);
    label.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{690, 28});
    auto& text = label.add<Text>("", 20);
    text.color = Color{1.0f, 0.86f, 0.45f, 1.0f};
    strip.setActive(false);

    auto& notice = root.add<SaveNotice>();
    notice.strip = strip;
    notice.label = text;
    world.dontDestroyOnLoad(root);
    return root;
}

void SaveNotice::lateUpdate() {
    const std::string& now = Prefs::notice();
    if (now == shown_) return; // nothing to do on the usual frame
    shown_ = now;
    if (label) label->text = now;
    if (GameObject* s = strip.get()) s->setActive(!now.empty());
}

void SaveNotice::fields(Fields& f) {
    f("strip", strip);
    f("label", label);
}

} // namespace engine
