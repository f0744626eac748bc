/*
 * Compares the platform's notice serial with the last one seen on each late update, shows the
 * strip with the current text when they differ, and hides it when a countdown in unscaled time
 * runs out.
 */
#include "engine/platform/PlatformNotice.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"

namespace engine {

GameObject& PlatformNotice::create(World& world) {
    // Low in the middle, between the stick and the throttle, clear of the save notice.
    const NoticeStrip n = makeNoticeStrip(world, {.name = "PlatformNotice",
                                                  .anchor = {0.5f, 0.0f},
                                                  .position = {0, 150},
                                                  .size = {420, 36},
                                                  .back = Color{0.05f, 0.08f, 0.14f, 0.85f}});
    auto& notice = n.root->add<PlatformNotice>();
    notice.strip = n.strip;
    notice.label = n.text;
    notice.serial_ = Platform::noticeSerial(); // only what comes after
    return *n.root;
}

void PlatformNotice::lateUpdate() {
    // Several notices between two updates count as one change, so one text is shown.
    if (serial_ != Platform::noticeSerial()) {
        serial_ = Platform::noticeSerial();
        if (label) label->text = Platform::notice();
        if (GameObject* s = strip.get()) s->setActive(true);
        // A notice arriving mid-countdown starts the full 2.5 seconds again.
        left_ = kSeconds;
        return;
    }
    // Zero or below means idle, so hiding happens once, on the crossing: 0.010 left minus 0.016
    // gives -0.006.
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
