/*
 * Drives the store screen: browsing the aircraft, paying for them from the saved cash, the cash
 * and energy dialogs, and the energy meter that refills with elapsed time. Awake loads bars,
 * refill time, ownership and cash before start draws the first panel, because the panels read
 * those fields. A click or an arrow changes plane_number, and plane_selection then carries it to
 * the stand, the price panel and the ratings. Cash lives both in a field and in Prefs; update
 * copies the saved amount back every frame, so a change that is not saved is lost. Grants and
 * refills of energy go through Update_Life, which keeps the field, the saved value and the
 * pictures together.
 */
#include "frontend/Store_Manager.h"

#include "audio/PlaySound.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "frontend/Menu_Manager.h"
#include "game/SavedKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using engine::ObjectRef;
using engine::Prefs;
using engine::show;
using engine::showAt;
using engine::shown;

namespace {

// Null for an index outside the list. The pointer leads into the list itself, so it holds only
// while the list is not changed.
const ObjectRef* at(const std::vector<ObjectRef>& list, int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(i)];
}

// May be null when no PlaySound exists, so callers test the result before playing anything.
PlaySound* sound() {
    return PlaySound::instance.get();
}

// An empty reference, or an object without a Text, is passed over, so a label may be absent from
// the scene.
void setText(const ObjectRef& o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->get<engine::Text>()) t->text = text;
}

// The four accessory ratings of each aircraft, as bars and as "NN %" labels.
constexpr std::array<std::array<int32_t, 4>, Store_Manager::kAircraft> kRatings = {{
    {50, 30, 40, 55},
    {60, 40, 60, 60},
    {65, 60, 70, 50},
    {80, 50, 80, 80},
    {85, 60, 80, 70},
    {90, 85, 90, 80},
    {100, 85, 95, 85},
}};

// Takes 64 bits so that a sum such as health_val plus refill steps is limited before it is
// narrowed to 32.
int32_t clampBars(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, Store_Manager::kMaxBars));
}

