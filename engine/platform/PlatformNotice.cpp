#include "engine/platform/PlatformNotice.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"

namespace engine {

GameObject& PlatformNotice::create(World& world) {
    GameObject& root = world.create("PlatformNotice");
    root.add<Canvas>().sortOrder = Canvas::kOverlayOrder;
    root.add<RectTransform>();
    GameObject& strip = world.create("PlatformNoticeStrip", &root);
    // Low in the middle, between the stick and the throttle, clear of the save notice.
    auto& rt = strip.add<RectTransform>(Vec2{0.5f, 0.0f}, Vec2{420, 36}, Vec2{0.5f, 0.0f});
    rt.setLocalPosition({0, 150});
    auto& back = strip.add<Image>(Color{0.05f, 0.08f, 0.14f, 0.85f}, "rounded");
    back.raycastTarget = false;
    GameObject& label = world.create("PlatformNoticeText", &strip);
    label.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{410, 30});
    auto& text = label.add<Text>("", 20);
    text.color = Color{1, 1, 1, 1};
    strip.setActive(false);

    auto& notice = root.add<PlatformNotice>();
    notice.strip = strip;
    notice.label = text;
    notice.serial_ = Platform::noticeSerial(); // only what comes after
    world.dontDestroyOnLoad(root);
    return root;
}

void PlatformNotice::lateUpdate() {
    if (serial_ != Platform::noticeSerial()) {
        serial_ = Platform::noticeSerial();
        if (label) label->text = Platform::notice();
        if (GameObject* s = strip.get()) s->setActive(true);
        left_ = kSeconds;
        return;
    }
    if (left_ <= 0) return;
    left_ -= Time::unscaledDeltaTime;
    if (left_ <= 0)
        if (GameObject* s = strip.get()) s->setActive(false);
}

void PlatformNotice::fields(Fields& f) {
    f("strip", strip);
    f("label", label);
    f("left", left_);
}

} // namespace engine
