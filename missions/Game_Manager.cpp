#include "missions/Game_Manager.h"

#include "ads/GoogleAdMobController.h"
#include "aircraft/HeliController.h"
#include "aircraft/plane_activator.h"
#include "audio/PlaySound.h"
#include "cameras/SmoothFollow.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "game/SavedKeys.h"
#include "game/Session.h"
#include "missions/LandingQuality.h"
#include "missions/MissionBests.h"
#include "missions/getPosition.h"
#include "missions/level5handler.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

using engine::Prefs;
using engine::SceneManager;
using engine::Time;

using engine::show;

namespace {

PlaySound* sound() {
    return PlaySound::instance.get();
}

void setFollow(engine::GameObject* o, bool on) {
    if (!o) return;
    if (auto* f = o->get<SmoothFollow>()) f->setEnabled(on);
}

// The boost panel holds the time scale here while its purchase dialogue is open.
constexpr float kPurchaseDialogueTimeScale = 0.002f;
// The race is lost once the rival passes this waypoint.
constexpr int kRivalLastWaypoint = 46;

struct Reward {
    int32_t cash;
    int stars;           // elements of stars_on_Complete shown, from 0
    float starSounds[3]; // seconds after the completion
    int starSoundCount;
};

// By markers collected, 0..4; any other count pays nothing.
constexpr Reward kRewards[] = {
    {1000, 1, {0.1f}, 1},
    {2000, 1, {0.1f}, 1},
    {3000, 2, {0.1f, 0.4f}, 2},
    {4000, 2, {0.1f, 0.4f}, 2},
    {5000, 3, {0.1f, 0.5f, 0.7f}, 3},
};

} // namespace

// ---- start-up -------------------------------------------------------------------------

void Game_Manager::awake() {
    instance = this;
    player_number = game::session.plane_number == 6 ? 4 : game::session.plane_number;
}

void Game_Manager::start() {
    // Slots 4, 5 and 6 fly the same model.
    int slot = -1;
    if (player_number >= 0 && player_number <= 3)
        slot = player_number;
    else if (player_number >= 4 && player_number <= 6)
        slot = 4;
    if (slot >= 0 && static_cast<size_t>(slot) < Player_Collection.size() &&
        Player_Collection[static_cast<size_t>(slot)]) {
        player = Player_Collection[static_cast<size_t>(slot)];
        hel = player->get<HeliController>();
        if (hel) hel->setEnabled(true);
    }

    Time::timeScale = 1;
    isPause = false;
    isFailed = false;
    game::session.cause = game::Cause::None;
    isFailedOnce = true;
    isComplete = false;
    isCompleteOnce = true;
    onFailedCallOnce = true;
    isLevel_Continue = false;
    show(pauseDialogue, false);
    show(completeDialogue, false);
    show(failedDialogue, false);
    show(loading, false);
    sprite_obj_count = 0;
    current_Level_unlocked = 1;
    startedAt_ = Time::time;
    started_ = true;

    if (Prefs::hasKey(keys::p_Cash)) score = Prefs::getInt(keys::p_Cash);
    if (!Prefs::hasKey(keys::health_Index)) Prefs::setInt(keys::health_Index, index);
    // Every start of a mission scene costs one bar.
    index = Prefs::getInt(keys::health_Index);
    if (index >= 0) index -= 1;
    show_health();

    if (throtle_Slider) th_Slider = throtle_Slider->get<engine::Slider>();
    invokeRepeating(&Game_Manager::countScore, 0.2f, 0.2f);
    if (current_level_text) current_level_text->text = std::to_string(current_Level);
    if (gamePlay) play_anim = gamePlay->get<engine::Animation>();
    if (isDemo_level) invokeRepeating(&Game_Manager::play_throtle_animation, 1.5f, 0.2f);
}

void Game_Manager::show_health() {
    auto showBar = [this](int32_t bars) {
        if (static_cast<size_t>(bars) < health.size()) show(health[static_cast<size_t>(bars)], true);
    };
    if (index >= 0 && index <= 10) {
        showBar(index);
        level_type();
    } else if (index > 10) {
        index = 10;
        showBar(index);
        level_type();
    } else {
        // No energy: the alert replaces the flight screen, which never comes up.
        if (PlaySound* s = sound()) s->flySound_Pause();
        show(gamePlay, false);
        show(Alert, true);
        show(joyStick, false);
    }
    Prefs::setInt(keys::health_Index, index);
}

