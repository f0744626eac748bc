// The 2x boost of a mission: a two-state button that runs the whole game at double speed
// once the boost is owned, and opens its purchase dialog when it is not. The boost is the
// same purchase as in the store (12500 cash, saved as "2xBoost" = "purchased").
//
// While either dialog is open the game crawls at the time scale 0.002, which is also how
// the level flow knows to leave the back key to the dialog, and the mission clock stands
// still. Closing the dialog or buying starts the clock again, also on a mission whose clock
// was not running before, but never a clock with no time left on it: the race of "Level5"
// runs with its clock off at 0, and a clock started there fails the mission on the next
// frame.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/Session.h"

class gamePlayPurcheHandler : public engine::Behaviour {
    ENGINE_COMPONENT(gamePlayPurcheHandler)
public:
    /// The time scale while a dialog is open.
    static constexpr float kDialogTimeScale = 0.002f;

    // ---- fields, in declaration order ----
    /// The boost purchase dialog.
    engine::ObjectRef purchase2Xdlg;
    /// The not-enough-cash dialog.
    engine::ObjectRef cashPurchaseDlg;
    /// A recommendation for the boost, shown on "Level4" until it is owned.
    engine::ObjectRef recomendText;
    /// The button's look while the boost runs, and at normal speed.
    engine::ObjectRef Btn2X;
    engine::ObjectRef Btn1X;
    static inline engine::Handle<gamePlayPurcheHandler>& instance = game::session.boost;

    // ---- hooks ----
    void start() override;
    void update() override;
    void lateUpdate() override;

    // ---- public operations (the button and the dialogs) ----
    /// The 1x/2x button.
    void xToggleFtn();
    void close2xDlg();
    void closeCashDlg();
    void buyNow2X();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

    /// The saved "2xBoost" says the boost is owned (only the exact text counts).
    static bool boostOwned();
};
