/*
 * Runs the main menu: it switches between the main, store, level selection, settings, privacy and
 * quit panels, and loads the chosen mission. awake() reads the unlocked level and finds the
 * animation players, then start() selects the first mission or, back from a mission, opens the
 * level selection. Animated closings take two stages: the opening clip runs backwards, and a
 * method scheduled through invoke() swaps the panels a second later and restores the clip's
 * direction. On-screen buttons and the back key in update() share these closings, with isEscape
 * and anim_played keeping the key in step.
 */
#include "frontend/Menu_Manager.h"

#include "ads/GoogleAdMobController.h"
#include "audio/MyAudioSettings.h"
#include "audio/PlaySound.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "frontend/Store_Manager.h"
#include "game/SavedKeys.h"
#include "game/Session.h"

#include <string>

using engine::ObjectRef;
using engine::Prefs;
using engine::show;
using engine::showAt;
using engine::shown;

namespace {

Store_Manager* store() {
    return Store_Manager::instance.get();
}

GoogleAdMobController* ads() {
    return GoogleAdMobController::_instance.get();
}

engine::Animation* playerOf(const ObjectRef& o) {
    return o ? o->get<engine::Animation>() : nullptr;
}

// Closing a screen plays its opening clip from the end back to the start.
void playBackwards(const engine::Handle<engine::Animation>& player, const char* clip) {
    engine::Animation* a = player.get();
    if (!a) return;
    engine::AnimationState* s = a->state(clip);
    if (!s) return;
    // The time must go to the end along with the negative speed, since from 0 a clip running
    // backwards has nothing left to play. The speed stays at -1 until forwards() is called for the
    // same clip.
    s->speed = -1;
    s->time = s->length();
    a->play(clip);
}

// Undoes the speed set by playBackwards() without starting the clip; left at -1, the panel's next
// opening would run the wrong way.
void forwards(const engine::Handle<engine::Animation>& player, const char* clip) {
    if (engine::Animation* a = player.get())
        if (engine::AnimationState* s = a->state(clip)) s->speed = 1;
}

// Seconds between the start of a closing clip and the swap of panels that follows; a clip longer
// than this would be cut off by the swap.
constexpr float kFollowUp = 1.0f;

const char* const kMissionTexts[Menu_Manager::kMissions] = {
    "Mission 1 \nRunway Landing: Land Safely..!\nWeather: Clear / Noon \nPassenger: 4   \nParking lot: 1",
    "Mission 2   \nRunway Landing: Land Safely..!\nWeather: Cloudy / Night  Passenger: 3   \nParking lot: 2 "
    " ",
    "Mission 3   \nRunway Landing: Land Safely..!\nWeather: Cloudy / Evening  Passenger: 5   \nParking lot: "
    "3  ",
    "Mission 4   \nTake passengers safely to destination airport.\nWeather: Cloudy / Night  Passenger: 22   "
    "\nTakeoff lot: 2 ",
    "Mission 5   \nReach safely to destination airport in given time.\nWeather: Cloudy / Night  Passenger: "
    "15   "
    "\nGiven time: 2 min  ",
    "",
};

} // namespace

// Missions count from 1 and the table from 0: mission 4 reads entry 3. Numbers outside 1 to
// kMissions give an empty text.
const char* Menu_Manager::missionText(int32_t mission) {
    if (mission < 1 || mission > kMissions) return "";
    return kMissionTexts[mission - 1];
}

// ---- start-up -------------------------------------------------------------------------------

void Menu_Manager::awake() {
    // On a first run nothing is stored, so mission 1 is unlocked and saved before the value is
    // read back.
    if (!Prefs::hasKey(keys::level_Unlocked)) Prefs::setInt(keys::level_Unlocked, 1);
    level_unlocked = Prefs::getInt(keys::level_Unlocked);
    if (level_Number_Text) level_Number_Text->text = std::string("1");
    if (level_unlocked >= 4) show(locked_levels, false);
    // Looked up once here; where an object or its player is absent the handle is empty, and
    // playBackwards() and forwards() then do nothing.
    store_ani = playerOf(store_obj);
    quit_ani = playerOf(quitDialogue);
    level_ani = playerOf(levelsDialogue);
    setting_ani = playerOf(settingDialogue);
    menu_ani = playerOf(menu);
}