void Game_Manager::level_type() {
    if (isSegull_level) {
        invoke(&Game_Manager::segull_camera, 2.0f);
        engine::Log::debug("gameplay");
    } else {
        invoke(&Game_Manager::game_Play_active, 0.5f);
        invoke(&Game_Manager::game_Play_Sound, 2.0f);
    }
}

void Game_Manager::game_Play_active() {
    show(gamePlay, true);
    if (play_anim) play_anim->play("game_play", engine::PlayMode::StopAll);
    if (PlaySound* s = sound()) s->PlayIncreaseSpeedSound();
    show(joyStick, true);
}

void Game_Manager::game_Play_Sound() {
    if (PlaySound* s = sound()) s->PlayFollowRouteSound();
}

void Game_Manager::segull_camera() {
    if (main_Camera) {
        main_Camera->setEnabled(false);
        setFollow(&main_Camera->gameObject(), false);
    }
    show(segull, true);
    invoke(&Game_Manager::time_scale_down, 2.5f);
}

void Game_Manager::time_scale_down() {
    Time::timeScale = 0.5f;
}

void Game_Manager::play_throtle_animation() {
    if (!th_Slider || th_Slider->value <= 0.5f || Prefs::getInt(keys::Demo) != 0) return;
    // The throttle hint was obeyed: the stick hint takes over.
    Prefs::setInt(keys::Demo, 1);
    if (handle_anim)
        if (auto* img = handle_anim->get<engine::Image>()) img->setEnabled(false);
    show(handle_anim, false);
    show(hand, true);
}

void Game_Manager::countScore() {
    if (!squareCheckPoint || !player || !isSquare_Sound) return;
    if (engine::distance(player->transform().position(), squareCheckPoint->transform().position()) < 70) {
        isSquare_Sound = false;
        if (PlaySound* s = sound()) s->PlayPassThroughSound();
    }
}

// ---- each frame --------------------------------------------------------------------------

void Game_Manager::update() {
    // The back key, then completion, then failure: the order matters within one frame.
    if (engine::TouchInput::backKeyDown() && !isComplete && !isFailed &&
        !(Alert && Alert->activeInHierarchy()) && Time::timeScale != kPurchaseDialogueTimeScale) {
        isPause = !isPause;
        if (isPause) {
            if (PlaySound* s = sound()) s->flySound_Pause();
            button_click_sound();
            pausing();
        } else {
            unpausing();
        }
    }
    if (isComplete && !isFailed && !isPause && isCompleteOnce) handleCompletion();
    if (isFailed && !isPause && !isComplete) handleFailure();
}

void Game_Manager::pausing() {
    Time::timeScale = 0;
    // One dialogue at a time: the revive offer waits out the pause, or declining it under
    // the pause dialogue would leave the failure to show on the resume.
    if (shown(reviveDlg)) {
        reviveUnderPause_ = true;
        show(reviveDlg, false);
    }
    show(pauseDialogue, true);
    show(gamePlay, false);
    show(completeDialogue, false);
    show(failedDialogue, false);
    show(joyStick, false);
    pauseAd();
}

void Game_Manager::unpausing() {
    Time::timeScale = 1;
    if (PlaySound* s = sound()) {
        s->PlaneSoundCheck();
        s->flySoundCheck();
    }
    show(pauseDialogue, false);
    show(joyStick, true);
    if (play_anim) play_anim->play("game_play", engine::PlayMode::StopAll);
    show(gamePlay, true);
    show(completeDialogue, false);
    show(failedDialogue, false);
    bringBackRevive();
}

void Game_Manager::bringBackRevive() {
    if (!reviveUnderPause_) return;
    reviveUnderPause_ = false;
    // Only while its countdown still runs: the ring stood still (scaled time) meanwhile.
    const getPosition* revive = getPosition::instance1.get();
    if (revive && revive->isCounter && !isFailed) show(reviveDlg, true);
}

