/*
 * Runs the speed button and its two dialogs by switching scene objects on and off. No separate
 * mode is kept: which object is active is the state that the button, the back key and the
 * per-frame hooks read. A tap either swaps the two button looks together with the global time
 * scale, or opens the purchase dialog, which slows time and stops the mission clock. Closing that
 * dialog or buying in it undoes both, while the cash dialog first leads back to it.
 */
#include "frontend/gamePlayPurcheHandler.h"

#include "aircraft/plane_activator.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "frontend/Store_Manager.h"
#include "game/SavedKeys.h"
#include "game/Session.h"

using engine::Prefs;
using engine::show;
using engine::Time;

namespace {

// The mission clock stands still while a dialog holds the game and runs again when it
// closes, as long as it has time on it: a clock the mission ran down to 0 and switched off
// (the race of "Level5") stays off.
void holdClock() {
    if (plane_activator* clock = plane_activator::instance.get()) clock->isTime_Based = false;
}

void releaseClock() {
    if (plane_activator* clock = plane_activator::instance.get(); clock && clock->missionTime > 0)
        clock->isTime_Based = true;
}

bool switchedOn(const engine::ObjectRef& o) {
    return o && o->activeSelf();
}

} // namespace

bool gamePlayPurcheHandler::boostOwned() {
    return Prefs::getString(keys::boost2x) == keys::boost2xPurchased;
}

void gamePlayPurcheHandler::start() {
    instance = this;
    if (!boostOwned() && engine::SceneManager::activeSceneName() == "Level4") show(recomendText, true);
}

void gamePlayPurcheHandler::update() {
    if (!engine::TouchInput::backKeyUp()) return;
    // One key release closes one dialog: from the cash dialog the first returns to the purchase
    // dialog, and the second resumes the mission.
    if (switchedOn(purchase2Xdlg))
        close2xDlg();
    else if (switchedOn(cashPurchaseDlg))
        closeCashDlg();
}

void gamePlayPurcheHandler::lateUpdate() {
    // With both looks hidden, xToggleFtn finds neither switched on and does nothing; the time
    // scale stays as it was.
    if (game::session.isComplete && (switchedOn(Btn1X) || switchedOn(Btn2X))) {
        show(Btn1X, false);
        show(Btn2X, false);
    }
}

void gamePlayPurcheHandler::xToggleFtn() {
    if (switchedOn(Btn1X)) {
        if (boostOwned()) {
            show(Btn1X, false);
            show(Btn2X, true);
            Time::timeScale = 2;
        } else {
            show(purchase2Xdlg, true);
            holdClock();
            Time::timeScale = kDialogTimeScale;
        }
    } else if (switchedOn(Btn2X)) {
        show(Btn1X, true);
        show(Btn2X, false);
        Time::timeScale = 1;
    }
}

void gamePlayPurcheHandler::buyNow2X() {
    // The store's own purchase: same price, same keys, flushed at once.
    const int32_t saved = Prefs::getInt(keys::p_Cash);
    // Exactly 12500 is enough and leaves 0; 12499 opens the cash dialog, with time still slowed
    // and the clock still held.
    if (saved < Store_Manager::kBoostPrice) {
        show(purchase2Xdlg, false);
        show(cashPurchaseDlg, true);
        return;
    }
    Prefs::setInt(keys::p_Cash, saved - Store_Manager::kBoostPrice);
    Prefs::setString(keys::boost2x, keys::boost2xPurchased);
    Prefs::flush();
    show(purchase2Xdlg, false);
    // Buying resumes at normal speed with Btn1X still showing, so double speed takes another tap.
    Time::timeScale = 1;
    releaseClock();
}

void gamePlayPurcheHandler::close2xDlg() {
    show(purchase2Xdlg, false);
    Time::timeScale = 1;
    releaseClock();
}

void gamePlayPurcheHandler::closeCashDlg() {
    // Time scale and clock stay untouched because a dialog is still open; close2xDlg or buyNow2X
    // restores them.
    show(cashPurchaseDlg, false);
    show(purchase2Xdlg, true);
}

void gamePlayPurcheHandler::fields(engine::Fields& f) {
    f("purchase2Xdlg", purchase2Xdlg);
    f("cashPurchaseDlg", cashPurchaseDlg);
    f("recomendText", recomendText);
    f("Btn2X", Btn2X);
    f("Btn1X", Btn1X);
}

void gamePlayPurcheHandler::operations(engine::Operations& o) {
    o("xToggleFtn", [this] { xToggleFtn(); });
    o("close2xDlg", [this] { close2xDlg(); });
    o("closeCashDlg", [this] { closeCashDlg(); });
    o("buyNow2X", [this] { buyNow2X(); });
}

void gamePlayPurcheHandler::staticFields(engine::Fields& f) {
    f("instance", instance);
}
