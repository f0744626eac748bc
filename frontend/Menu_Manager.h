// The main menu: the screens between missions (main panel, store, level selection,
// settings with the privacy panel, quit confirmation), their opening and closing
// animations, the back key, the choice of mission and its start, the sound toggles and
// the outside links.
//
// A screen closes by playing its opening clip backwards; a follow-up one second later
// switches the screens and turns the clip forwards again for the next opening. The
// store itself is Store_Manager's, reached through Store_Manager::instance; `isPlay`
// tells it whether the store was opened on the way to a mission.
//
// A finished mission comes back here with Game_Manager::isLevel_Continue set: the menu
// then opens on the level selection with the next mission selected.
#pragma once

#include "engine/anim/Animation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

#include <cstdint>
#include <string>
#include <vector>

class Menu_Manager : public engine::Behaviour {
    ENGINE_COMPONENT(Menu_Manager)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        bool isPlay = false;
    };
    static inline engine::ClassState<State> state;

    static constexpr int kMissions = 6;
    /// Seconds between Start and the mission's scene load (the loading overlay shows meanwhile).
    static constexpr float kLoadDelay = 4.0f;

    // ---- fields, in declaration order ----
    /// Back-key toggle: true while the quit confirmation was opened by the back key.
    bool isEscape = false;
    /// State of the simple sound button `sound`.
    bool isSound = true;
    /// The showcase aircraft of the main panel.
    engine::ObjectRef static_plane;
    engine::ObjectRef menu;           ///< clip "menu_anim"
    engine::ObjectRef quitDialogue;   ///< clip "quit_anim"
    engine::ObjectRef levelsDialogue; ///< clip "levels_anim"
    /// Selected look of the mission buttons 1 to 5, and of the sixth when the scene has one.
    std::vector<engine::ObjectRef> levels_buttons;
    /// Unselected look of the mission buttons 1 to 6.
    std::vector<engine::ObjectRef> levels_disable_buttons;
    /// A lock over each mission's button, 1 to 6: shown while the mission is not unlocked.
    std::vector<engine::ObjectRef> levels_locks;
    /// The selected mission, 1..6.
    int32_t level_number = 1;
    engine::Handle<engine::Text> missions_Text;
    /// Mission pictures; 0 to 4 are used.
    std::vector<engine::ObjectRef> plane_images;
    engine::ObjectRef settingDialogue; ///< clip "setting_anim 1"
    engine::ObjectRef privacyPanel;
    /// The privacy panel's line with the player's answer to the ads' consent question.
    engine::Handle<engine::Text> consentAnswer;
    engine::ObjectRef soundOn, soundOff;
    /// The two looks of the music toggle; the one shown is the player's saved choice.
    engine::ObjectRef musicOn, musicOff;
    engine::ObjectRef store_obj; ///< clip "store_anim"
    engine::ObjectRef bg_Menu_Sprite, bg_Store_Sprite;
    /// The store screen is open on the way to a mission (the store shows its Select button).
    static inline bool& isPlay = state.isPlay;
    /// The enabled look of the Start button (listed as "start"; the name is taken by the
    /// start-up hook in C++).
    engine::ObjectRef start_;
    engine::ObjectRef start_disable;
    /// Copy of the saved "level_Unlocked".
    int32_t level_unlocked = 1;
    engine::ObjectRef locked_levels;
    engine::ObjectRef loading;
    engine::Handle<engine::Text> level_Number_Text;
    engine::Handle<engine::Animation> menu_ani, store_ani, quit_ani, level_ani, setting_ani;
    /// A back-key release may be handled now (at most one per two seconds).
    bool anim_played = true;
    /// Shown a moment after the store screen opens.
    engine::ObjectRef container_Slider;
    /// The store's cash and energy dialogs; the back key closes them.
    engine::ObjectRef inapp_cash_dialogue, ad_life_dialogue;

    // ---- settings: the outside links ----
    /// The app's store page, in the share text.
    std::string appStoreLink;
    /// The maker's page of games.
    std::string moreGamesLink;
    std::string privacyPolicyLink;

    // ---- hooks ----
    void awake() override;
    void start() override;
    void update() override;

    // ---- handlers ----
    void level1_Button();
    void level2_Button();
    void level3_Button();
    void level4_Button();
    void level5_Button();
    void level6_Button();
    void load_level();
    void play();
    void store_View();
    void select_level_dialogue();
    void levelToMenu();
    void storeToMenu();
    void setting();
    void backToMenu();
    void showPrivacy();
    void hidePrivacy();
    /// The consent question again, from the privacy panel: the answer can be changed.
    void changeConsent();
    /// Writes the current answer into `consentAnswer`.
    void showConsentAnswer();
    void noButton();
    void yesButton();
    void MenuSound_click(bool status);
    void MenuMusic_click(bool status);
    void sound();
    void share();
    void more();
    void PrivacyPolicy();
    void play_click_anim();

    /// The description shown for a mission 1..6 (empty for any other number).
    static const char* missionText(int32_t mission);

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

private:
    void missionButton(int32_t n);
    void level_selection_pannel();
    /// Shows the lock over every mission above the unlocked one.
    void showLocks();
    void delay_play();
    void level_2_menu();
    void storeToMenu_anim_play();
    void back_2_menu();
    void play_quit();
    void backbtnAd();

    // scheduled follow-ups
    void activate_container_Slider();
    void anim_played_set();
    void play_click_anim_active();
    void level_2_menu_activation();
    void store_2_menu();
    void back_2_menu_anim();
    void quit_reverse_anim();
    void level1();
    void level2();
    void level3();
    void level4();
    void level5();
    void level6();

    // sounds
    void click_sound();
    void menuButtonsClickSound();
    void storeButtonClickSound();
    void levelButtonsClickSound();
    void dialogInaudio();
    void dialogoutaudio();
};