// Cash is not clamped by the game, but a tampered value must not wrap into the opposite sign.
int32_t addCash(int32_t cash, int64_t delta) {
    // The sum is formed in 64 bits and then limited: 2147483647 plus 10000 stays at 2147483647
    // instead of turning negative.
    const int64_t v = static_cast<int64_t>(cash) + delta;
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---- start-up -------------------------------------------------------------------------------

void Store_Manager::awake() {
    // The last store to wake becomes the shared instance that select_level_dialogue goes through.
    instance = this;

    // The meter, from the saved bars.
    if (!Prefs::hasKey(keys::health_Index)) Prefs::setInt(keys::health_Index, health_val);
    array_index = Prefs::getInt(keys::health_Index);
    // Later grants are added to health_val, so it must hold the saved bars before the refill clock
    // first runs below.
    health_val = array_index;

    // The refill clock's last grant.
    if (!Prefs::hasKey(keys::lastTime)) {
        // A first run stores the present moment, which the parse below reads back; the elapsed
        // time is then about zero and nothing is granted.
        thisTime = engine::Clock::now();
        Prefs::setString(keys::lastTime, thisTime.toText());
    }
    if (auto parsed = engine::DateTime::parse(Prefs::getString(keys::lastTime))) {
        lastTime = *parsed;
    } else {
        // Written by another culture's format, or damaged: everything after depends on it,
        // so the clock restarts from now rather than granting or taking anything.
        lastTime = engine::Clock::now();
        Prefs::setString(keys::lastTime, lastTime.toText());
        engine::Log::warning(
            "The saved refill time could not be read; the energy clock starts again from now");
    }

    // Only the picture index is raised to 0 here; an empty meter still has a picture of its own,
    // at index 0.
    if (array_index <= 0) array_index = 0;
    showBars(array_index);

    // Aircraft owned and cash.
    for (int i = 1; i < kAircraft; ++i) owned_Plane[static_cast<size_t>(i)] = Prefs::getInt(keys::plane(i));
    if (!Prefs::hasKey(keys::p_Cash)) Prefs::setInt(keys::p_Cash, 0);
    cash = Prefs::getInt(keys::p_Cash);

    // The direct call credits the time that passed since the last saved grant, and the repeat then
    // looks again every tenth of a second. Both need lastTime and health_val loaded first.
    caluculate_Time_for_bonus();
    invokeRepeating(&Store_Manager::caluculate_Time_for_bonus, 0.1f, 0.1f);
}

void Store_Manager::start() {
    // plane_number belongs to the class, not to this object, so the store opens on whichever
    // aircraft it holds at that moment.
    plane_acessaries(plane_number);
    showAt(players, plane_number, true);
    // The arrows wrap round, so both stay up whichever aircraft is shown.
    show(previous, true);
    show(next, true);
    // Reads owned_Plane, which awake has filled.
    plane_prices(plane_number);
    const std::string text = std::to_string(cash);
    for (auto& label : cash_Menu)
        if (label) label->text = text;
    show(alert_cash, false);
}

void Store_Manager::update() {
    // buyNow2X and buy_life_inapp write their payment to Prefs alone; this read brings it into the
    // field and the labels.
    cash = Prefs::getInt(keys::p_Cash);
    // Short numbers stay in the string's own buffer: no allocation in the steady frame.
    const std::string text = std::to_string(cash);
    bool anyShows = false;
    for (auto& label : cash_Menu)
        if (label && label->text == text) anyShows = true;
    // The labels are written together, so one that already shows the amount stands for the rest,
    // and an unchanged amount costs no text updates.
    if (!anyShows)
        for (auto& label : cash_Menu)
            if (label) label->text = text;

    // A low meter is topped up for the next mission; the pictures follow at the next grant.
    if (Prefs::getInt(keys::health_Index) <= 5) Prefs::setInt(keys::health_Index, kMaxBars);
}

// ---- choosing an aircraft ---------------------------------------------------------------------

void Store_Manager::chooseAircraft(int32_t number) {
    // Common path of the seven aircraft buttons. The number must be set before plane_selection,
    // which takes no argument and reads the field.
    click_sound();
    plane_number = number;
    plane_selection();
}

void Store_Manager::plane0_click() {
    chooseAircraft(0);
}
void Store_Manager::plane1_click() {
    chooseAircraft(1);
}
void Store_Manager::plane2_click() {
    chooseAircraft(2);
}
void Store_Manager::plane3_click() {
    chooseAircraft(3);
}
void Store_Manager::plane4_click() {
    chooseAircraft(4);
}
void Store_Manager::plane5_click() {
    chooseAircraft(5);
}
void Store_Manager::plane6_click() {
    chooseAircraft(6);
}

void Store_Manager::Next_player() {
    const auto count = static_cast<int32_t>(players.size());
    // Stops on an empty list, which would otherwise mean a division by zero in the wrap below, and
    // on a number that has no aircraft on the stand.
    if (count == 0 || plane_number < 0 || plane_number >= count) return;
    if (PlaySound* s = sound()) s->storebtnClickSoundftn();
    showAt(players, plane_number, false);
    show(next, true);
    show(previous, true);
    // Wraps past the end: with seven aircraft, 6 becomes (6 + 1) % 7 = 0. The old aircraft is
    // hidden before this line because its number is lost here.
    plane_number = (plane_number + 1) % count;
    showAt(players, plane_number, true);
    plane_selection();
}

void Store_Manager::Previous_player() {
    const auto count = static_cast<int32_t>(players.size());
    if (count == 0 || plane_number < 0 || plane_number >= count) return;
    if (PlaySound* s = sound()) s->storebtnClickSoundftn();
    showAt(players, plane_number, false);
    show(previous, true);
    show(next, true);
    // Adding count first keeps the left side from going negative: with seven aircraft, 0 becomes
    // (0 + 7 - 1) % 7 = 6, whereas -1 % 7 would give -1 in C++.
    plane_number = (plane_number + count - 1) % count;
    showAt(players, plane_number, true);
    plane_selection();
}

// Brings the whole screen in line with plane_number: the model, its name and price panel, its
// ratings, and last the hiding of the other models.
void Store_Manager::plane_selection() {
    const int32_t n = plane_number;
    if (n < 0 || n >= kAircraft) return;
    showAt(players, n, true);
    plane_prices(n);
    plane_acessaries(n);
    deactive_players(n);
}

// Compares objects rather than positions, so an object listed twice stays visible if it is the one
// to keep. An index outside the list keeps nothing and hides them all.
void Store_Manager::deactive_players(int32_t execpt_p_number) {
    const ObjectRef* keep = at(players, execpt_p_number);
    for (auto& p : players)
        if (!keep || p.get() != keep->get()) show(p, false);
}

void Store_Manager::plane_prices(int32_t n) {
    if (n < 0 || n >= kAircraft) return;
    const bool toLevels = Menu_Manager::isPlay;
    // When the price list is too short for the index, the label keeps its earlier text.
    auto priceText = [this](int32_t i) {
        if (plane_Price && static_cast<size_t>(i) < prices_Val.size())
            plane_Price->text = std::to_string(prices_Val[static_cast<size_t>(i)]) + " $";
    };
    // The name belongs to the aircraft whose price panel this is.
    if (plane_Name && static_cast<size_t>(n) < plane_Names.size())
        plane_Name->text = plane_Names[static_cast<size_t>(n)];
    // Aircraft 0 counts as owned without looking at owned_Plane, whose entry 0 awake does not
    // load. The other aircraft are either owned, with the price panel hidden, or for sale, with
    // the Select button hidden.
    if (n == 0) {
        priceText(0);
        show(owned, true);
        show(select_to_level, toLevels);
        show(price_container, false);
    } else if (owned_Plane[static_cast<size_t>(n)] != 0) {
        show(owned, true);
        show(price_container, false);
        show(select_to_level, toLevels);
    } else {
        priceText(n);
        show(owned, false);
        show(select_to_level, false);
        show(price_container, true);
    }
}

// Redraws the panel for the same aircraft, for example after Menu_Manager::isPlay has changed and
// the Select button must appear or go.
void Store_Manager::plane_price_refresh() {
    plane_prices(plane_number);
}

// Null for a number outside the table. Otherwise the pointer leads into constant data and stays
// valid for the whole run.
const std::array<int32_t, 4>* Store_Manager::ratings(int32_t aircraft) {
    if (aircraft < 0 || aircraft >= kAircraft) return nullptr;
    return &kRatings[static_cast<size_t>(aircraft)];
}

void Store_Manager::plane_acessaries(int32_t p_number) {
    const auto* r = ratings(p_number);
    if (!r) return;
    for (size_t k = 0; k < r->size(); ++k) {
        // The slider receives the plain percentage, not a fraction: the first one gets 50 for
        // aircraft 0, next to the label "50 %". Lists shorter than the four ratings are filled as
        // far as they go.
        if (k < Accessories_slider.size() && Accessories_slider[k])
            if (auto* s = Accessories_slider[k]->get<engine::Slider>())
                s->value = static_cast<float>((*r)[k]);
        if (k < Accessories_percent.size()) setText(Accessories_percent[k], std::to_string((*r)[k]) + " %");
    }
    // The level screen has its own labels for the same ratings; writing them here keeps both
    // screens on one aircraft.
    plane_acessaries_level(p_number);
}

void Store_Manager::plane_acessaries_level(int32_t p_number) {
    const auto* r = ratings(p_number);
    if (!r) return;
    for (size_t k = 0; k < r->size() && k < level_Accessories_percent.size(); ++k)
        setText(level_Accessories_percent[k], std::to_string((*r)[k]) + " %");
}

void Store_Manager::active_plane_acessaries() {
    plane_acessaries_level(plane_number);
}

// Settles the selection when the player leaves the store. Aircraft 0 needs no check, since it is
// owned from the start.
void Store_Manager::enable_plane_OnBack() {
    const int32_t n = plane_number;
    if (n < 1 || n >= kAircraft) return;
    if (owned_Plane[static_cast<size_t>(n)] == 1) {
        showAt(players, n, true);
        deactive_players(n);
    } else {
        // Only an owned aircraft may stay selected for the missions; the stand, its name,
        // ratings and price panel all go over to it.
        deactive_players(0);
        showAt(players, 0, true);
        // Must change together with the stand: buy_plane, plane_price_refresh and the arrows all
        // take the current aircraft from this field.
        plane_number = 0;
        plane_prices(0);
        plane_acessaries(0);
    }
}

void Store_Manager::select_level_dialogue() {
    if (PlaySound* s = sound()) {
        s->storebtnClickSoundftn();
        s->dialogInsoundftn();
    }
    show(store_dialogue, false);
    show(level, true);
    // Rewrites the level screen's ratings from plane_number, so they match the aircraft chosen in
    // the store.
    if (Store_Manager* s = instance.get()) s->active_plane_acessaries();
}

// ---- buying -----------------------------------------------------------------------------------

void Store_Manager::buy_plane() {
    click_sound();
    const int32_t n = plane_number;
    // Aircraft 0 is never sold, so the first one that can be bought is number 1.
    if (n < 1 || n >= kAircraft) return;
    const int32_t price = static_cast<size_t>(n) < prices_Val.size() ? prices_Val[static_cast<size_t>(n)] : 0;
    // Cash equal to the price is enough. When it is short, nothing is charged and the alert shows
    // for half a second.
    if (cash < price) {
        show(alert_cash, true);
        invoke(&Store_Manager::disable_Alert, 0.5f);
        return;
    }
    // The price is widened before its sign is turned, so the negation cannot overflow.
    cash = addCash(cash, -static_cast<int64_t>(price));
    // Must be saved at once: update reads the cash back from Prefs on the next frame and would
    // undo a payment made only in the field.
    Prefs::setInt(keys::p_Cash, cash);
    // The field serves plane_prices for the rest of this session; the saved key below is what the
    // next awake loads.
    owned_Plane[static_cast<size_t>(n)] = 1;
    Prefs::setInt(keys::plane(n), 1);
    // From here on the panel is put into the same state that plane_prices gives an owned aircraft,
    // without redrawing the rest.
    show(owned, true);
    if (Menu_Manager::isPlay) show(select_to_level, true);
    show(price_container, false);
}

void Store_Manager::disable_Alert() {
    show(alert_cash, false);
}

void Store_Manager::purchase2Xftn() {
    show(purchase2XDlg, true);
}

void Store_Manager::close2Xpurchse() {
    show(purchase2XDlg, false);
}

void Store_Manager::buyNow2X() {
    // Works on the saved amount and leaves the field alone; update copies the new amount over on
    // the next frame.
    const int32_t saved = Prefs::getInt(keys::p_Cash);
    if (saved < kBoostPrice) {
        show(purchase2XDlg, false);
        show(inapp_cash_dialogue, true);
        show(inappcashdlgData, true);
        // Switches the text component, not its object. close_inapp_dialogue turns it off again, so
        // the line is absent when the player opens the dialog through inapp_cash.
        if (notEnfText)
            if (auto* t = notEnfText->get<engine::Text>()) t->setEnabled(true);
        return;
    }
    // Each purchase is paid: nothing checks for an earlier one.
    Prefs::setInt(keys::p_Cash, saved - kBoostPrice);
    Prefs::setString(keys::boost2x, keys::boost2xPurchased);
    // Flushed after both the payment and the boost mark are set, so the two are written out
    // together.
    Prefs::flush();
    show(purchase2XDlg, false);
}

void Store_Manager::inapp_cash() {
    click_sound();
    show(inapp_cash_dialogue, true);
    show(inappcashdlgData, true);
}

// Second page of the cash dialog; the dialog's frame stays open and only its contents change.
void Store_Manager::inappcash2ndDlgFtn() {
    show(inappcashsecongDlgdata, true);
    show(inappcashdlgData, false);
}

void Store_Manager::close_inapp_dialogue() {
    click_sound();
    show(inapp_cash_dialogue, false);
    // Both pages are hidden along with the frame, so the next opening, which shows the first page,
    // does not find the second one still up.
    show(inappcashdlgData, false);
    show(inappcashsecongDlgdata, false);
    if (notEnfText)
        if (auto* t = notEnfText->get<engine::Text>()) t->setEnabled(false);
}

void Store_Manager::Update_Cash() {
    // Adds to the field, which update refreshes from Prefs each frame, and saves the sum straight
    // away so that the refresh keeps it.
    cash = addCash(cash, 10000);
    Prefs::setInt(keys::p_Cash, cash);
}

// ---- energy -----------------------------------------------------------------------------------

int64_t Store_Manager::refillSteps(double minutes) {
    // Infinity or NaN counts as no time passed, since neither can be converted to an integer.
    if (!std::isfinite(minutes)) return 0;
    // Rounded to the nearest whole minute, halves to the even neighbour.
    double r = std::floor(minutes);
    const double frac = minutes - r;
    // 5.5 minutes has an odd whole part and becomes 6, while 6.5 has an even one and stays 6.
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    // Far beyond any meter: keep the integer conversion defined.
    r = std::clamp(r, -1e15, 1e15);
    const auto whole = static_cast<int64_t>(r);
    // One step per six whole minutes, cut towards zero: 11.4 minutes rounds to 11 and gives (11 -
    // 5) / 6 = 1. Negative time works alike, so -7 gives -1 and -5 gives 0.
    return (whole - whole % 6) / 6;
}

void Store_Manager::caluculate_Time_for_bonus() {
    thisTime = engine::Clock::now();
    // Kept in seconds; it turns negative when the device clock is set back to before the last
    // grant.
    diffTime = static_cast<double>(thisTime.toSeconds() - lastTime.toSeconds());
    const int64_t steps = refillSteps(diffTime / 60.0);
    // Leaving lastTime untouched lets short waits add up from one call to the next. Restarting the
    // clock here, at ten calls a second, would mean that six minutes never pass.
    if (steps == 0) return;
    // The minutes beyond the last whole step are dropped: the clock restarts from now.
    lastTime = thisTime;
    Prefs::setString(keys::lastTime, lastTime.toText());
    // After 13 minutes there are two steps, so a meter at 3 goes to 5, within the limit of
    // kMaxBars. Negative steps take bars away, down to 0 at the lowest.
    Update_Life(clampBars(steps + health_val));
}

// Turns on one picture per screen and hides none; Update_Life clears the old ones first.
void Store_Manager::showBars(int32_t index) {
    showAt(health_bars_menu, index, true);
    showAt(health_bars_Levels, index, true);
    showAt(health_bars_Store, index, true);
}

// Limits the new level, then stores it in the field and in Prefs before redrawing. Callers pass
// the full new level, not the change.
void Store_Manager::Update_Life(int32_t bar_Number) {
    bar_Number = clampBars(bar_Number);
    health_val = bar_Number;
    Prefs::setInt(keys::health_Index, bar_Number);
    array_index = Prefs::getInt(keys::health_Index);
    // Every picture goes off first, because the level may have moved by several bars and the old
    // index is no longer known.
    for (auto& b : health_bars_menu) show(b, false);
    for (auto& b : health_bars_Levels) show(b, false);
    for (auto& b : health_bars_Store) show(b, false);
    if (array_index <= 0) array_index = 0;
    showBars(array_index);
}

void Store_Manager::Show_ad_life_dialogue() {
    show(ad_life_dialogue, true);
    show(adlifeDlgData, true);
    // Closing hides just the outer dialog, so a follow-up page may still be on; each opening goes
    // back to the first page.
    show(proceed1EnergyBar, false);
    show(proceedfullEnergy, false);
}

void Store_Manager::get1EnergyBarFtn() {
    show(proceed1EnergyBar, true);
    show(adlifeDlgData, false);
}

void Store_Manager::getfullEnergyFtn() {
    show(proceedfullEnergy, true);
    show(adlifeDlgData, false);
}

void Store_Manager::reward_life() {
    // Widened before adding one, so the sum cannot overflow; on a full meter the reward leaves the
    // level unchanged.
    Update_Life(clampBars(static_cast<int64_t>(health_val) + 1));
    close_ad_life_dialogue();
}

// The full refill is bought with cash, from its page of the energy dialog, which names the
// price and asks first. Short of cash, the cash dialog opens with its not-enough-cash line,
// as for the 2x boost; a meter that is already full costs nothing.
void Store_Manager::buy_life_inapp() {
    click_sound();
    if (Prefs::getInt(keys::health_Index) >= kMaxBars) {
        // The saved meter can be full while health_val and the pictures are still lower, because
        // update tops up Prefs alone. This call brings them level, free of charge.
        Update_Life(kMaxBars);
        close_ad_life_dialogue();
        return;
    }
    const int32_t saved = Prefs::getInt(keys::p_Cash);
    if (saved < kFullEnergyPrice) {
        close_ad_life_dialogue();
        show(inapp_cash_dialogue, true);
        show(inappcashdlgData, true);
        // Makes sure the cash dialog opens on its first page, where the player can go on to get
        // more.
        show(inappcashsecongDlgdata, false);
        if (notEnfText)
            if (auto* t = notEnfText->get<engine::Text>()) t->setEnabled(true);
        return;
    }
    Prefs::setInt(keys::p_Cash, saved - kFullEnergyPrice);
    Update_Life(kMaxBars);
    // Comes after Update_Life so that the payment and the full meter are written out together.
    Prefs::flush();
    close_ad_life_dialogue();
}

void Store_Manager::close_ad_life_dialogue() {
    show(ad_life_dialogue, false);
}

void Store_Manager::close_Purchase_life_dialogue() {
    click_sound();
}

void Store_Manager::click_sound() {
    if (PlaySound* s = sound()) s->PlayButtonSound();
}

// ---- lists ------------------------------------------------------------------------------------

namespace {
constexpr const char* kPriceNames[Store_Manager::kAircraft] = {
    "prices_Val[0]", "prices_Val[1]", "prices_Val[2]", "prices_Val[3]",
    "prices_Val[4]", "prices_Val[5]", "prices_Val[6]",
};
constexpr const char* kOwnedNames[Store_Manager::kAircraft] = {
    "owned_Plane[0]", "owned_Plane[1]", "owned_Plane[2]", "owned_Plane[3]",
    "owned_Plane[4]", "owned_Plane[5]", "owned_Plane[6]",
};
} // namespace

void Store_Manager::fields(engine::Fields& f) {
    f("purchase2XDlg", purchase2XDlg);
    f("players", players);
    f("Accessories_slider", Accessories_slider);
    f("Accessories_percent", Accessories_percent);
    f("level_Accessories_percent", level_Accessories_percent);
    f("level", level);
    f("store_dialogue", store_dialogue);
    f("select_to_level", select_to_level);
    f("plane_Price", plane_Price);
    // Ends at the shorter of the price list and the name table, so prices beyond the named ones
    // are not listed.
    for (size_t i = 0; i < prices_Val.size() && i < std::size(kPriceNames); ++i)
        f(kPriceNames[i], prices_Val[i]);
    f("owned", owned);
    f("price_container", price_container);
    f("cash_Menu", cash_Menu);
    f("cash", cash);
    // There is no check against the name table here: owned_Plane must not have more entries than
    // kOwnedNames.
    for (size_t i = 0; i < owned_Plane.size(); ++i) f(kOwnedNames[i], owned_Plane[i]);
    f("alert_cash", alert_cash);
    f("inapp_cash_dialogue", inapp_cash_dialogue);
    f("inappcashdlgData", inappcashdlgData);
    f("inappcashsecongDlgdata", inappcashsecongDlgdata);
    f("notEnfText", notEnfText);
    f("next", next);
    f("previous", previous);
    f("plane_Name", plane_Name);
    f("ad_life_dialogue", ad_life_dialogue);
    f("adlifeDlgData", adlifeDlgData);
    f("proceed1EnergyBar", proceed1EnergyBar);
    f("proceedfullEnergy", proceedfullEnergy);
    f("health_bars_menu", health_bars_menu);
    f("health_bars_Store", health_bars_Store);
    f("health_bars_Levels", health_bars_Levels);
    f("health_val", health_val);
    f("array_index", array_index);
}

void Store_Manager::staticFields(engine::Fields& f) {
    f("plane_number", plane_number);
    f("instance", instance);
    // The two times are given as functions that make the text when asked, so a reader sees the
    // current value and not the one at registration.
    f.field("thisTime", engine::LinkRef{[] { return thisTime.toText(); }});
    f.field("lastTime", engine::LinkRef{[] { return lastTime.toText(); }});
    f("diffTime", diffTime);
}

// Handlers that can be called by name, which makes the strings part of the contract with whatever
// calls them. Inner steps such as plane_selection, Update_Life and disable_Alert are not listed
// and are reached from code. The lambdas hold this object's address, so they must not outlive it.
void Store_Manager::operations(engine::Operations& o) {
    o("plane0_click", [this] { plane0_click(); });
    o("plane1_click", [this] { plane1_click(); });
    o("plane2_click", [this] { plane2_click(); });
    o("plane3_click", [this] { plane3_click(); });
    o("plane4_click", [this] { plane4_click(); });
    o("plane5_click", [this] { plane5_click(); });
    o("plane6_click", [this] { plane6_click(); });
    o("Next_player", [this] { Next_player(); });
    o("Previous_player", [this] { Previous_player(); });
    o("buy_plane", [this] { buy_plane(); });
    o("purchase2Xftn", [this] { purchase2Xftn(); });
    o("close2Xpurchse", [this] { close2Xpurchse(); });
    o("buyNow2X", [this] { buyNow2X(); });
    o("inapp_cash", [this] { inapp_cash(); });
    o("inappcash2ndDlgFtn", [this] { inappcash2ndDlgFtn(); });
    o("close_inapp_dialogue", [this] { close_inapp_dialogue(); });
    o("select_level_dialogue", [this] { select_level_dialogue(); });
    o("plane_price_refresh", [this] { plane_price_refresh(); });
    o("active_plane_acessaries", [this] { active_plane_acessaries(); });
    o("enable_plane_OnBack", [this] { enable_plane_OnBack(); });
    o("Update_Cash", [this] { Update_Cash(); });
    o("caluculate_Time_for_bonus", [this] { caluculate_Time_for_bonus(); });
    o("Show_ad_life_dialogue", [this] { Show_ad_life_dialogue(); });
    o("get1EnergyBarFtn", [this] { get1EnergyBarFtn(); });
    o("getfullEnergyFtn", [this] { getfullEnergyFtn(); });
    o("reward_life", [this] { reward_life(); });
    o("buy_life_inapp", [this] { buy_life_inapp(); });
    o("close_ad_life_dialogue", [this] { close_ad_life_dialogue(); });
    o("close_Purchase_life_dialogue", [this] { close_Purchase_life_dialogue(); });
}
