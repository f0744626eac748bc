// The run of one mission, from its scene's load until the player leaves it.
//
// Any behaviour of a mission scene may raise the class-level flags `isComplete` and
// `isFailed`; only this class turns a raised flag into sounds, dialogues, rewards and
// saved progress, at most once each per scene load, never while paused, and neither
// while both are set. It also owns the pause, the back key, the out-of-energy alert and
// the buttons of its dialogues.
//
// Rewarded ads: `bonus_health_granted` is what the ad controller's earned-reward event
// should call while the out-of-energy alert is up (the ads work connects it there); the
// alert's own button calls it directly until then.
#pragma once

#include "engine/anim/Animation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/Session.h"

#include <cstdint>
#include <vector>

class HeliController;

class Game_Manager : public engine::Behaviour {
    ENGINE_COMPONENT(Game_Manager)
public:
    // ---- class-level state, kept across scene loads (in the mission session) ----
    static inline bool& isPause = game::session.isPause;
    static inline bool& isComplete = game::session.isComplete;
    static inline bool& isFailed = game::session.isFailed;
    static inline int32_t& current_Level_unlocked = game::session.current_Level_unlocked;
    static inline int32_t& score = game::session.score;
    static inline int32_t& index = game::session.index;
    static inline int32_t& sprite_obj_count = game::session.sprite_obj_count;
    static inline bool& isLevel_Continue = game::session.isLevel_Continue;
    static inline engine::Handle<Game_Manager>& instance = game::session.gameManager;

    // ---- fields, in declaration order ----
    /// The mission shows the throttle hint.
    bool isDemo_level = false;
    /// The mission opens with the seagull strike.
    bool isSegull_level = false;
    engine::ObjectRef segull;
    bool isCompleteOnce = true;
    bool isFailedOnce = true;
    bool onFailedCallOnce = true;
    int32_t current_Level = 1;
    engine::Handle<engine::Text> current_level_text;
    /// The aircraft models, one per roster slot 0..4.
    std::vector<engine::ObjectRef> Player_Collection;
    /// The model chosen at mission start.
    engine::ObjectRef player;
    /// The flight screen overlay; its clip "game_play" brings it in.
    engine::ObjectRef gamePlay;
    engine::Handle<engine::Animation> play_anim;
    engine::ObjectRef pauseDialogue, completeDialogue, failedDialogue;
    engine::ObjectRef joyStick;
    /// Opening camera; carries a SmoothFollow.
    engine::ObjectRef Camera_Start_anim;
    /// Main flight camera; its object carries a SmoothFollow.
    engine::Handle<engine::Camera> main_Camera;
    /// Cash reward of this mission.
    int32_t current_score = 0;
    engine::ObjectRef loading;
    /// Energy display, one object per bar count 0..10.
    std::vector<engine::ObjectRef> health;
    /// Out-of-energy alert.
    engine::ObjectRef Alert;
    /// Reward stars, 3.
    std::vector<engine::ObjectRef> stars_on_Complete;
    engine::Handle<engine::Text> cashEarned;
    /// The complete dialogue's bests: the time and the landing against the kept ones, and
    /// "NEW BEST" under the stars when there are more than ever.
    engine::Handle<engine::Text> bestTimeText, bestLandingText, bestStarsText;
    engine::ObjectRef throtle_Slider;

private:
    engine::Handle<engine::Slider> th_Slider;

public:
    /// Throttle hint: `handle_anim` until the throttle first passes half, `hand` after.
    engine::ObjectRef handle_anim, hand;
    /// The mission's square checkpoint, if it has one.
    engine::ObjectRef squareCheckPoint;
    bool isSquare_Sound = true;
    /// Roster slot of the chosen aircraft.
    int32_t player_number = 0;
    engine::Handle<HeliController> hel;
    /// Revive dialogue; the failure handling waits while it is itself active.
    engine::ObjectRef reviveDlg;

    // ---- hooks ----
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

    // ---- public operations (dialogue buttons, animation events, the ad reward) ----
    void onPauseClick();
    void onResumeClick();
    void onRestartClick();
    void onNextClick();
    void Continue();
    void onMenuClick();
    void Bonus_health();
    void bonus_health_granted();
    void came_on();
    void distroyPlayer();

    /// The end of the race of "Level5" (called by level5handler): the mission's completion
    /// as every other mission shows it, once.
    void completeRace();

    /// Scaled seconds since the mission started (a pause stops them, 2X runs them twice as
    /// fast); negative before it has started.
    double missionTime() const { return started_ ? engine::Time::time - startedAt_ : -1; }

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

private:
    void show_health();
    void level_type();
    void game_Play_active();
    void game_Play_Sound();
    void segull_camera();
    void time_scale_down();
    void play_throtle_animation();
    void countScore();
    void mission_complete_Reward();
    void mission_complete_Welldone();
    void moveToBoat();
    void pauseAd();
    void button_click_sound();
    void showInterstitial();
    void pausing();
    void unpausing();
    void handleCompletion();
    void showCompletion();
    void handleFailure();
    /// Keep this flight's bests and say on the complete dialogue what improved.
    void keepBests(int stars);
    /// The revive offer, put away under the pause dialogue, comes back with the resume.
    void bringBackRevive();

    /// The race rival of "Level5", found once.
    engine::Handle<engine::WaypointMover> rival_;
    /// The complete dialogue has been shown and the reward saved in this scene.
    bool completionShown_ = false;
    /// The pause put the revive offer away; its ring holds with the scaled time.
    bool reviveUnderPause_ = false;
    /// The scaled clock at the mission's start: a completion's time counts from it.
    double startedAt_ = 0;
    bool started_ = false;
    /// Reward stars of this mission's completion.
    int stars_ = 0;
};
