// The menu scene: the refill clock's rounding, the store's ratings and browsing limits,
// the screens' closing animations, mission starts, the settings and the outside links.
#include "Level1Fixture.h"

#include "app/scenes/AdsKit.h"
#include "engine/anim/Animation.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Platform.h"
#include "frontend/Menu_Manager.h"
#include "frontend/ScrollRectSnap.h"
#include "frontend/sliderMgr.h"

#include <cmath>
#include <limits>

using namespace gametest;
using engine::Prefs;

namespace {

// Drives the real menu scene and checks it through object names, saved keys and static state.
// openMenu() has to run before menu(), store() or object() are used, since they look up what the
// loaded scene created. Saved keys that the menu reads at its start are written before that call.
class MenuTest : public MissionTest {
protected:
    static constexpr int kMenu = 1;

    // The clock is held still so that a time written by lastGrantAgo() and the check made while
    // the menu opens use the same second. With a running clock a 329 second case could slip to 330
    // and earn a bar, and a saved time could not be compared with now().
    void SetUp() override {
        MissionTest::SetUp();
        engine::Clock::resetOffset();
        engine::Clock::freezeAtMachineTime();
    }
    // The clock's offset and freeze are static and would carry over into the next test, so both
    // are undone here, after the mission fixture has finished its own clean-up.
    void TearDown() override {
        MissionTest::TearDown();
        engine::Clock::unfreeze();
        engine::Clock::resetOffset();
    }