void Game_Manager::handleCompletion() {
    if (HeliController* h = HeliController::instance.get()) h->isNatureLines = false;
    isCompleteOnce = false;
    if (PlaySound* s = sound()) {
        s->flySound_Pause();
        s->PlayCompleteSound();
    }

    if (sprite_obj_count >= 0 && sprite_obj_count < static_cast<int32_t>(std::size(kRewards))) {
        const Reward& r = kRewards[sprite_obj_count];
        current_score += r.cash;
        stars_ = r.stars;
        for (int i = 0; i < r.stars; ++i)
            if (static_cast<size_t>(i) < stars_on_Complete.size())
                show(stars_on_Complete[static_cast<size_t>(i)], true);
        for (int i = 0; i < r.starSoundCount; ++i)
            invoke(&Game_Manager::mission_complete_Reward, r.starSounds[i]);
    }

    // The timed first phase of the rescue-and-race mission goes on to the boat instead.
    plane_activator* clock = plane_activator::instance.get();
    if (SceneManager::activeSceneName() == "Level5" && clock && clock->isTime_Based) {
        if (level5handler* l5 = level5handler::instance.get()) show(l5->missionCompleteImg, true);
        show(gamePlay, false);
        show(joyStick, false);
        invoke(&Game_Manager::moveToBoat, 3.0f);
        return;
    }
    showCompletion();
}

// The complete dialogue, the saved reward and the unlock: at most once per scene, whether
// it comes from the completion handling or from the end of the race.
void Game_Manager::showCompletion() {
    if (completionShown_) return;
    completionShown_ = true;
    // A crash in the moment between the stop and the completion (an aircraft stopped in the
    // zone in the air stalls onto the runway) arms the revive offer. The mission is
    // complete: the offer is withdrawn, not left over the complete dialogue to run out.
    if (getPosition* revive = getPosition::instance1.get(); revive && revive->isCounter) {
        revive->isCounter = false;
        show(reviveDlg, false);
    }
    if (Prefs::getInt(keys::level_Unlocked) < current_Level + 1)
        Prefs::setInt(keys::level_Unlocked, current_Level + 1);
    current_Level_unlocked = current_Level + 1;
    // A tampered cash value must not overflow into a negative fortune.
    const int64_t total = static_cast<int64_t>(score) + current_score;
    score = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
    Prefs::setInt(keys::p_Cash, score);
    show(gamePlay, false);
    show(completeDialogue, true);
    show(joyStick, false);
    invoke(&Game_Manager::mission_complete_Welldone, 0.96f);
    if (cashEarned) cashEarned->text = std::to_string(current_score);
    keepBests(stars_);
    Time::timeScale = 1;
    showInterstitial();
}

void Game_Manager::keepBests(int stars) {
    MissionBests flight;
    flight.time = static_cast<int32_t>(std::clamp(std::lround((Time::time - startedAt_) * 10), 1L,
                                                  static_cast<long>(MissionBests::kMaxTime)));
    flight.stars = stars;
    // The landing: how the wheels met the runway, and where in the zone the aircraft stopped.
    const LandingQuality* q = engine::world().findObjectOfType<LandingQuality>();
    if (q && q->touchdowns > 0) {
        float along = 0, length = 0;
        if (engine::GameObject* zone = engine::findWithTag("landstay"))
            if (const auto* box = zone->get<engine::BoxCollider>()) {
                const engine::Vec3 d = q->gameObject().transform().position() - zone->transform().position();
                const bool alongZ = box->size.z >= box->size.x;
                along = alongZ ? d.z : d.x;
                length = alongZ ? box->size.z : box->size.x;
            }
        flight.landing = MissionBests::landingScore(q->touchdownSink, q->centreOffset, along, length);
    }
    const MissionBests kept = MissionBests::load(current_Level);
    const MissionBests::Improved news = MissionBests::record(current_Level, flight);

    char now[24], best[24], line[96];
    if (engine::Text* t = bestTimeText.get()) {
        MissionBests::formatTime(flight.time, now, sizeof now);
        if (news.time || kept.time == 0) {
            std::snprintf(line, sizeof line, "TIME %s%s", now, news.time ? "   NEW BEST" : "");
        } else {
            MissionBests::formatTime(kept.time, best, sizeof best);
            std::snprintf(line, sizeof line, "TIME %s   BEST %s", now, best);
        }
        t->text = line;
    }
    if (engine::Text* t = bestLandingText.get()) {
        if (flight.landing == MissionBests::kNoLanding)
            t->text.clear();
        else if (news.landing || kept.landing == MissionBests::kNoLanding)
            t->text = "LANDING " + std::to_string(flight.landing) + (news.landing ? "   NEW BEST" : "");
        else
            t->text = "LANDING " + std::to_string(flight.landing) + "   BEST " + std::to_string(kept.landing);
    }
    if (engine::Text* t = bestStarsText.get()) t->text = news.stars ? "NEW BEST" : "";
}