void Menu_Manager::start() {
    if (shown(menu)) dialogInaudio();
    // The scale belongs to the engine and not to this scene, so a value left by an earlier scene
    // is reset here.
    engine::Time::timeScale = 1;
    isEscape = false;
    level_number = 1;
    isPlay = false;
    level1_Button();
    level_selection_pannel();

    // The music switch is the player's saved choice: the menu plays its music unless that
    // choice is off, and the toggle shows the choice rather than a silenced start.
    if (Prefs::hasKey(keys::BackgroundSound))
        MyAudioSettings::background = Prefs::getInt(keys::BackgroundSound);
    show(musicOn, MyAudioSettings::musicOn());
    show(musicOff, !MyAudioSettings::musicOn());
    if (MyAudioSettings::soundEffects == 1) {
        show(soundOff, false);
        show(soundOn, true);
    } else if (MyAudioSettings::soundEffects == 0) {
        show(soundOff, true);
        show(soundOn, false);
    }

    // Back from a mission: straight to the level selection, the next mission selected.
    if (game::session.isLevel_Continue) {
        show(menu, false);
        isPlay = true;
        show(static_plane, false);
        // This is the store manager's own method of that name, not the one of this class.
        if (Store_Manager* s = store()) s->select_level_dialogue();
        // current_Level_unlocked holds the mission to select; 1 and values outside 2 to 6 leave
        // mission 1 selected, as set above.
        switch (game::session.current_Level_unlocked) {
        case 2:
            level2_Button();
            break;
        case 3:
            level3_Button();
            break;
        case 4:
            level4_Button();
            break;
        case 5:
        case 6:
            // After the last mission there is no next one to fly: the sixth entry is always
            // locked, so the last mission is the one selected, ready to fly again.
            level5_Button();
            break;
        default:
            break;
        }
    }
    show(container_Slider, false);
    // The slider was hidden just above and comes back 1.01 seconds later; on a plain start it
    // stays hidden until play() or store_View() schedules it.
    if (game::session.isLevel_Continue) invoke(&Menu_Manager::activate_container_Slider, 1.01f);
}

// ---- the back key ---------------------------------------------------------------------------

void Menu_Manager::update() {
    // The cash dialog open over the main panel is closed by the release alone; with the
    // energy dialog open the confirmation comes up as on the bare panel, and takes the
    // dialog's place so that the two do not stack.
    if (engine::TouchInput::backKeyDown() && shown(menu) && !shown(inapp_cash_dialogue)) {
        if (GoogleAdMobController* ad = ads()) ad->ShowInterstitialAd();
        show(ad_life_dialogue, false);
        play_click_anim_active();
    }
    // anim_played blocks further releases for 2 seconds, longer than the one-second closing stage,
    // so a second tap of this key cannot start another panel change on top of a running one.
    if (engine::TouchInput::backKeyUp() && anim_played) {
        const bool wasEscape = isEscape;
        isEscape = !isEscape;
        if (wasEscape) {
            play_quit();
        } else if (shown(menu)) {
            if (inapp_cash_dialogue && shown(inapp_cash_dialogue)) {
                // Flipped back, because isEscape is to stay true only for the quit confirmation;
                // the branches for the other panels do the same.
                isEscape = !isEscape;
                show(inapp_cash_dialogue, false);
            } else {
                // Reached when the menu is still up at the release, as when the press came before
                // the menu was shown. The menu folds away first and the confirmation follows one
                // second later.
                dialogoutaudio();
                show(ad_life_dialogue, false);
                show(inapp_cash_dialogue, false);
                playBackwards(menu_ani, "menu_anim");
                invoke(&Menu_Manager::play_click_anim_active, kFollowUp);
            }
        } else if (shown(levelsDialogue)) {
            isEscape = !isEscape;
            // From the level selection the key leads back to the store; it takes a further tap to
            // reach the main panel.
            level_2_menu();
        } else if (shown(store_obj)) {
            isEscape = !isEscape;
            storeToMenu_anim_play();
        } else if (shown(settingDialogue)) {
            isEscape = !isEscape;
            back_2_menu();
        } else if (shown(privacyPanel)) {
            isEscape = !isEscape;
            show(privacyPanel, false);
            show(settingDialogue, true);
        }
        anim_played = false;
        invoke(&Menu_Manager::anim_played_set, 2.0f);
    }
}

// ---- the level selection --------------------------------------------------------------------

