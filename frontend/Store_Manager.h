// The menu's store: the aircraft on the stand, their prices and ratings, buying with cash,
// the 2x boost, the cash labels, and the energy meter with its refill clock.
//
// The selected aircraft is left in the class-level `plane_number`, which the mission
// scenes read to choose the model that flies. The meter's truth is the saved
// "health_Index"; `health_val` is this scene's copy, brought back in line by every
// Update_Life and at every start of the menu.
//
// The refill clock grants one bar per six minutes since the last grant, counting the time
// the game was closed: the elapsed minutes are rounded to the nearest whole minute (halves
// to even) before they are cut into six-minute steps, so while the menu stays open a bar
// arrives 5 min 30 s after the last one. A clock set back by six minutes or more takes
// bars away (never below 0).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"
#include "game/Session.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Store_Manager : public engine::Behaviour {
    ENGINE_COMPONENT(Store_Manager)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        engine::DateTime thisTime;
        engine::DateTime lastTime;
        double diffTime = 0;
    };
    static inline engine::ClassState<State> state;

    static constexpr int kAircraft = 7;
    static constexpr int kMaxBars = 10;
    static constexpr int32_t kBoostPrice = 12500;
    /// The energy dialog's full refill, in the game's cash: about what one mission pays
    /// (1000 to 5000), for at most four bars (the menu tops a meter of five or less up to
    /// ten by itself), which would otherwise take up to 24 minutes to come back.
    static constexpr int32_t kFullEnergyPrice = 2000;

    // ---- fields, in declaration order ----
    engine::ObjectRef purchase2XDlg;
    /// The aircraft models on the stand, by aircraft number; one is meant to be shown.
    std::vector<engine::ObjectRef> players;
    /// The selected aircraft, 0..6; outlives scene loads.
    static inline int32_t& plane_number = game::session.plane_number;
    /// The four rating bars of the store screen (each holds a slider).
    std::vector<engine::ObjectRef> Accessories_slider;
    /// The percentage labels beside them, and the same four on the level selection.
    std::vector<engine::ObjectRef> Accessories_percent;
    std::vector<engine::ObjectRef> level_Accessories_percent;
    /// The level-selection panel and the store screen, as seen from here.
    engine::ObjectRef level;
    engine::ObjectRef store_dialogue;
    /// Goes on to the level selection with the aircraft shown.
    engine::ObjectRef select_to_level;
    engine::Handle<engine::Text> plane_Price;
    /// Price by aircraft number (aircraft 0 is always owned: its price is only shown).
    std::vector<int32_t> prices_Val;
    engine::ObjectRef owned;
    engine::ObjectRef price_container;
    /// Cash on the main panel, the store and the level selection.
    std::vector<engine::Handle<engine::Text>> cash_Menu;
    int32_t cash = 0;
    /// 1 when owned, by aircraft number; entry 0 is never consulted.
    std::array<int32_t, kAircraft> owned_Plane{};
    engine::ObjectRef alert_cash;
    engine::ObjectRef inapp_cash_dialogue;
    engine::ObjectRef inappcashdlgData;
    engine::ObjectRef inappcashsecongDlgdata;
    /// Its text is switched on when the cash dialog opens for want of cash.
    engine::ObjectRef notEnfText;
    static inline engine::Handle<Store_Manager>& instance = game::session.store;
    /// The browse arrows; they wrap round at the ends, so both are always up.
    engine::ObjectRef next, previous;
    /// The name of the aircraft on the stand, and the names by aircraft number.
    engine::Handle<engine::Text> plane_Name;
    std::vector<std::string> plane_Names;

    // energy
    engine::ObjectRef ad_life_dialogue;
    engine::ObjectRef adlifeDlgData;
    engine::ObjectRef proceed1EnergyBar;
    engine::ObjectRef proceedfullEnergy;
    /// The meter drawn with k bars is entry k, k = 0..10, on each of the three screens.
    std::vector<engine::ObjectRef> health_bars_menu;
    std::vector<engine::ObjectRef> health_bars_Store;
    std::vector<engine::ObjectRef> health_bars_Levels;
    int32_t health_val = kMaxBars;
    /// The picture shown; never below 0.
    int32_t array_index = 0;
    static inline engine::DateTime& thisTime = state.thisTime;
    static inline engine::DateTime& lastTime = state.lastTime;
    /// thisTime - lastTime, seconds.
    static inline double& diffTime = state.diffTime;

    // ---- hooks ----
    void awake() override;
    void start() override;
    void update() override;

    // ---- choosing an aircraft ----
    void plane0_click();
    void plane1_click();
    void plane2_click();
    void plane3_click();
    void plane4_click();
    void plane5_click();
    void plane6_click();
    /// The next aircraft on the stand, from the last round to the first.
    void Next_player();
    /// The previous one, from the first round to the last.
    void Previous_player();
    void plane_price_refresh();
    void active_plane_acessaries();
    void enable_plane_OnBack();
    void select_level_dialogue();

    // ---- buying ----
    void buy_plane();
    void purchase2Xftn();
    void close2Xpurchse();
    void buyNow2X();
    void inapp_cash();
    void inappcash2ndDlgFtn();
    void close_inapp_dialogue();
    void Update_Cash();

    // ---- energy ----
    void Update_Life(int32_t bar_Number);
    void caluculate_Time_for_bonus();
    void Show_ad_life_dialogue();
    void get1EnergyBarFtn();
    void getfullEnergyFtn();
    void reward_life();
    void buy_life_inapp();
    void close_ad_life_dialogue();
    void close_Purchase_life_dialogue();

    /// The refill steps for `minutes` elapsed: rounded to whole minutes (halves to even),
    /// then whole six-minute steps, truncated toward zero (negative when the clock went back).
    static int64_t refillSteps(double minutes);
    /// The four ratings of an aircraft (0..6), or nullptr.
    static const std::array<int32_t, 4>* ratings(int32_t aircraft);

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

private:
    void plane_selection();
    void plane_prices(int32_t p_price);
    void plane_acessaries(int32_t p_number);
    void plane_acessaries_level(int32_t p_number);
    void deactive_players(int32_t execpt_p_number);
    void disable_Alert();
    void click_sound();
    void showBars(int32_t index);
    void chooseAircraft(int32_t number);
};