// The end of the race of "Level5". Its timed first flight ended in the completion
// handling above, which runs once per scene: it put the reward for the markers into
// current_score but went on to the rescue instead of saving or showing anything. So the
// complete flag that the race's last plane raises finds the handling spent; the rescue-
// and-race handler calls this instead on the first frame of that flag (no failure, no
// pause) once the race has begun, and the mission ends as every other one does: the
// complete dialogue with current_score, the next mission unlocked, the cash saved, the
// well-done prompt, an interstitial, time scale 1. A lost race goes through the failure
// handling as usual.
void Game_Manager::completeRace() {
    if (completionShown_) return;
    // The rescue's cash pickups went straight into the saved total after `score` was read
    // at the mission's start: add the reward to the saved total, or they would be lost.
    if (Prefs::hasKey(keys::p_Cash)) score = Prefs::getInt(keys::p_Cash);
    showCompletion();
}

void Game_Manager::handleFailure() {
    // The first failure with clock time left arms the revive countdown...
    plane_activator* clock = plane_activator::instance.get();
    getPosition* revive = getPosition::instance1.get();
    if (clock && clock->missionTime > 0 && revive && !revive->isRevive) {
        revive->isCounter = true;
        if (HeliController* h = hel.get()) h->isNatureLines = false;
        revive->isRevive = true;
        isFailed = false;
        // The offer is up while its ring runs down; the failure below waits for it.
        if (revive != &getPosition::classDefault()) show(reviveDlg, true);
    }
    // ...and, unless the revive dialogue is itself up, still shows the failure this frame.
    if (isFailedOnce && !(reviveDlg && reviveDlg->activeSelf())) {
        if (HeliController* h = HeliController::instance.get()) h->isNatureLines = false;
        isFailedOnce = false;
        if (PlaySound* s = sound()) {
            s->flySound_Pause();
            s->PlayFailedSound();
        }
        show(gamePlay, false);
        show(joyStick, false);
        show(failedDialogue, true);
        if (onFailedCallOnce) {
            showInterstitial();
            onFailedCallOnce = false;
        }
    }
}

void Game_Manager::lateUpdate() {
    if (SceneManager::activeSceneName() != "Level5") return;
    if (!rival_) rival_ = engine::world().findObjectOfType<engine::WaypointMover>(true);
    if (rival_ && rival_->currentWaypoint() > kRivalLastWaypoint) game::session.fail(game::Cause::RivalWon);
}

// ---- scheduled follow-ups -----------------------------------------------------------------

void Game_Manager::mission_complete_Reward() {
    if (PlaySound* s = sound()) s->PlayStarSound();
}

void Game_Manager::mission_complete_Welldone() {
    if (PlaySound* s = sound()) s->PlayWelldoneSound();
}

void Game_Manager::moveToBoat() {
    if (level5handler* l5 = level5handler::instance.get()) {
        show(l5->missionCompleteImg, false);
        show(l5->rescueBoatText, true);
    }
    Time::timeScale = 0;
}

// ---- ads and clicks ------------------------------------------------------------------------

void Game_Manager::pauseAd() {
    // Every second pause of the run shows an interstitial; the count outlives the scene.
    GoogleAdMobController* ad = GoogleAdMobController::_instance.get();
    if (!ad) return;
    ad->pauseCounter += 1;
    if (ad->pauseCounter % 2 == 0) ad->ShowInterstitialAd();
}

void Game_Manager::showInterstitial() {
    if (GoogleAdMobController* ad = GoogleAdMobController::_instance.get()) ad->ShowInterstitialAd();
}

void Game_Manager::button_click_sound() {
    if (PlaySound* s = sound()) s->PlayButtonSound();
}

// ---- buttons -------------------------------------------------------------------------------

void Game_Manager::onPauseClick() {
    isPause = !isPause;
    if (!isPause) return;
    button_click_sound();
    if (PlaySound* s = sound()) s->flySound_Pause();
    pausing();
}

void Game_Manager::onResumeClick() {
    Time::timeScale = 1;
    if (PlaySound* s = sound()) {
        s->PlaneSoundCheck();
        s->flySoundCheck();
    }
    isPause = false;
    button_click_sound();
    show(pauseDialogue, false);
    if (play_anim) play_anim->play("game_play", engine::PlayMode::StopAll);
    show(gamePlay, true);
    show(completeDialogue, false);
    show(failedDialogue, false);
    show(joyStick, true);
    bringBackRevive();
}