void Menu_Manager::missionButton(int32_t n) {
    // Set before level_selection_pannel(), which reads level_number instead of taking an argument.
    level_number = n;
    if (level_Number_Text) level_Number_Text->text = std::to_string(n);
    showLocks();
    level_selection_pannel();

    auto startable = [this](bool yes) {
        show(start_, yes);
        show(start_disable, !yes);
    };
    if (n == 1) {
        if (level_unlocked >= 1) startable(true);
    } else if (n <= 5) {
        // With level_unlocked at 3, mission 3 gets the live start button and mission 4 the
        // disabled one.
        startable(level_unlocked >= n);
    } else {
        startable(false); // the sixth entry is a teaser: never startable
    }
    if (n == 3 && level_unlocked >= 3) show(locked_levels, false);
    menuButtonsClickSound();
}

void Menu_Manager::level1_Button() {
    missionButton(1);
}
void Menu_Manager::level2_Button() {
    missionButton(2);
}
void Menu_Manager::level3_Button() {
    missionButton(3);
}
void Menu_Manager::level4_Button() {
    missionButton(4);
}
void Menu_Manager::level5_Button() {
    missionButton(5);
}
void Menu_Manager::level6_Button() {
    missionButton(6);
}

// With level_unlocked at 3, the locks at indexes 0 to 2 go and those from 3 on show; the last one
// remains whatever the value.
void Menu_Manager::showLocks() {
    // The sixth entry is never flown, so its lock stays.
    for (int i = 0; i < static_cast<int>(levels_locks.size()); ++i)
        showAt(levels_locks, i, i + 1 > level_unlocked || i + 1 == kMissions);
}

void Menu_Manager::level_selection_pannel() {
    const int32_t m = level_number;
    if (m < 1 || m > kMissions) return;
    // The selected look on the chosen button only, the sixth included, so the highlight
    // never stays on a mission that is no longer chosen.
    for (int i = 0; i < kMissions; ++i) {
        showAt(levels_buttons, i, i == m - 1);
        showAt(levels_disable_buttons, i, i != m - 1);
    }
    if (m <= 5) {
        // Each mission has its own picture, painted with its weather.
        for (int i = 0; i < 5; ++i) showAt(plane_images, i, i == m - 1);
    } else {
        // The sixth entry has no picture of its own and borrows the third, index 2.
        for (int i = 0; i < 5; ++i) showAt(plane_images, i, i == 2);
    }
    if (missions_Text) missions_Text->text = missionText(m);
}

void Menu_Manager::load_level() {
    // The overlay goes up at once, while the scene loads only after kLoadDelay. The mission is
    // fixed now, by the switch below, and not when the delay ends.
    show(loading, true);
    if (GoogleAdMobController* ad = ads()) {
        ad->HideBannerAd();
        ad->ShowInterstitialAd();
    }
    switch (level_number) {
    case 1:
        invoke(&Menu_Manager::level1, kLoadDelay);
        break;
    case 2:
        invoke(&Menu_Manager::level2, kLoadDelay);
        break;
    case 3:
        invoke(&Menu_Manager::level3, kLoadDelay);
        break;
    case 4:
        invoke(&Menu_Manager::level4, kLoadDelay);
        break;
    case 5:
        invoke(&Menu_Manager::level5, kLoadDelay);
        break;
    case 6:
        invoke(&Menu_Manager::level6, kLoadDelay);
        // level6() loads Level5, and level_number is brought into line with it. The invoke above
        // already holds its own target, so this does not alter it.
        level_number = 5;
        break;
    default:
        break;
    }
    click_sound();
}

// One method for each mission, since invoke() is given a member pointer and a delay, with no
// argument for the number.
void Menu_Manager::level1() {
    engine::SceneManager::loadScene("Level1");
}
void Menu_Manager::level2() {
    engine::SceneManager::loadScene("Level2");
}
void Menu_Manager::level3() {
    engine::SceneManager::loadScene("Level3");
}
void Menu_Manager::level4() {
    engine::SceneManager::loadScene("Level4");
}
void Menu_Manager::level5() {
    engine::SceneManager::loadScene("Level5");
}
void Menu_Manager::level6() {
    engine::SceneManager::loadScene("Level5");
}

// ---- screen changes without animation -------------------------------------------------------

void Menu_Manager::play() {
    menuButtonsClickSound();
    isPlay = true;
    show(static_plane, false);
    if (Store_Manager* s = store()) s->plane_price_refresh();
    delay_play();
    dialogoutaudio();
    invoke(&Menu_Manager::activate_container_Slider, 0.1f);
}

