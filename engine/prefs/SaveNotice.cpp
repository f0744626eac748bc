#include "engine/prefs/SaveNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"

namespace engine {

GameObject& SaveNotice::create(World& world) {
    // Above anything a scene draws, the immediate-mode instruments included; centred under
    // the top row, where the menu and the missions keep their counters and buttons, and
    // above the menu's first button and the missions' instruments.
    const NoticeStrip n = makeNoticeStrip(world, {.name = "SaveNotice",
                                                  .position = {0, -116},
                                                  .size = {700, 32},
                                                  .back = Color{0.12f, 0.05f, 0.03f, 0.82f},
                                                  .text = Color{1.0f, 0.86f, 0.45f, 1.0f}});
    auto& notice = n.root->add<SaveNotice>();
    notice.strip = n.strip;
    notice.label = n.text;
    return *n.root;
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
