/*
 * Start picks the animation of the selected plane's panel and switches the stick hint off; update
 * plays the hand while the saved flag is 1 and hides its graphic otherwise.
 */
#include "aircraft/Aircraft_Handle.h"

#include "engine/prefs/Prefs.h"
#include "game/SavedKeys.h"
#include "game/Session.h"

void Aircraft_Handle::start() {
    // Numbers 4, 5 and 6 fly the same model and share its panel.
    const int32_t n = game::session.plane_number;
    // Plane 2 gives slot 2 and plane 5 slot 4; 7 gives -1, so joystick_Hand stays unset.
    const int32_t k = (n >= 0 && n <= 3) ? n : (n >= 4 && n <= 6 ? 4 : -1);
    if (k >= 0 && static_cast<size_t>(k) < GamePlay.size() && GamePlay[static_cast<size_t>(k)])
        joystick_Hand = GamePlay[static_cast<size_t>(k)]->get<engine::Animation>();
    // Saved preferences outlast a session, so an old 1 would start the hint too early.
    engine::Prefs::setInt(keys::Demo, 0);
}

void Aircraft_Handle::update() {
    if (engine::Prefs::getInt(keys::Demo) == 1) {
        // Wait for the panel to finish coming in before the hand starts.
        if (joystick_Hand && !joystick_Hand->isPlaying("game_play")) joystick_Hand->play("joystick_hand");
    } else if (Hand_joystick && Hand_joystick->activeInHierarchy()) {
        Hand_joystick->setActive(false);
    }
}

void Aircraft_Handle::fields(engine::Fields& f) {
    f("GamePlay", GamePlay);
    f("joystick_Hand", joystick_Hand);
    f("Hand_joystick", Hand_joystick);
}

void Aircraft_Handle::operations(engine::Operations& o) {
    o("ResetJoystick", [] { ResetJoystick(); });
}

void Aircraft_Handle::staticFields(engine::Fields& f) {
    f("position", position);
}