void Menu_Manager::store_View() {
    click_sound();
    isPlay = true;
    delay_play();
    dialogoutaudio();
    show(bg_Store_Sprite, true);
    show(bg_Menu_Sprite, false);
    if (Store_Manager* s = store()) s->plane_price_refresh();
    invoke(&Menu_Manager::activate_container_Slider, 2.01f);
}

// Shared by play(), store_View() and play_click_anim(): swaps the menu for the store without a
// closing clip. The menu clip is set to run forwards for its next opening, as the back key may
// have left it reversed.
void Menu_Manager::delay_play() {
    dialogoutaudio();
    show(menu, false);
    show(store_obj, true);
    forwards(menu_ani, "menu_anim");
}

void Menu_Manager::play_click_anim() {
    delay_play();
    dialogoutaudio();
}

void Menu_Manager::select_level_dialogue() {
    click_sound();
    dialogInaudio();
    show(store_obj, false);
    show(levelsDialogue, true);
    if (Store_Manager* s = store()) s->active_plane_acessaries();
}

void Menu_Manager::setting() {
    dialogInaudio();
    menuButtonsClickSound();
    show(menu, false);
    show(settingDialogue, true);
}

void Menu_Manager::showPrivacy() {
    show(privacyPanel, true);
    show(settingDialogue, false);
    // Read afresh on each opening, since the answer may have changed while the panel was closed.
    showConsentAnswer();
}

void Menu_Manager::showConsentAnswer() {
    using engine::ads::ConsentInformation;
    using engine::ads::ConsentStatus;
    if (!consentAnswer) return;
    // The status is tested first: until it is Obtained, consentGiven() is not consulted and the
    // line reads "not asked yet" instead of "NO".
    const char* answer = ConsentInformation::status() != ConsentStatus::Obtained ? "not asked yet"
                         : ConsentInformation::consentGiven()                    ? "YES"
                                                                                 : "NO";
    const std::string text = std::string("Ads chosen with what this device remembers: ") + answer;
    if (consentAnswer->text != text) consentAnswer->text = text;
}

void Menu_Manager::changeConsent() {
    menuButtonsClickSound();
    // The form may answer after this menu has gone, so the callback holds a handle instead of the
    // bare pointer and does nothing when the handle is empty.
    engine::Handle<Menu_Manager> self(this);
    engine::ads::ConsentForm::ShowPrivacyOptionsForm([self](std::optional<engine::ads::FormError>) {
        if (Menu_Manager* m = self.get()) m->showConsentAnswer();
    });
}

void Menu_Manager::hidePrivacy() {
    show(privacyPanel, false);
    show(settingDialogue, true);
}

void Menu_Manager::activate_container_Slider() {
    show(container_Slider, true);
}

void Menu_Manager::anim_played_set() {
    anim_played = true;
}

// ---- screen changes with the closing animation ----------------------------------------------

void Menu_Manager::level_2_menu() {
    // Despite the name, this leads to the store: the clip runs backwards while the levels panel is
    // still visible, and level_2_menu_activation() swaps the panels after kFollowUp. Hiding the
    // panel here would lose the closing animation.
    dialogoutaudio();
    playBackwards(level_ani, "levels_anim");
    invoke(&Menu_Manager::level_2_menu_activation, kFollowUp);
}

void Menu_Manager::level_2_menu_activation() {
    dialogInaudio();
    show(levelsDialogue, false);
    show(store_obj, true);
    // Left until the closing is over: a speed of 1 set any earlier would turn the running clip
    // round.
    forwards(level_ani, "levels_anim");
}

void Menu_Manager::storeToMenu_anim_play() {
    dialogoutaudio();
    playBackwards(store_ani, "store_anim");
    invoke(&Menu_Manager::store_2_menu, kFollowUp);
}

void Menu_Manager::store_2_menu() {
    dialogInaudio();
    show(store_obj, false);
    show(menu, true);
    forwards(store_ani, "store_anim");
}

void Menu_Manager::back_2_menu() {
    dialogoutaudio();
    // The state is found by this exact string, so back_2_menu_anim() needs the same spelling, with
    // its space and number.
    playBackwards(setting_ani, "setting_anim 1");
    invoke(&Menu_Manager::back_2_menu_anim, kFollowUp);
}

void Menu_Manager::back_2_menu_anim() {
    dialogInaudio();
    show(levelsDialogue, false);
    show(settingDialogue, false);
    show(menu, true);
    forwards(setting_ani, "setting_anim 1");
}