void Game_Manager::onRestartClick() {
    Time::timeScale = 1;
    show(Alert, false);
    show(loading, true);
    SceneManager::loadScene(SceneManager::activeSceneIndex());
    button_click_sound();
}

void Game_Manager::onNextClick() {
    Time::timeScale = 1;
    button_click_sound();
    isLevel_Continue = true;
    show(Alert, false);
    show(loading, true);
    SceneManager::loadScene(SceneManager::activeSceneIndex() + 1);
}

void Game_Manager::Continue() {
    Time::timeScale = 1;
    isPause = false;
    button_click_sound();
    isLevel_Continue = true;
    show(loading, true);
    SceneManager::loadScene(SceneManager::activeSceneIndex() + 1);
}

void Game_Manager::onMenuClick() {
    button_click_sound();
    show(Alert, false);
    isLevel_Continue = true;
    show(loading, true);
    if (GoogleAdMobController* ad = GoogleAdMobController::_instance.get()) ad->ShowBannerAd();
    SceneManager::loadScene("Menu");
}

void Game_Manager::bonus_health_granted() {
    // The reloaded mission takes this bar at its start, so it plays with 0 left.
    index = 1;
    Prefs::setInt(keys::health_Index, 1);
    show(Alert, false);
    show(loading, true);
    if (PlaySound* s = sound()) {
        s->PlaneSoundCheck();
        s->flySoundCheck();
    }
    SceneManager::loadScene(SceneManager::activeSceneIndex());
}

void Game_Manager::Bonus_health() {
    button_click_sound();
}

void Game_Manager::came_on() {
    setFollow(Camera_Start_anim.get(), true);
}

void Game_Manager::distroyPlayer() {
    show(player, false);
}

// ---- lists ----------------------------------------------------------------------------------

void Game_Manager::fields(engine::Fields& f) {
    f("isDemo_level", isDemo_level);
    f("isSegull_level", isSegull_level);
    f("segull", segull);
    f("isCompleteOnce", isCompleteOnce);
    f("isFailedOnce", isFailedOnce);
    f("onFailedCallOnce", onFailedCallOnce);
    f("current_Level", current_Level);
    f("current_level_text", current_level_text);
    f("Player_Collection", Player_Collection);
    f("player", player);
    f("gamePlay", gamePlay);
    f("play_anim", play_anim);
    f("pauseDialogue", pauseDialogue);
    f("completeDialogue", completeDialogue);
    f("failedDialogue", failedDialogue);
    f("joyStick", joyStick);
    f("Camera_Start_anim", Camera_Start_anim);
    f("main_Camera", main_Camera);
    f("current_score", current_score);
    f("loading", loading);
    f("health", health);
    f("Alert", Alert);
    f("stars_on_Complete", stars_on_Complete);
    f("cashEarned", cashEarned);
    f("bestTimeText", bestTimeText);
    f("bestLandingText", bestLandingText);
    f("bestStarsText", bestStarsText);
    f("throtle_Slider", throtle_Slider);
    f("th_Slider", th_Slider);
    f("handle_anim", handle_anim);
    f("hand", hand);
    f("squareCheckPoint", squareCheckPoint);
    f("isSquare_Sound", isSquare_Sound);
    f("player_number", player_number);
    f("hel", hel);
    f("reviveDlg", reviveDlg);
}

void Game_Manager::staticFields(engine::Fields& f) {
    f("isPause", isPause);
    f("isComplete", isComplete);
    f("isFailed", isFailed);
    f("current_Level_unlocked", current_Level_unlocked);
    f("score", score);
    f("index", index);
    f("sprite_obj_count", sprite_obj_count);
    f("isLevel_Continue", isLevel_Continue);
    f("instance", instance);
}

void Game_Manager::operations(engine::Operations& o) {
    o("onPauseClick", [this] { onPauseClick(); });
    o("onResumeClick", [this] { onResumeClick(); });
    o("onRestartClick", [this] { onRestartClick(); });
    o("onNextClick", [this] { onNextClick(); });
    o("Continue", [this] { Continue(); });
    o("onMenuClick", [this] { onMenuClick(); });
    o("Bonus_health", [this] { Bonus_health(); });
    o("bonus_health_granted", [this] { bonus_health_granted(); });
    o("came_on", [this] { came_on(); });
    o("distroyPlayer", [this] { distroyPlayer(); });
}
