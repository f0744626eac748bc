// The player's aircraft: a kinematic flight model driven by the throttle slider, the two
// touch axes and a few buttons. Despite the name it flies an aeroplane.
//
// Every selectable model of a mission scene carries one; the level flow enables the one
// the player chose, and only that model is shown, so only it claims `instance` (its
// awake() runs when its object is first shown).
//
// The landing gear, brake and landing zone, the route and altitude limits and the
// instruments are steps of this class too; they live in the second half of the .cpp.
#pragma once

#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/Session.h"

#include <cstdint>
#include <vector>

class HeliController : public engine::Behaviour {
    ENGINE_COMPONENT(HeliController)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        bool isPlane_hitted = false;
        float count_down = 10;
    };
    static inline engine::ClassState<State> state;

    // ---- fields, in declaration order ----
    /// The aircraft model; its body becomes `rig`, its local rotation feeds the angle meter.
    engine::ObjectRef aircraft_obj;
    /// Gear animations: aircraft 0 ("GearRaise", "ladingGear"); aircraft 1..5 ("aircraft_landing_Gear").
    engine::Handle<engine::Animation> gearAnim, gearAnim2;
    /// Outside follow camera.
    engine::Handle<engine::Camera> mCameraObj;
    /// Cockpit camera; its object carries the CockpitCam behaviour.
    engine::Handle<engine::Camera> cockpitCamera;
    /// Shown after a landing.
    engine::Handle<engine::Camera> missionCompleteCamera;

private:
    bool isCamSwitch = false;

public:
    /// Landing completion not yet triggered.
    bool islanded_Success = true;
    /// Keeps the forward-speed factor at 5 instead of 1.
    bool isPlane_Max = false;

private:
    int32_t isPlane_Exspeed = 5;

public:
    /// Ceiling height, world units.
    int32_t transform_y_val = 150;
    /// A bird hit the aircraft: jolts the bank input once.
    static inline bool& isPlane_hitted = state.isPlane_hitted;
    /// Pitch gain, degrees per unit of joyPos.y.
    int32_t bend_yAxis = 10;
    /// Eased Euler angles (x pitch, y heading, z bank), degrees.
    engine::Vec3 rot{};
    /// 0 .. about 1.35 (throttle times boost).
    float speed = 0;
    engine::Handle<engine::Slider> Throttle;
    /// Engine sound (outside view).
    engine::Handle<engine::AudioSource> engineAudio;
    /// Second speed-dependent sound.
    engine::Handle<engine::AudioSource> brakeSound;
    /// The body on aircraft_obj, taken 0.1 s after start.
    engine::Handle<engine::Rigidbody> rig;

private:
    float heightVal = 0;

public:
    /// The boost button in its look for boost off and for boost on; exactly one is shown.
    engine::ObjectRef x1Btn, xxBtn;
    /// Pressed-state image of the hold-to-brake button.
    engine::ObjectRef btnHold;

private:
    bool isBoost = false;

public:
    /// Multiplier on the throttle: eases toward 1.0 or 1.35, 0 while braking.
    float speedBoost = 1.1f;
    /// Speed in display units.
    float displayV = 0;
    engine::ObjectRef speedText;

private:
    engine::Handle<engine::Text> spText;

public:
    engine::ObjectRef uiNeedle;

private:
    bool buttonHold = false;

public:
    /// Brake button, shown on the ground.
    engine::ObjectRef brakeObj;

private:
    float speedForSound = 0;

public:
    /// Eased stick state: x bank/turn input, y pitch input.
    engine::Vec2 joyPos{};
    /// Gravity has taken over (falling).
    bool isGravity = false;
    engine::ObjectRef landingGear, landingGearPressed, landingGearUnpressed, landingGearUnpressed_txt;
    /// Gear is down.
    bool isLandingGear = true;

private:
    bool gear_anim = true;

public:
    /// Route centre and the aircraft's centre, for the route distance.
    engine::ObjectRef center_object, player_center_object;
    /// Allowed distance from the route centre.
    int32_t boundry_val = 0;

private:
    float boundry_alarming = 0;

public:
    engine::Handle<engine::Text> counter_val;
    engine::ObjectRef angleMeter;

private:
    engine::Handle<engine::RectTransform> angleVal;

public:
    /// Frozen: no per-frame flight.
    bool mov_status = false;
    engine::Handle<engine::Animation> anim_Gear_btn;

private:
    bool landing_Gear_btn_anim = true;

public:
    engine::Handle<engine::Animation> anim_Brake_btn;

private:
    bool brake_btn_down_check = true;
    bool brake_btn_up_check = true;

public:
    /// The level starts in flight: gear up, speed held at 0.4 for the first second.
    bool isFly = false;
    /// Cockpit-view sound.
    engine::Handle<engine::AudioSource> plane_fly;
    /// Element 0 is the engine clip.
    std::vector<engine::AudioClipPtr> plane_audios;
    /// Route/altitude countdown, seconds.
    static inline float& count_down = state.count_down;
    engine::ObjectRef alert_for_route;
    engine::Handle<engine::Text> counter_text;
    engine::ObjectRef alert_for_Altitude;
    int32_t alitude_limit_val = 50;
    /// Inside an off-route volume.
    bool is_box_Trig = false;

private:
    int32_t player_numb = 0;

public:
    static inline engine::Handle<HeliController>& instance = game::session.aircraft;
    /// Restart position for afterBoatRescue.
    engine::Vec3 activePlanePos{};
    /// False holds the aircraft level at heading 140.
    bool allowRotation = true;
    /// Speed-lines effect.
    engine::ObjectRef natureLine;
    bool isNatureLines = false;
    /// Hint shown in the landing zone at speed 0.75 or more.
    engine::ObjectRef landingtext;
    /// Take-off handling: the speed easing rate and the pitch gain bands.
    bool isTakeOff = false;
    /// Holds off the limit checks for 5 s after a limit failure.
    bool failDelay = false;

private:
    /// Settled back onto the runway from a float, too slow to lift off again.
    bool settled_ = false;

public:
    // ---- hooks ----
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    // ---- public operations ----
    /// Hold-to-brake button, pointer down / up.
    void pressed();
    void notpressed();
    void boostButton();
    void switchCamera();
    void landingDownGear();
    void afterBoatRescue();
    void reloadScene();
    void switch_start_sound();
    void helicontroller_destroy();
    void button_click_sound();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

private:
    // Scheduled steps of the flight start.
    void getComponent();
    void startSound();
    void fly_set_false();
    void natureLinesFtn();

    // Landing gear, brake and landing zone.
    void calculateHeight();
    void gearRise_Anim(bool gearUp, bool land);
    void play_Gear_anim();
    void stopAnim();
    /// The gear is down and locked: the player feels it.
    void gearDownLocked();
    void landing_Gear_btn_down();
    void landingGear_false();
    void play_blink();
    void brake_btn_up();
    void brake_btn_down();
    void brakeObj_false();
    void leadToLandingCode();
    void comp();

    // Route and altitude limits.
    void altitudeLimit();
    void boundry_timer();
    void exceedLimit();
    void falseFailDelay();

    // Instruments.
    void angleMeterStep();
    void speedo();

    // The aircraft's world height.
    float height() const;
    void setCockpitCamBehaviour(bool on);
};
