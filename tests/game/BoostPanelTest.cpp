// The in-mission 2x boost: the button, the purchase and not-enough-cash dialogs, the back
// key beside the level flow's pause, and the store seeing the same purchase.
#include "Level1Fixture.h"

#include "aircraft/plane_activator.h"
#include "frontend/gamePlayPurcheHandler.h"

using namespace gametest;
using engine::Prefs;
using engine::Time;

namespace {

/// The panel's objects, made plain: only their switching matters here.
void addBoostPanel(engine::World& w) {
    // The parts hang under one root and carry the names the tests later pass to shown(), so
    // renaming one here breaks the checks that look for it.
    engine::GameObject& root = w.create("boostPanel");
    auto& panel = root.add<gamePlayPurcheHandler>();
    auto part = [&](const char* name, bool on) {
        engine::GameObject& o = w.create(name, &root);
        o.setActive(on);
        return engine::ObjectRef(&o);
    };
    // The starting state is normal speed with nothing open: Btn1X is the one part switched on, and
    // the panel code has to switch on the rest.
    panel.purchase2Xdlg = part("purchase2Xdlg", false);
    panel.cashPurchaseDlg = part("cashPurchaseDlg", false);
    panel.recomendText = part("recomendText", false);
    panel.Btn2X = part("Btn2X", false);
    panel.Btn1X = part("Btn1X", true);
}

/// Whether the next scene makes the panel before the level flow: its per-frame update
/// then runs first.
bool gPanelFirst = false;

// Runs the mission tests with the boost panel added to the scene. A test sets prefs and
// gPanelFirst first, then calls start(), then drives the panel through its static instance.
class BoostPanelTest : public MissionTest {
protected:
    void SetUp() override {
        // The flag is a global that outlives each test, so a back-key case that set it would
        // otherwise change the build order of the tests after it.
        gPanelFirst = false;
        MissionTest::SetUp();
    }
    std::vector<engine::SceneEntry> sceneList() override {
        // Entries below kLevel1 keep the builders of the base fixture, which lets the tests load
        // the menu's store beside the altered missions.
        auto list = MissionTest::sceneList();
        // Every mission index gets the parked "Level1" with the panel, under its own name.
        for (size_t i = kLevel1; i < list.size(); ++i)
            list[i].build = [](engine::World& w) {
                // Read when the scene is built, not when the list is made, so a test may still set
                // the flag after SetUp as long as it does so before start().
                if (gPanelFirst) addBoostPanel(w);
                app::buildLevel1Parked(w);
                if (!gPanelFirst) addBoostPanel(w);
            };
        return list;
    }
    // Two frames run before the links are checked. A failed ASSERT here returns from this helper
    // only; the calling test carries on.
    void start(int index = kLevel1) {
        load(0, index);
        frames(2);
        ASSERT_TRUE(gamePlayPurcheHandler::instance);
        ASSERT_TRUE(plane_activator::instance);
    }
    gamePlayPurcheHandler& panel() { return *gamePlayPurcheHandler::instance; }
    // Dereferences the clock's link, so it must not be called once a test has reset
    // plane_activator::instance.
    bool clockOn() { return plane_activator::instance->isTime_Based; }
    // Writes the owned value straight to the prefs, taking no cash and touching no panel state.
    void own() { Prefs::setString(keys::boost2x, keys::boost2xPurchased); }
    // Works only while the boost isn't owned and the mission isn't complete; otherwise the same
    // press switches speed or does nothing, and the ASSERT fails.
    void openDialog() {
        panel().xToggleFtn();
        ASSERT_TRUE(shown("purchase2Xdlg"));
    }
};

TEST_F(BoostPanelTest, NotOwnedTheButtonOpensTheDialogAndHoldsTimeAndTheClock) {
    start();
    // Forced on so that finding the clock off below proves that the dialog stopped it.
    plane_activator::instance->isTime_Based = true;
    openDialog();
    EXPECT_FLOAT_EQ(Time::timeScale, gamePlayPurcheHandler::kDialogTimeScale);
    EXPECT_FALSE(clockOn());
    EXPECT_TRUE(shown("Btn1X")) << "the button stays at 1x";
    EXPECT_FALSE(shown("Btn2X"));
    // Only the exact text counts as owned.
    Prefs::setString(keys::boost2x, "Purchased");
    // Without closing first, the second openDialog() could pass on the dialog left over from the
    // first press.
    panel().close2xDlg();
    openDialog();
}

TEST_F(BoostPanelTest, OwnedTheButtonSwitchesBetweenDoubleAndNormalSpeed) {
    own();
    start();
    // Kept from the scene as loaded, because the check at the end is for no change, not for a
    // particular value.
    const bool clock = clockOn();
    panel().xToggleFtn();
    EXPECT_FLOAT_EQ(Time::timeScale, 2);
    EXPECT_TRUE(shown("Btn2X"));
    EXPECT_FALSE(shown("Btn1X"));
    EXPECT_FALSE(shown("purchase2Xdlg"));
    // Half a second of frames would expose a per-frame update that puts the time scale back.
    seconds(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale, 2) << "the boost lasts until the button is pressed again";
    panel().xToggleFtn();
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(shown("Btn1X"));
    EXPECT_FALSE(shown("Btn2X"));
    EXPECT_EQ(clockOn(), clock) << "the boost leaves the clock alone";
}

// One purchase: the cash before it, whether it goes through, and the cash expected afterwards. A
// refused purchase must leave the cash untouched.
struct BuyCase {
    const char* name;
    int32_t cash;
    bool bought;
    int32_t left;
};

class Buying : public BoostPanelTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(Buying, TakesTheStorePriceOrOpensTheCashDialog) {
    const BuyCase& c = GetParam();
    Prefs::setInt(keys::p_Cash, c.cash);
    start();
    openDialog();
    panel().buyNow2X();
    EXPECT_EQ(Prefs::getInt(keys::p_Cash), c.left);
    EXPECT_EQ(gamePlayPurcheHandler::boostOwned(), c.bought);
    EXPECT_FALSE(shown("purchase2Xdlg"));
    EXPECT_EQ(shown("cashPurchaseDlg"), !c.bought);
    if (c.bought) {
        EXPECT_EQ(Prefs::getString(keys::boost2x), "purchased");
        // Buying ends the hold on time but doesn't start the boost: the scale returns to 1, and it
        // takes another press to reach 2.
        EXPECT_FLOAT_EQ(Time::timeScale, 1);
        EXPECT_TRUE(clockOn());
        EXPECT_TRUE(shown("Btn1X")) << "bought, the next press switches to 2x";
        panel().xToggleFtn();
        EXPECT_FLOAT_EQ(Time::timeScale, 2);
    } else {
        EXPECT_FLOAT_EQ(Time::timeScale, gamePlayPurcheHandler::kDialogTimeScale);
        EXPECT_FALSE(clockOn());
        // Closing the cash dialog goes back to the purchase dialog, time still held.
        panel().closeCashDlg();
        EXPECT_FALSE(shown("cashPurchaseDlg"));
        EXPECT_TRUE(shown("purchase2Xdlg"));
        EXPECT_FLOAT_EQ(Time::timeScale, gamePlayPurcheHandler::kDialogTimeScale);
    }