// Closes the confirmation for both the No button and the back key; each has cleared isEscape
// before calling.
void Menu_Manager::play_quit() {
    playBackwards(quit_ani, "quit_anim");
    invoke(&Menu_Manager::quit_reverse_anim, kFollowUp);
}

void Menu_Manager::quit_reverse_anim() {
    dialogInaudio();
    show(quitDialogue, false);
    show(menu, true);
    forwards(quit_ani, "quit_anim");
}

// Opens the confirmation, either at once from the press in update() or a second after the menu's
// closing clip began. In the second case the clip was reversed, hence forwards() at the end.
void Menu_Manager::play_click_anim_active() {
    dialogInaudio();
    show(quitDialogue, true);
    show(menu, false);
    forwards(menu_ani, "menu_anim");
}

// ---- the on-screen back buttons -------------------------------------------------------------

void Menu_Manager::levelToMenu() {
    backbtnAd();
    levelButtonsClickSound();
    isEscape = false;
    level_2_menu();
    show(static_plane, true);
    isPlay = true;
}

void Menu_Manager::storeToMenu() {
    backbtnAd();
    storeButtonClickSound();
    storeToMenu_anim_play();
    show(bg_Store_Sprite, false);
    show(bg_Menu_Sprite, true);
    show(static_plane, true);
    if (Store_Manager* s = store()) s->enable_plane_OnBack();
    isPlay = false;
}

void Menu_Manager::backToMenu() {
    click_sound();
    isEscape = false;
    back_2_menu();
    show(static_plane, true);
    isPlay = false;
}

void Menu_Manager::noButton() {
    menuButtonsClickSound();
    // Cleared so that the next back key release counts as a new request and not as the closing of
    // a confirmation already gone.
    isEscape = false;
    play_quit();
}

void Menu_Manager::yesButton() {
    menuButtonsClickSound();
    engine::Platform::quit();
}

void Menu_Manager::backbtnAd() {
    // Every third return by an on-screen back button shows an interstitial; the count
    // lives in the ad controller, which outlives the scene.
    GoogleAdMobController* ad = ads();
    if (!ad) return;
    ad->backCounter += 1;
    if (ad->backCounter % 3 == 0) ad->ShowInterstitialAd();
}

// ---- settings and links ---------------------------------------------------------------------

void Menu_Manager::MenuSound_click(bool status) {
    show(soundOff, !status);
    show(soundOn, status);
    // Set the switch to the opposite of the wanted state; the toggle stores the wanted one.
    MyAudioSettings::soundEffects = status ? 0 : 1;
    // For status true the value goes to 0 and the toggle then stores and returns 1; setting the
    // wanted value directly would store its opposite. The checks below run last so that they see
    // the new value.
    MyAudioSettings::soundEffects = MyAudioSettings::ToggleSaveSoundEffectsSettings();
    if (PlaySound* s = PlaySound::instance.get()) {
        s->PlaneSoundCheck();
        s->flySoundCheck();
    }
}

void Menu_Manager::MenuMusic_click(bool status) {
    show(musicOff, !status);
    show(musicOn, status);
    // The same inversion as for the effects: status false sets 1, and the toggle ends at 0.
    MyAudioSettings::background = status ? 0 : 1;
    MyAudioSettings::background = MyAudioSettings::ToggleSaveBackgroundSoundSettings();
    if (PlaySound* s = PlaySound::instance.get()) s->BgMusicCheck();
}

void Menu_Manager::sound() {
    // Flips isSound and the two icons alone; the saved effects switch is handled by
    // MenuSound_click(). With isSound true before the tap, the off icon appears.
    const bool was = isSound;
    isSound = !isSound;
    show(soundOff, was);
    show(soundOn, !was);
}

void Menu_Manager::share() {
    menuButtonsClickSound();
    click_sound();
    engine::Platform::share("Vantorel", "Vantorel:\n" + appStoreLink);
}

void Menu_Manager::more() {
    menuButtonsClickSound();
    engine::Platform::openUrl(moreGamesLink);
}

void Menu_Manager::PrivacyPolicy() {
    menuButtonsClickSound();
    engine::Platform::openUrl(privacyPolicyLink);
}

// ---- sounds ---------------------------------------------------------------------------------