    // One frame follows the load, so the scene's first checks, such as the refill, have run before
    // a test looks. Some tests call this again to reload the menu with what was saved; menu(),
    // store() and object() are then asked afresh instead of keeping references from the earlier
    // scene.
    void openMenu() {
        game->loadFirstScene(kMenu);
        frames(1);
    }
    Menu_Manager& menu() { return *world().findObjectOfType<Menu_Manager>(); }
    Store_Manager& store() { return *Store_Manager::instance; }
    engine::GameObject& object(const std::string& name) {
        engine::GameObject* o = world().findAny(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // Reads the object's own switch, without regard to its parents. A widget inside a hidden
    // screen can still count as active here; offCanvas() asks about the whole hierarchy instead.
    bool active(const std::string& name) { return object(name).activeSelf(); }
    std::string text(const std::string& name) { return object(name).getInChildren<engine::Text>()->text; }
    /// The saved refill time as if the last grant was `secondsAgo` before now.
    void lastGrantAgo(int64_t secondsAgo) {
        // The time is saved as text. A negative `secondsAgo` puts the last grant in the future,
        // which is how the cases with a clock set back are made.
        Prefs::setString(keys::lastTime,
                         engine::DateTime::fromSeconds(engine::Clock::nowSeconds() - secondsAgo).toText());
    }
    // Finds which of the pictures 0 to 10 of one meter is showing. A count other than one fails
    // the test, so two pictures left on together are caught as well as none; with none the result
    // is -1.
    int shownBars(const char* screen) {
        int shownCount = 0, which = -1;
        for (int k = 0; k <= 10; ++k)
            if (active(std::string(screen) + std::to_string(k))) {
                ++shownCount;
                which = k;
            }
        EXPECT_EQ(shownCount, 1) << screen;
        return which;
    }
};

// ---- the refill clock ------------------------------------------------------------------------

TEST(RefillSteps, RoundsToWholeMinutesHalvesToEvenThenWholeSixMinuteSteps) {
    // 5.5 rounds to the even 6, one step, while 4.5 rounds to 4, none. 6.5 also goes to 6 and
    // stays at one step; 17.5 goes to 18, three. The division by six drops the rest towards zero:
    // -4.5 becomes -4 and gives 0, where rounding down would give -1. Values that are not finite
    // give no steps.
    const struct {
        double minutes;
        int64_t steps;
    } cases[] = {
        {0, 0},
        {5.49, 0},
        {5.5, 1},
        {4.5, 0},
        {6.5, 1},
        {11.49, 1},
        {11.5, 2},
        {17.5, 3},
        {-5.5, -1},
        {-4.5, 0},
        {-6, -1},
        {-11.5, -2},
        {36, 6},
        {1e9, 166666666},
        {std::numeric_limits<double>::infinity(), 0},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Store_Manager::refillSteps(c.minutes), c.steps) << c.minutes;
}

// One span of closed time with the meter before and after it. `secondsClosed` below zero means
// that the saved time lies ahead of the clock; `bars` can be -1, because a meter is not corrected
// when it is merely loaded.
struct ClosedCase {
    const char* name;
    int64_t secondsClosed;
    int32_t savedBars;
    int32_t bars;
    bool lastTimeMoves;
};

class RefillWhileClosed : public MenuTest, public ::testing::WithParamInterface<ClosedCase> {};

// Both keys are saved before the menu opens, because the first check already happens within
// openMenu(). The three screens have their own sets of pictures and must agree. A meter of -1 has
// no picture of its own and shows picture 0, hence the max().
TEST_P(RefillWhileClosed, TheFirstCheckCatchesUpOnTheTimeBetween) {
    const ClosedCase& c = GetParam();
    Prefs::setInt(keys::health_Index, c.savedBars);
    lastGrantAgo(c.secondsClosed);
    const std::string before = Prefs::getString(keys::lastTime);
    openMenu();
    EXPECT_EQ(store().health_val, c.bars);
    EXPECT_EQ(shownBars("health_bars_menu"), std::max(c.bars, 0));
    EXPECT_EQ(shownBars("health_bars_Store"), std::max(c.bars, 0));
    EXPECT_EQ(shownBars("health_bars_Levels"), std::max(c.bars, 0));
    const std::string after = Prefs::getString(keys::lastTime);
    EXPECT_EQ(after != before, c.lastTimeMoves) << before << " -> " << after;
    // When the saved time moves, it moves to now, not forward by the steps granted. After 480
    // seconds one bar is given for six minutes, and the other two minutes are not carried over to
    // the next grant.
    if (c.lastTimeMoves) {
        EXPECT_EQ(after, engine::Clock::now().toText());
    }
}

// The cases sit on both sides of the rounding edges. 329 s is 5.48 minutes, rounds to 5 and gives
// nothing; 330 s is 5.5, rounds to 6 and gives one bar, 6 to 7. 689 s rounds to 11 minutes and one
// bar, 691 s to 12 and two. Going back a day is -240 steps and stops at 0; an hour is ten steps,
// which a full meter absorbs without passing 10.
INSTANTIATE_TEST_SUITE_P(
    Menu, RefillWhileClosed,
    ::testing::Values(
        ClosedCase{"just_now", 0, 6, 6, false}, ClosedCase{"five_29", 329, 6, 6, false},
        ClosedCase{"five_30", 330, 6, 7, true}, ClosedCase{"five_31", 331, 6, 7, true},
        ClosedCase{"eleven_29", 689, 6, 7, true}, ClosedCase{"eleven_31", 691, 6, 8, true},
        ClosedCase{"eight_minutes", 480, 7, 8, true}, ClosedCase{"full_stays_full", 3600, 10, 10, true},
        ClosedCase{"an_hour_from_empty", 3600, 0, 10, true}, ClosedCase{"started_empty", 0, -1, -1, false},
        ClosedCase{"clock_back_six", -360, 8, 7, true}, ClosedCase{"clock_back_five_29", -329, 8, 8, false},
        ClosedCase{"clock_back_a_day", -86400, 8, 0, true},
        ClosedCase{"ten_years", 10LL * 365 * 86400, 6, 10, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, AFreshInstallCreatesItsKeysWithTheirFirstValues) {
    openMenu();
    EXPECT_EQ(Prefs::getInt(keys::level_Unlocked), 1);
    EXPECT_EQ(Prefs::getInt(keys::health_Index), 10);
    // A stored 0 is told apart from a key that was not written, which the value alone would not
    // show.
    EXPECT_TRUE(Prefs::hasKey(keys::p_Cash));
    EXPECT_EQ(Prefs::getInt(keys::p_Cash), 0);
    EXPECT_EQ(Prefs::getString(keys::lastTime), engine::Clock::now().toText());
    // Keys that are never created up front stay missing.
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(Prefs::hasKey(keys::plane(i))) << i;
    EXPECT_FALSE(Prefs::hasKey(keys::boost2x));
    EXPECT_FALSE(Prefs::hasKey(keys::SFX));
    EXPECT_FALSE(Prefs::hasKey(keys::BackgroundSound));
}

TEST_F(MenuTest, ANegativeMeterShowsEmptyAndBecomesZeroAtTheNextSet) {
    // A mission started on an empty meter leaves -1.
    Prefs::setInt(keys::health_Index, -1);
    openMenu();
    // The store keeps the loaded -1 as it is, while the index used for the pictures is held at 0.
    // The two differ on purpose in this state, so one cannot stand in for the other.
    EXPECT_EQ(store().health_val, -1);
    EXPECT_EQ(store().array_index, 0);
    EXPECT_EQ(shownBars("health_bars_menu"), 0);
    // The top-up has already made the next mission's meter full.
    EXPECT_EQ(Prefs::getInt(keys::health_Index), 10);
    // The reward takes the meter from -1 to 0 and saves that 0 over the 10 put there by the
    // top-up. A frame later the key is back at 10, so the saved value and the meter on screen
    // differ again.
    store().reward_life();
    EXPECT_EQ(store().health_val, 0);
    EXPECT_EQ(shownBars("health_bars_menu"), 0);
    EXPECT_EQ(Prefs::getInt(keys::health_Index), 0);
    frames(1);
    EXPECT_EQ(Prefs::getInt(keys::health_Index), 10);
}

// The limits apply when the meter is set, not when it is loaded: a saved 57 is taken over
// unchanged, and the first Update_Life() brings it into 0 to 10. The two extreme integers check
// that the clamping does no arithmetic that could overflow before it compares.
TEST_F(MenuTest, UpdateLifeClampsAndOutOfRangeSavedValuesDoNotBreakThePictures) {
    Prefs::setInt(keys::health_Index, 57);
    openMenu();
    EXPECT_EQ(store().health_val, 57);
    // No picture for 57: the scene's own state stays (none shown).
    for (int k = 0; k <= 10; ++k) EXPECT_FALSE(active("health_bars_menu" + std::to_string(k))) << k;
    for (int32_t asked :
         {std::numeric_limits<int32_t>::max(), 11, 10, 3, 0, -5, std::numeric_limits<int32_t>::min()}) {
        store().Update_Life(asked);
        const int32_t want = std::clamp(asked, 0, 10);
        EXPECT_EQ(store().health_val, want) << asked;
        EXPECT_EQ(Prefs::getInt(keys::health_Index), want) << asked;
        EXPECT_EQ(shownBars("health_bars_Store"), want) << asked;
    }
}

// ---- the store --------------------------------------------------------------------------------

TEST_F(MenuTest, EachAircraftShowsItsFourRatingsOnBothScreens) {
    // A row is an aircraft, 0 to 6; a column is a rating, in the order of the numbered sliders and
    // percent labels. Aircraft 1, for example, must show 60, 40, 60 and 60.
    const int32_t table[7][4] = {{50, 30, 40, 55}, {60, 40, 60, 60}, {65, 60, 70, 50}, {80, 50, 80, 80},
                                 {85, 60, 80, 70}, {90, 85, 90, 80}, {100, 85, 95, 85}};
    openMenu();
    menu().play();
    frames(1);
    // The clicks are separate methods without an argument, so a table of member pointers lets the
    // loop index choose them. Its order has to match the rows of ratings, as `a` is used for both.
    void (Store_Manager::*const picks[7])() = {&Store_Manager::plane0_click, &Store_Manager::plane1_click,
                                               &Store_Manager::plane2_click, &Store_Manager::plane3_click,
                                               &Store_Manager::plane4_click, &Store_Manager::plane5_click,
                                               &Store_Manager::plane6_click};
    for (int a = 0; a < 7; ++a) {
        (store().*picks[a])();
        store().active_plane_acessaries();
        EXPECT_EQ(Store_Manager::plane_number, a);
        for (int k = 0; k < 4; ++k) {
            const std::string label = std::to_string(table[a][k]) + " %";
            EXPECT_FLOAT_EQ(object("Accessories_slider" + std::to_string(k)).get<engine::Slider>()->value,
                            static_cast<float>(table[a][k]))
                << a << "/" << k;
            EXPECT_EQ(text("Accessories_percent" + std::to_string(k)), label) << a << "/" << k;
            EXPECT_EQ(text("level_Accessories_percent" + std::to_string(k)), label) << a << "/" << k;
        }
        // Checks the whole stand, not just the chosen aircraft, so a model left showing from the
        // previous pick fails too.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(active("players" + std::to_string(i)), i == a) << a;
    }
}

TEST_F(MenuTest, PricesFollowTheLadderAndOwnedAircraftShowTheMarker) {
    // Aircraft 4 is made owned by its saved key. Aircraft 0 has no key here and still counts as
    // owned, so the loop below expects the marker for both.
    Prefs::setInt(keys::plane(4), 1);
    openMenu();
    menu().play();
    // The empty entry marks a price that is not checked: aircraft 4 is owned and its price
    // container is hidden. Aircraft 0 is hidden in the same way, but its label is still expected
    // to read "0 $".
    const char* labels[7] = {"0 $", "5000 $", "10000 $", "18000 $", "", "40000 $", "55000 $"};
    for (int a = 0; a < 7; ++a) {
        // The number is set directly, without a click, so what the screen shows must come from
        // plane_price_refresh() reading it.
        Store_Manager::plane_number = a;
        store().plane_price_refresh();
        const bool owned = a == 0 || a == 4;
        EXPECT_EQ(active("owned"), owned) << a;
        EXPECT_EQ(active("price_container"), !owned) << a;
        EXPECT_EQ(active("select_to_level"), owned) << a;
        if (*labels[a]) {
            EXPECT_EQ(text("plane_Price"), labels[a]) << a;
        }
    }
    // Outside the store's way to a mission there is no Select button.
    Menu_Manager::isPlay = false;
    Store_Manager::plane_number = 0;
    store().plane_price_refresh();
    EXPECT_FALSE(active("select_to_level"));
}

TEST_F(MenuTest, TheArrowsWrapRoundBothEndsOfTheStand) {
    openMenu();
    menu().play();
    // Starts at the last aircraft so that one step forward goes from 6 to 0 and one step back from
    // 0 to 6. The stand is again at 6 when the loop starts, which is why its first step lands on 0
    // and step `n` on aircraft `n`.
    store().plane6_click();
    store().Next_player();
    EXPECT_EQ(Store_Manager::plane_number, 0);
    EXPECT_TRUE(active("players0"));
    EXPECT_FALSE(active("players6"));
    store().Previous_player();
    EXPECT_EQ(Store_Manager::plane_number, 6);
    EXPECT_TRUE(active("players6"));
    EXPECT_FALSE(active("players0"));
    // Every aircraft by the forward arrow alone, with both arrows up all the way.
    for (int n = 0; n < Store_Manager::kAircraft; ++n) {
        store().Next_player();
        frames(1);
        EXPECT_EQ(Store_Manager::plane_number, n);
        EXPECT_TRUE(active("next")) << n;
        EXPECT_TRUE(active("previous")) << n;
    }
}

TEST_F(MenuTest, CashGiftAndTamperedCashDoNotWrap) {
    // The gift is 10000, as the later 250 to 10250 shows. Added to a balance five below the
    // largest 32-bit value it would overflow, so the sum must stop at that largest value instead
    // of turning negative.
    Prefs::setInt(keys::p_Cash, std::numeric_limits<int32_t>::max() - 5);
    openMenu();
    store().Update_Cash();
    EXPECT_EQ(Prefs::getInt(keys::p_Cash), std::numeric_limits<int32_t>::max());
    Prefs::setInt(keys::p_Cash, 250);
    frames(1);
    store().Update_Cash();
    EXPECT_EQ(Prefs::getInt(keys::p_Cash), 10250);
    frames(1);
    EXPECT_EQ(text("cash_Menu0"), "10250");
}

// ---- screens ----------------------------------------------------------------------------------

struct Closing {
    const char* name;
    /// Brings the screen up; null: the back key does (the quit confirmation).
    void (*open)(Menu_Manager&, Store_Manager&);
    // Starts the closing. `hidden` stays up while the clip runs backwards, and `shown` takes its
    // place only when the second is over.
    void (Menu_Manager::*close)();
    const char* player; ///< object whose Animation holds the clip
    const char* clip;
    const char* hidden;
    const char* shown;
};

class ClosingAnimation : public MenuTest, public ::testing::WithParamInterface<Closing> {};

// Opens a screen, lets its clip finish, closes it and follows the clip's state. The wait matters:
// closing in the middle of the opening would test a different start position.
TEST_P(ClosingAnimation, PlaysTheOpeningClipBackwardsThenSwitchesAfterOneSecond) {
    const Closing& c = GetParam();
    openMenu();
    if (c.open) {
        c.open(menu(), store());
    } else {
        // The key is fed by hand: a new input frame begins, the key goes down in it, and one game
        // frame then sees the press.
        engine::InputFeed::beginFrame();
        engine::InputFeed::keyDown(engine::Key::Escape);
        game->frame(kFrame);
    }
    frames(40); // the opening has played
    engine::Animation* anim = object(c.player).get<engine::Animation>();
    ASSERT_NE(anim, nullptr);
    (menu().*c.close)();
    engine::AnimationState* st = anim->state(c.clip);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->speed, -1);
    EXPECT_TRUE(st->playing);
    EXPECT_TRUE(active(c.hidden));
    // The two waits bracket the switch: at 0.98 s the old screen must still be up, at 1.03 s the
    // new one must have replaced it. A change to the closing delay has to be followed here.
    seconds(0.98f);
    EXPECT_TRUE(active(c.hidden));
    EXPECT_FALSE(active(c.shown));
    seconds(0.05f);
    EXPECT_FALSE(active(c.hidden));
    EXPECT_TRUE(active(c.shown));
    EXPECT_EQ(st->speed, 1) << "the next opening plays forwards";
}

// The level selection goes back to the store, the other three to the main panel. The quit row has
// no opener, so the test brings it up with the back key. The lambdas capture nothing, which lets
// them convert to the plain function pointer in the struct.
INSTANTIATE_TEST_SUITE_P(
    Menu, ClosingAnimation,
    ::testing::Values(Closing{"levels",
                              [](Menu_Manager& m, Store_Manager& s) {
                                  m.play();
                                  s.select_level_dialogue();
                              },
                              &Menu_Manager::levelToMenu, "levelsDialogue", "levels_anim", "levelsDialogue",
                              "store_obj"},
                      Closing{"store", [](Menu_Manager& m, Store_Manager&) { m.store_View(); },
                              &Menu_Manager::storeToMenu, "store_obj", "store_anim", "store_obj", "menu"},
                      Closing{"settings", [](Menu_Manager& m, Store_Manager&) { m.setting(); },
                              &Menu_Manager::backToMenu, "settingDialogue", "setting_anim 1",
                              "settingDialogue", "menu"},
                      Closing{"quit", nullptr, &Menu_Manager::noButton, "quitDialogue", "quit_anim",
                              "quitDialogue", "menu"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, BackToTheMainPanelByTheKeyPlaysTheMenuClipBackwards) {
    openMenu();
    // With the energy dialog open the key going down brings up the confirmation at once,
    // in the dialog's place.
    store().Show_ad_life_dialogue();
    engine::InputFeed::beginFrame();
    engine::InputFeed::keyDown(engine::Key::Escape);
    game->frame(kFrame);
    EXPECT_TRUE(active("quitDialogue"));
    EXPECT_FALSE(active("menu"));
    EXPECT_FALSE(active("ad_life_dialogue"));
    menu().noButton();
    // Longer than the one second that the confirmation needs to close, so the panel is up again
    // before the second half begins.
    seconds(2.05f);
    ASSERT_TRUE(active("menu"));

    // A release without its key going down on the panel (the key went down before the
    // panel came up) closes the panel by its clip, then brings up the confirmation.
    store().Show_ad_life_dialogue();
    // Only the release is fed, with no press before it. The dialog goes at once, but the panel
    // stays for its backward clip, so the confirmation must not be up yet in this frame.
    engine::InputFeed::beginFrame();
    engine::InputFeed::keyUp(engine::Key::Escape);
    game->frame(kFrame);
    engine::AnimationState* st = object("menu").get<engine::Animation>()->state("menu_anim");
    EXPECT_EQ(st->speed, -1);
    EXPECT_FALSE(active("ad_life_dialogue"));
    EXPECT_FALSE(active("quitDialogue"));
    seconds(1.02f);
    EXPECT_TRUE(active("quitDialogue"));
    EXPECT_FALSE(active("menu"));
    EXPECT_EQ(st->speed, 1);
}

// ---- mission starts ---------------------------------------------------------------------------

struct StartCase {
    int mission;
    const char* scene;
    // What `level_number` holds once load_level() has run. It differs from `mission` in the last
    // case: 6 is turned into 5 and loads the fifth level's scene.
    int levelNumberAfter;
};

class MissionStart : public MenuTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MissionStart, LoadsTheMissionFourSecondsAfterStart) {
    const StartCase& c = GetParam();
    Prefs::setInt(keys::level_Unlocked, 6);
    openMenu();
    menu().level_number = c.mission;
    menu().load_level();
    EXPECT_TRUE(active("loading"));
    EXPECT_EQ(menu().level_number, c.levelNumberAfter);
    // The scene must still be the menu at 3.95 s and the mission at 4.05 s, which pins the delay
    // at four seconds within a few frames.
    seconds(3.95f);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    seconds(0.1f);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Menu, MissionStart,
                         ::testing::Values(StartCase{1, "Level1", 1}, StartCase{2, "Level2", 2},
                                           StartCase{3, "Level3", 3}, StartCase{4, "Level4", 4},
                                           StartCase{5, "Level5", 5}, StartCase{6, "Level5", 5}));

TEST_F(MenuTest, BackFromAMissionPreselectsTheNextOneAndOpensTheLevelSelection) {
    // The values from 2 to 5 are taken as they are, 6 becomes 5, and 1 and 9 give 1. Having 1 come
    // after 6 shows that the selection is worked out anew and not left over from the round before.
    for (int next : {2, 3, 4, 5, 6, 1, 9}) {
        // The flag and the number are static and are set before the menu loads, since its start
        // decides from them which screen to open. They are set in each round so that no round
        // depends on what the last load left in them.
        Game_Manager::isLevel_Continue = true;
        Game_Manager::current_Level_unlocked = next;
        Prefs::setInt(keys::level_Unlocked, 6);
        openMenu();
        // After the last mission the last one is selected: the sixth entry is never startable.
        const int want = next >= 2 && next <= 5 ? next : (next == 6 ? 5 : 1);
        EXPECT_EQ(menu().level_number, want) << next;
        EXPECT_TRUE(active("levelsDialogue")) << next;
        EXPECT_FALSE(active("menu")) << next;
        EXPECT_FALSE(active("store_obj")) << next;
        EXPECT_TRUE(Menu_Manager::isPlay) << next;
        EXPECT_TRUE(active("start")) << next;
        EXPECT_FALSE(active("start_disable")) << next;
        EXPECT_FALSE(active("container_Slider")) << next;
        seconds(1.05f);
        EXPECT_TRUE(active("container_Slider")) << next;
    }
}

// ---- settings and links -----------------------------------------------------------------------

TEST_F(MenuTest, SoundTogglesStoreTheWantedStateAndShowIt) {
    openMenu();
    // The last two steps leave music and sound both off, which the reload below relies on. Setting
    // sound to off as the first step and again as the last checks the switch from different
    // states.
    const struct {
        bool music;
        bool status;
        int32_t stored;
    } steps[] = {{false, false, 0}, {false, true, 1}, {true, true, 1}, {true, false, 0}, {false, false, 0}};
    for (const auto& s : steps) {
        if (s.music) {
            menu().MenuMusic_click(s.status);
            EXPECT_EQ(Prefs::getInt(keys::BackgroundSound), s.stored);
            // The setting in use must change along with the saved key; otherwise the toggle would
            // take effect only after the menu is opened again.
            EXPECT_EQ(MyAudioSettings::background, s.stored);
        } else {
            menu().MenuSound_click(s.status);
            EXPECT_EQ(Prefs::getInt(keys::SFX), s.stored);
            EXPECT_EQ(MyAudioSettings::soundEffects, s.stored);
            EXPECT_EQ(active("soundOn"), s.status);
            EXPECT_EQ(active("soundOff"), !s.status);
        }
    }
    // The menu starts with the saved switches, and its toggles show them.
    openMenu();
    EXPECT_EQ(MyAudioSettings::background, 0);
    EXPECT_EQ(Prefs::getInt(keys::BackgroundSound), 0);
    EXPECT_TRUE(active("soundOff"));
    EXPECT_TRUE(active("musicOff"));
    EXPECT_FALSE(active("musicOn"));
    menu().MenuMusic_click(true);
    openMenu();
    EXPECT_EQ(MyAudioSettings::background, 1);
    EXPECT_TRUE(active("musicOn"));
    EXPECT_FALSE(active("musicOff"));
}

TEST_F(MenuTest, ShareAndLinksUseTheSettingsThroughThePlatform) {
    openMenu();
    // The platform's record of the last share and link is static, so text left by an earlier test
    // could satisfy the checks if it were not cleared.
    engine::Platform::lastShare.clear();
    engine::Platform::lastUrl.clear();
    menu().share();
    EXPECT_EQ(engine::Platform::lastShare, "Vantorel:\nhttps://vantorel.example.com/app");
    menu().more();
    EXPECT_EQ(engine::Platform::lastUrl, "https://vantorel.example.com/games");
    menu().PrivacyPolicy();
    EXPECT_EQ(engine::Platform::lastUrl, "https://vantorel.example.com/privacy");
    // A link setting that is not a web address is refused, not run.
    menu().moreGamesLink = "file:///etc/passwd";
    menu().more();
    // The address from the privacy link is still the last one recorded, which shows that the
    // refused one did not replace it.
    EXPECT_EQ(engine::Platform::lastUrl, "https://vantorel.example.com/privacy");
}

TEST_F(MenuTest, EveryThirdOnScreenBackButtonAsksForAnInterstitial) {
    openMenu();
    // The controller is created and registered by hand for this test. The static pointer to it is
    // reset at the end, because it would otherwise outlast the object it points to.
    auto& ad = world().create("GoogleAdMobController").add<GoogleAdMobController>();
    GoogleAdMobController::_instance = &ad;
    menu().play();
    menu().storeToMenu();
    // The wait lets the one-second closing finish before the next screen is opened. The store's
    // button and the level selection's button count one each, which makes the 2 below.
    seconds(1.1f);
    menu().play();
    Store_Manager::instance->select_level_dialogue();
    menu().levelToMenu();
    EXPECT_EQ(ad.backCounter, 2);
    // The back key closes screens without counting.
    seconds(1.1f);
    EXPECT_TRUE(active("store_obj"));
    EXPECT_FALSE(active("levelsDialogue"));
    EXPECT_FALSE(active("menu"));
    backKey();
    seconds(1.1f);
    EXPECT_TRUE(active("menu"));
    EXPECT_EQ(ad.backCounter, 2);
    GoogleAdMobController::_instance.reset();
}

} // namespace

// ---- layout at any window shape ----------------------------------------------------------------

namespace {

struct WindowSize {
    int w, h;
};

/// Restores the screen size whatever a test leaves it at.
struct ScreenGuard {
    // The size is taken when the guard is created, so the guard has to be declared before a test
    // first changes the screen; later it would save the changed size.
    int w = engine::Screen::width, h = engine::Screen::height;
    ~ScreenGuard() {
        engine::Screen::width = w;
        engine::Screen::height = h;
    }
};

} // namespace

// Checks positions in canvas units: the height is a constant, while the width is asked for again
// after a resize. The y axis runs upwards, so a widget's top edge is y + h and its distance from
// the top is the canvas height less that sum.
class MenuLayout : public MenuTest {
protected:
    /// Every shown widget under `screen` lies wholly on the canvas; returns the first that
    /// does not, by name, or "".
    std::string offCanvas(const char* screen) {
        engine::GameObject& root = object(screen);
        const float cw = engine::Screen::canvasWidth(), ch = engine::Screen::kCanvasHeight;
        for (const auto& o : world().objects()) {
            if (!o->activeInHierarchy() || (!o->get<engine::Image>() && !o->get<engine::Text>())) continue;
            bool under = false, scrolled = false; // a scroll view's content is clipped to the view
            // Climbs to the top of the tree instead of stopping at the screen, as two things are
            // collected on the way: whether the screen is an ancestor and whether a scroll view
            // is. The climb starts at the parent, so the screen's own object is added after the
            // loop.
            for (const engine::Transform* t = o->transform().parent(); t; t = t->parent()) {
                if (&t->gameObject() == &root) under = true;
                if (t->gameObject().get<engine::ScrollRect>()) scrolled = true;
            }
            if (o.get() == &root) under = true;
            if (scrolled) continue;
            auto* rt = o->get<engine::RectTransform>();
            if (!under || !rt) continue;
            const engine::Rect r = rt->canvasRect();
            // Half a unit of slack on each side keeps rounding in the layout from counting as a
            // widget off the canvas.
            if (r.x < -0.5f || r.y < -0.5f || r.x + r.w > cw + 0.5f || r.y + r.h > ch + 0.5f) return o->name;
        }
        return "";
    }
    // Switches the screens directly, past the menu's own methods, so no closing clip or delayed
    // switch comes into it. The names here have to cover the screens that the layout tests ask
    // for.
    void showOnly(const char* screen) {
        for (const char* s : {"menu", "store_obj", "levelsDialogue", "settingDialogue", "quitDialogue"})
            object(s).setActive(std::string(s) == screen);
        seconds(0.6f); // past the screen's opening clip
    }
};

// Launched wide, then resized: the screens follow the new shape at once.
TEST_F(MenuLayout, AResizedWindowKeepsEveryControlOnScreen) {
    ScreenGuard guard;
    engine::Screen::width = 1600;
    engine::Screen::height = 720;
    openMenu();
    menu().play();
    menu().select_level_dialogue();
    seconds(0.5f);
    // The menu is not opened again between sizes; one frame must be enough for the layout to
    // follow. The sizes go narrower than the launch shape and then wider, so controls tied to
    // either edge have to move both ways.
    for (WindowSize size : {WindowSize{1280, 720}, WindowSize{900, 700}, WindowSize{1680, 720}}) {
        engine::Screen::width = size.w;
        engine::Screen::height = size.h;
        frames(1);
        for (const char* name : {"levelToMenu", "start", "cash_Menu2"}) {
            const engine::Rect r = object(name).get<engine::RectTransform>()->canvasRect();
            EXPECT_GE(r.x, 0) << name << " at " << size.w << "x" << size.h;
            EXPECT_LE(r.x + r.w, engine::Screen::canvasWidth()) << name << " at " << size.w << "x" << size.h;
        }
        EXPECT_EQ(offCanvas("levelsDialogue"), "") << size.w << "x" << size.h;
    }
}

// The menu's banner hangs at the top right under the top bar; the store's panel on the
// right starts below it at every width, so its aircraft name is never under the banner.
TEST_F(MenuLayout, TheStoresInfoPanelStartsBelowTheBanner) {
    ScreenGuard guard;
    // Measured downwards from the top edge, like `top` below: the top bar's height and then the
    // banner's. The panel must leave at least 4 more units free.
    const float bannerBottom =
        app::kit::kMenuTopBar + static_cast<float>(engine::ads::AdSize::Banner().height);
    for (WindowSize size : {WindowSize{960, 720}, WindowSize{1280, 720}, WindowSize{1680, 720}}) {
        engine::Screen::width = size.w;
        engine::Screen::height = size.h;
        openMenu();
        showOnly("store_obj");
        const engine::Rect r = object("info").get<engine::RectTransform>()->canvasRect();
        const float top = engine::Screen::kCanvasHeight - (r.y + r.h); // from the top edge
        EXPECT_GE(top, bannerBottom + 4) << size.w << "x" << size.h;
    }
}

// The main panel's title stands clear above PLAY (its box as tall as its one line of
// text), at a phone's, a window's and a wide phone's shape.
TEST_F(MenuLayout, ThePlayButtonStandsClearBelowTheTitle) {
    ScreenGuard guard;
    for (WindowSize size : {WindowSize{640, 360}, WindowSize{1280, 720}, WindowSize{2340, 1080}}) {
        engine::Screen::width = size.w;
        engine::Screen::height = size.h;
        openMenu();
        showOnly("menu");
        engine::GameObject& title = object("title");
        const engine::Rect t = title.get<engine::RectTransform>()->canvasRect();
        // The box must be at least the font size and at most 1.12 times it; with a font of 50 that
        // would be 50 to 56. A taller box would make the gap below measure empty space and not the
        // text.
        EXPECT_GE(t.h, static_cast<float>(title.get<engine::Text>()->fontSize))
            << "the title's line fits its box";
        EXPECT_LE(t.h, title.get<engine::Text>()->fontSize * 1.12f) << "and the box holds no more";
        const engine::Rect play = object("play").get<engine::RectTransform>()->canvasRect();
        // `t.y` is the title's lower edge and `play.y + play.h` the button's upper one, so the
        // difference is the free space between them.
        EXPECT_GE(t.y - (play.y + play.h), 6)
            << "PLAY's top edge clears the title at " << size.w << "x" << size.h;
        // The buttons below keep their gaps, and the last stays on the screen.
        const engine::Rect more = object("more").get<engine::RectTransform>()->canvasRect();
        EXPECT_GE(more.y, 80) << size.w << "x" << size.h;
    }
}

// The level selection's descriptions keep their texts as they are, and show the weather
// and the passengers, which they run together with a gap, on lines of their own.
TEST_F(MenuLayout, ADescriptionShowsEachOfItsItemsOnALine) {
    openMenu();
    std::string scratch;
    for (int n = 2; n <= 5; ++n) {
        switch (n) {
        case 2:
            menu().level2_Button();
            break;
        case 3:
            menu().level3_Button();
            break;
        case 4:
            menu().level4_Button();
            break;
        default:
            menu().level5_Button();
            break;
        }
        engine::Text* t = menu().missions_Text.get();
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->breakAtGaps);
        // The text itself keeps its gap; the form with line breaks is worked out from it. The
        // checks look at that form, where a break must stand before the passengers and the double
        // space must be gone.
        const std::string shown(engine::gapsAsBreaks(t->text, scratch));
        EXPECT_NE(shown.find("\nPassenger: "), std::string::npos) << "mission " << n << ": " << shown;
        EXPECT_EQ(shown.find("  Passenger"), std::string::npos) << "mission " << n;
    }
}

// From 4:3 to 21:9 every screen of the menu fits on the canvas.
TEST_F(MenuLayout, EveryScreenFitsFromFourThreeToTwentyOneNine) {
    ScreenGuard guard;
    // With 720 as the height, the widths 960, 1280 and 1680 give 4:3, 16:9 and 21:9.
    for (WindowSize size : {WindowSize{960, 720}, WindowSize{1280, 720}, WindowSize{1680, 720}}) {
        engine::Screen::width = size.w;
        engine::Screen::height = size.h;
        openMenu();
        menu().play();
        // Lets the change started by play() run out, so that it cannot switch a screen while
        // showOnly() is setting them by hand.
        seconds(2.2f);
        for (const char* screen :
             {"menu", "store_obj", "levelsDialogue", "settingDialogue", "quitDialogue"}) {
            showOnly(screen);
            EXPECT_EQ(offCanvas(screen), "") << screen << " at " << size.w << "x" << size.h;
        }
    }
}

// A finger dragged along the store's strip: a longer drag steps one card whatever its
// length, and the card it stops on goes on the stand; a small one comes back.
TEST_F(MenuTest, DraggingTheStripPutsTheCardItStopsOnOnTheStand) {
    openMenu();
    menu().play();
    seconds(0.5f);
    const engine::Rect strip = object("container_Slider").get<engine::RectTransform>()->canvasRect();
    const engine::Vec2 mid = strip.center();
    // Moves the finger in ten equal parts with a frame after each, so the strip sees a drag and
    // not a jump: -400 is 40 units a frame, 3 is 0.3. The wait after the release gives the strip
    // time to settle on a card.
    auto drag = [&](float dx) {
        engine::UiInput::pointerDown(7, mid);
        for (int i = 1; i <= 10; ++i) {
            engine::UiInput::pointerMove(7, {mid.x + dx * static_cast<float>(i) / 10, mid.y});
            frames(1);
        }
        engine::UiInput::pointerUp(7, {mid.x + dx, mid.y});
        seconds(1.5f);
    };
    drag(-400); // content to the left: the position rises, the next card
    EXPECT_EQ(Store_Manager::plane_number, 1);
    EXPECT_TRUE(active("players1"));
    EXPECT_EQ(object("plane_Name").get<engine::Text>()->text, "TALVERN");
    // Only 60 units, and still one whole card, the same as the 400 before it: 1 to 2. The drag of
    // 200 the other way then goes back to 1.
    drag(-60);
    EXPECT_EQ(Store_Manager::plane_number, 2);
    drag(3); // too small to count: back to the same stop
    EXPECT_EQ(Store_Manager::plane_number, 2);
    drag(200);
    EXPECT_EQ(Store_Manager::plane_number, 1);
    auto* snap = object("container_Slider").get<ScrollRectSnap>();
    ASSERT_NE(snap, nullptr);
    EXPECT_FALSE(snap->LerpH);
    // The strip counts its seven items from the other end, so aircraft 1 is item 6 - 1 = 5. Code
    // that goes between `index` and `plane_number` has to turn the order round.
    EXPECT_EQ(snap->index, 5); // item 5 is aircraft 1, counted from the right end
}