    // The menu's store reads the same cash, and its own boost purchase agrees on the price.
    game->loadFirstScene(1);
    frames(1);
    ASSERT_TRUE(Store_Manager::instance);
    EXPECT_EQ(Store_Manager::instance->cash, c.left);
    // Pins the price that the cases below are built around; a new price means new cash figures
    // there as well.
    EXPECT_EQ(Store_Manager::kBoostPrice, 12500);
}

// The cases straddle the price of 12500: 12499 is refused and stays 12499, 12500 is just enough
// and leaves 0, and 20000 leaves 7500.
INSTANTIATE_TEST_SUITE_P(BoostPanel, Buying,
                         ::testing::Values(BuyCase{"oneShort", 12499, false, 12499},
                                           BuyCase{"exactly", 12500, true, 0},
                                           BuyCase{"plenty", 20000, true, 7500},
                                           BuyCase{"none", 0, false, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// The purchase is made in the menu scene and used in a mission loaded afterwards, so ownership has
// to survive the scene change. The first press then goes straight to 2x with no dialog.
TEST_F(BoostPanelTest, TheStoresPurchaseOwnsTheBoostInTheMissionToo) {
    Prefs::setInt(keys::p_Cash, 12500);
    game->loadFirstScene(1);
    frames(1);
    ASSERT_TRUE(Store_Manager::instance);
    Store_Manager::instance->buyNow2X();
    EXPECT_EQ(Prefs::getInt(keys::p_Cash), 0);
    start();
    panel().xToggleFtn();
    EXPECT_FLOAT_EQ(Time::timeScale, 2);
    EXPECT_FALSE(shown("purchase2Xdlg"));
}

// ---- leaving the dialogs --------------------------------------------------------------

enum class Leave { CloseButton, BackKey, BackKeyPanelFirst, Buy, BuyWithoutCash };

// The way out, the clock's state and time set before the dialog opens, and whether the clock
// should run afterwards. The expected value follows timeLeft alone: true above 0, false at 0.
struct LeaveCase {
    Leave how;
    bool clockWasOn;
    float timeLeft;
    bool clockAfter;
};

class LeavingTheDialog : public BoostPanelTest, public ::testing::WithParamInterface<LeaveCase> {};

// Leaving the dialog runs the clock, also one that was off, unless it has no time left: the
// race of "Level5" runs with its clock off at 0, and a clock started there would fail the
// mission on the next frame.
TEST_P(LeavingTheDialog, RunsAClockWithTimeLeftAndNeverPausesOrFailsTheMission) {
    const LeaveCase& c = GetParam();
    // The dialog answers the key's release, the pause its press, whichever runs first.
    gPanelFirst = c.how == Leave::BackKeyPanelFirst;
    if (c.how == Leave::Buy) Prefs::setInt(keys::p_Cash, 12500);
    start();
    // Set after start(), which loads the scene with its own clock, and before the dialog opens and
    // stops it.
    plane_activator::instance->isTime_Based = c.clockWasOn;
    plane_activator::instance->missionTime = c.timeLeft;
    openDialog();
    switch (c.how) {
    case Leave::CloseButton:
        panel().close2xDlg();
        break;
    case Leave::Buy:
        panel().buyNow2X();
        break;
    case Leave::BuyWithoutCash:
        panel().buyNow2X();
        ASSERT_TRUE(shown("cashPurchaseDlg"));
        EXPECT_FALSE(clockOn());
        // The first press goes back from the cash dialog to the purchase dialog, and the second
        // closes that one.
        backKey();
        backKey();
        break;
    // Covers both back-key cases, which differ only in whether the panel or the level flow was
    // built first.
    default:
        backKey();
        break;
    }
    EXPECT_FALSE(shown("purchase2Xdlg"));
    EXPECT_FALSE(shown("cashPurchaseDlg"));
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    EXPECT_EQ(clockOn(), c.clockAfter);
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_FALSE(shown("pauseDialogue"));
    // Thirty frames give a wrongly started clock the chance to fail the mission, which the checks
    // straight after closing would miss.
    frames(30);
    EXPECT_FALSE(Game_Manager::isFailed) << "closing the dialog never fails the mission";
}

// Names a case by its way out and its clock, since gtest needs unique names made of letters,
// digits and underscores. For example, BackKey with the clock off and 360 left becomes
// "backKey_notStarted", and with 0 left "backKey_runOut".
std::string leaveName(const ::testing::TestParamInfo<LeaveCase>& i) {
    const char* how = "unknown";
    switch (i.param.how) {
    case Leave::CloseButton:
        how = "closeButton";
        break;
    case Leave::BackKey:
        how = "backKey";
        break;
    case Leave::BackKeyPanelFirst:
        how = "backKeyPanelFirst";
        break;
    case Leave::Buy:
        how = "buy";
        break;
    case Leave::BuyWithoutCash:
        how = "buyWithoutCash";
        break;
    }
    const char* clock = i.param.clockWasOn ? "_running" : (i.param.timeLeft > 0 ? "_notStarted" : "_runOut");
    return std::string(how) + clock;
}

// Each of the five ways out meets the same three clocks: running with 30 left, off with 360 left,
// and off with 0 left.
INSTANTIATE_TEST_SUITE_P(
    BoostPanel, LeavingTheDialog,
    ::testing::Values(
        LeaveCase{Leave::CloseButton, true, 30, true}, LeaveCase{Leave::CloseButton, false, 360, true},
        LeaveCase{Leave::CloseButton, false, 0, false}, LeaveCase{Leave::BackKey, true, 30, true},
        LeaveCase{Leave::BackKey, false, 360, true}, LeaveCase{Leave::BackKey, false, 0, false},
        LeaveCase{Leave::BackKeyPanelFirst, true, 30, true},
        LeaveCase{Leave::BackKeyPanelFirst, false, 360, true},
        LeaveCase{Leave::BackKeyPanelFirst, false, 0, false}, LeaveCase{Leave::Buy, true, 30, true},
        LeaveCase{Leave::Buy, false, 360, true}, LeaveCase{Leave::Buy, false, 0, false},
        LeaveCase{Leave::BuyWithoutCash, true, 30, true}, LeaveCase{Leave::BuyWithoutCash, false, 360, true},
        LeaveCase{Leave::BuyWithoutCash, false, 0, false}),
    leaveName);

// Each press may undo one layer only: cash dialog, purchase dialog, then pause. isPause is checked
// after every step to catch a press that is answered twice.
TEST_F(BoostPanelTest, TheBackKeyStepsBackFromTheCashDialogThenClosesAndOnlyThenPauses) {
    start();
    openDialog();
    panel().buyNow2X(); // no cash
    ASSERT_TRUE(shown("cashPurchaseDlg"));
    backKey();
    EXPECT_FALSE(shown("cashPurchaseDlg"));
    EXPECT_TRUE(shown("purchase2Xdlg"));
    EXPECT_FLOAT_EQ(Time::timeScale, gamePlayPurcheHandler::kDialogTimeScale);
    EXPECT_FALSE(Game_Manager::isPause);
    backKey();
    EXPECT_FALSE(shown("purchase2Xdlg"));
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(Game_Manager::isPause);
    // With no dialog open the back key is the mission's pause again.
    backKey();
    EXPECT_TRUE(Game_Manager::isPause);
    EXPECT_FLOAT_EQ(Time::timeScale, 0);
}

TEST_F(BoostPanelTest, WithoutAClockTheDialogsStillWork) {
    start();
    // Cleared after start(), which asserts that the link is set. From here on the panel has to
    // cope without a clock, and the test checks time scale and ownership only.
    plane_activator::instance.reset();
    openDialog();
    EXPECT_FLOAT_EQ(Time::timeScale, gamePlayPurcheHandler::kDialogTimeScale);
    backKey();
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    openDialog();
    // The cash arrives while the dialog is already open, so the purchase has to go by the amount
    // at the time of the press.
    Prefs::setInt(keys::p_Cash, 12500);
    panel().buyNow2X();
    EXPECT_TRUE(gamePlayPurcheHandler::boostOwned());
}

// ---- completion and the recommendation ----------------------------------------------------

class AfterCompletion : public BoostPanelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AfterCompletion, NeitherButtonShows) {
    const bool boosted = GetParam();
    own();
    start();
    if (boosted) panel().xToggleFtn();
    // Makes sure that the button in question was showing, so its absence later is due to
    // completion.
    ASSERT_TRUE(shown(boosted ? "Btn2X" : "Btn1X"));
    Game_Manager::isComplete = true;
    frames(1);
    EXPECT_FALSE(shown("Btn1X"));
    EXPECT_FALSE(shown("Btn2X"));
    // And the button has nothing left to switch.
    panel().xToggleFtn();
    // The boost is owned here, so before completion this press would have swapped the two buttons.
    EXPECT_FALSE(shown("Btn1X"));
    EXPECT_FALSE(shown("Btn2X"));
}

INSTANTIATE_TEST_SUITE_P(BoostPanel, AfterCompletion, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "boosted" : "normal"; });

// A scene index, whether the boost is owned, and whether the recommendation should show.
struct RecommendCase {
    int index;
    bool owned;
    bool shown;
};

class Recommendation : public BoostPanelTest, public ::testing::WithParamInterface<RecommendCase> {};

TEST_P(Recommendation, ShowsOnlyOnLevel4UntilTheBoostIsOwned) {
    const RecommendCase& c = GetParam();
    // Ownership is stored before the scene loads, because the text is checked right after start()
    // with no button pressed.
    if (c.owned) own();
    start(c.index);
    EXPECT_EQ(shown("recomendText"), c.shown);
}

// Index 5 shows the text until the boost is owned, while 2 and 6 don't show it even unowned. The
// mission entries share one parked scene, so the index makes the difference, not the scenery.
INSTANTIATE_TEST_SUITE_P(BoostPanel, Recommendation,
                         ::testing::Values(RecommendCase{5, false, true}, RecommendCase{5, true, false},
                                           RecommendCase{2, false, false}, RecommendCase{6, false, false}));

TEST_F(BoostPanelTest, TheLinkIsTheCurrentScenesPanelAndResetsWithTheClassState) {
    start();
    // A copy of the handle, so it still refers to the first panel after the restart links the
    // static instance to a new one.
    const engine::Handle<gamePlayPurcheHandler> first = gamePlayPurcheHandler::instance;
    gm().onRestartClick();
    frames(3);
    EXPECT_FALSE(first) << "the old scene's panel is gone";
    ASSERT_TRUE(gamePlayPurcheHandler::instance);
    // The link must be emptied even though the restarted scene, with its panel, has not been
    // unloaded.
    app::resetClassState();
    EXPECT_FALSE(gamePlayPurcheHandler::instance);
}

} // namespace