void Menu_Manager::click_sound() {
    if (PlaySound* s = PlaySound::instance.get()) s->PlayButtonSound();
}
void Menu_Manager::menuButtonsClickSound() {
    if (PlaySound* s = PlaySound::instance.get()) s->menubtnClickSoundftn();
}
void Menu_Manager::storeButtonClickSound() {
    if (PlaySound* s = PlaySound::instance.get()) s->storebtnClickSoundftn();
}
void Menu_Manager::levelButtonsClickSound() {
    if (PlaySound* s = PlaySound::instance.get()) s->levelbtnClickSoundftn();
}
void Menu_Manager::dialogInaudio() {
    if (PlaySound* s = PlaySound::instance.get()) s->dialogInsoundftn();
}
void Menu_Manager::dialogoutaudio() {
    if (PlaySound* s = PlaySound::instance.get()) s->dialogoutsoundftn();
}

// ---- lists ----------------------------------------------------------------------------------

void Menu_Manager::fields(engine::Fields& f) {
    f("isEscape", isEscape);
    f("isSound", isSound);
    f("static_plane", static_plane);
    f("menu", menu);
    f("quitDialogue", quitDialogue);
    f("levelsDialogue", levelsDialogue);
    f("levels_buttons", levels_buttons);
    f("levels_disable_buttons", levels_disable_buttons);
    f("levels_locks", levels_locks);
    f("level_number", level_number);
    f("missions_Text", missions_Text);
    f("plane_images", plane_images);
    f("settingDialogue", settingDialogue);
    f("privacyPanel", privacyPanel);
    f("consentAnswer", consentAnswer);
    f("soundOn", soundOn);
    f("soundOff", soundOff);
    f("musicOn", musicOn);
    f("musicOff", musicOff);
    f("store_obj", store_obj);
    f("bg_Menu_Sprite", bg_Menu_Sprite);
    f("bg_Store_Sprite", bg_Store_Sprite);
    // Registered as "start" while the member is start_, since start() is already a method of this
    // class and C++ allows no data member of the same name.
    f("start", start_);
    f("start_disable", start_disable);
    f("level_unlocked", level_unlocked);
    f("locked_levels", locked_levels);
    f("loading", loading);
    f("level_Number_Text", level_Number_Text);
    f("menu_ani", menu_ani);
    f("store_ani", store_ani);
    f("quit_ani", quit_ani);
    f("level_ani", level_ani);
    f("setting_ani", setting_ani);
    f("anim_played", anim_played);
    f("container_Slider", container_Slider);
    f("inapp_cash_dialogue", inapp_cash_dialogue);
    f("ad_life_dialogue", ad_life_dialogue);
    f("appStoreLink", appStoreLink);
    f("moreGamesLink", moreGamesLink);
    f("privacyPolicyLink", privacyPolicyLink);
}

void Menu_Manager::staticFields(engine::Fields& f) {
    // isPlay belongs to the class and not to one menu object, so it is listed apart from the
    // fields of an instance.
    f("isPlay", isPlay);
}

void Menu_Manager::operations(engine::Operations& o) {
    o("level1_Button", [this] { level1_Button(); });
    o("level2_Button", [this] { level2_Button(); });
    o("level3_Button", [this] { level3_Button(); });
    o("level4_Button", [this] { level4_Button(); });
    o("level5_Button", [this] { level5_Button(); });
    o("level6_Button", [this] { level6_Button(); });
    o("load_level", [this] { load_level(); });
    o("play", [this] { play(); });
    o("store_View", [this] { store_View(); });
    o("select_level_dialogue", [this] { select_level_dialogue(); });
    o("levelToMenu", [this] { levelToMenu(); });
    o("storeToMenu", [this] { storeToMenu(); });
    o("setting", [this] { setting(); });
    o("backToMenu", [this] { backToMenu(); });
    o("showPrivacy", [this] { showPrivacy(); });
    o("changeConsent", [this] { changeConsent(); });
    o("hidePrivacy", [this] { hidePrivacy(); });
    o("noButton", [this] { noButton(); });
    o("yesButton", [this] { yesButton(); });
    o.opBool("MenuSound_click", [this](bool s) { MenuSound_click(s); });
    o.opBool("MenuMusic_click", [this](bool s) { MenuMusic_click(s); });
    o("sound", [this] { sound(); });
    o("share", [this] { share(); });
    o("more", [this] { more(); });
    o("PrivacyPolicy", [this] { PrivacyPolicy(); });
    o("play_click_anim", [this] { play_click_anim(); });
}
