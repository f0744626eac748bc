/*
 * Builds a complete mission scene in code from one shared layout: a test edits the layout, loads a
 * scene, and the builder reads it once while that scene is being made. Sounds, ground and optional
 * volumes come first, then the level 5 handler, the cameras and screens, the aircraft with its
 * controller, crash and revive rules, and last the plane roster and the level flow. Later parts
 * hold pointers to earlier ones, so the order of the blocks matters. Edits made after loading show
 * up only in the next scene built.
 */
#include "TestField.h"

#include "aircraft/RotateProperller.h"
#include "aircraft/rayCast.h"
#include "app/scenes/SceneKit.h"
#include "audio/MyAudioSettings.h"
#include "cameras/CockpitCam.h"
#include "engine/platform/Platform.h"
#include "missions/level5handler.h"

namespace gametest {

using engine::AnimProperty;
using engine::GameObject;
using engine::Vec3;
namespace kit = app::kit;

// One layout lives for the whole test run and is handed out by reference, so a change made by one
// test stays until something overwrites it. The field fixture assigns a fresh layout in its SetUp
// for that reason, before the base SetUp runs.
FieldLayout& fieldLayout() {
    static FieldLayout layout;
    return layout;
}

void buildTestField(engine::World& w) {
    const FieldLayout& layout = fieldLayout();
    w.create("MyAudioSettings").add<MyAudioSettings>();
    GameObject& soundObj = w.create("PlaySound");
    auto& sound = soundObj.add<PlaySound>();
    sound.explosionSound = kit::clip("explosionSound");
    sound.splashSound = kit::clip("splashSound");
    sound.collectSound = kit::clip("collectSound");
    sound.landing_in = kit::clip("landing_in");
    sound.landing_out = kit::clip("landing_out");
    sound.LandedSuccessfully = kit::clip("LandedSuccessfully");
    sound.out_of_route = kit::clip("out_of_route");
    sound.buttonClickSound = kit::clip("buttonClickSound");
    sound.Welldone = kit::clip("Welldone");

    for (const char* tyre : {"frontTyresSmoke", "leftTyresSmoke", "rightTyresSmoke"}) {
        GameObject& o = kit::addObject(w, {.name = tyre});
        // The smoke must not start by itself when the scene loads, or a test could not tell a
        // touchdown's smoke from the initial one.
        o.add<engine::ParticleSystem>().playOnAwake = false;
        // The brake sound's source sits on the left tyres alone, so code that wants it has to go
        // through that object.
        if (std::string(tyre) == "leftTyresSmoke") kit::addSource(o, {.clip = "brake"});
    }
    sound.frontTyresSmoke = w.findAny("frontTyresSmoke");
    sound.leftTyresSmoke = w.findAny("leftTyresSmoke");
    sound.rightTyresSmoke = w.findAny("rightTyresSmoke");

    // Centred at x -1600 and 4000 wide, the ground runs from x -3600 to 400; centred at y -0.5 and
    // 1 thick, its top is at 0.
    kit::addMesh(w, {.name = "Ground",
                     .position = {-1600, -0.5f, 0},
                     .size = {4000, 1, 4000},
                     .tag = "Environment",
                     .collider = true});
    // Centred at x 800 and 800 wide, the sea runs from 400 to 1200, so it begins exactly where the
    // ground ends and its surface is level with it. The tag is what tells the two apart on
    // contact.
    kit::addMesh(w, {.name = "Sea",
                     .position = {800, -0.5f, 0},
                     .size = {800, 1, 4000},
                     .tag = "Water",
                     .collider = true});
    // Both volumes are left out unless the layout gives them a centre, so a default field has no
    // off-route volume and no landing zone to fly into by accident.
    if (layout.volumeAt)
        kit::addVolume(
            w,
            {.name = "box_Trig", .position = *layout.volumeAt, .size = layout.volumeSize, .tag = "box_Trig"});
    if (layout.zoneAt)
        kit::addVolume(
            w, {.name = "landstay", .position = *layout.zoneAt, .size = layout.zoneSize, .tag = "landstay"});
    // The things have to exist before the level 5 block, which looks the race planes up by name
    // among the objects already built.
    for (const FieldLayout::Thing& t : layout.things)
        kit::addMesh(w, {.name = t.name,
                         .position = t.at,
                         .size = t.size,
                         .tag = t.tag,
                         .collider = true,
                         .active = t.active});
    if (layout.level5) {
        auto& l5 = w.create("level5handler").add<level5handler>();
        GameObject& raceUi = kit::addCanvas(w, "RaceUI", 1);
        // Pictures start inactive unless asked otherwise, so a test that finds one active knows
        // the handler showed it.
        auto picture = [&](const char* name, bool active = false) {
            return &kit::addUi(w, {.name = name, .parent = &raceUi, .active = active});
        };
        auto thing = [&](const std::string& name, bool active, Vec3 at = {}) {
            return &kit::addObject(w, {.name = name, .position = at, .active = active});
        };
        l5.rescueBoatText = picture("rescueBoatText");
        l5.cylinder = thing("cylinder", false);
        l5.greenPointer = thing("greenPointer", false);
        l5.purplePointer = thing("purplePointer", true);
        // Each name must match a thing in the layout, spelled the same; the lookup also finds
        // things that start inactive.
        for (const std::string& n : layout.racePlanes) l5.racePlanes.emplace_back(w.findAny(n));
        // Black and clear until the fade to the race.
        l5.fadingImg =
            &kit::addUi(w, {.name = "fadingImg", .parent = &raceUi, .color = {0, 0, 0, 0}, .active = false});
        l5.xbtn1 = picture("xbtn1");
        l5.arrowcube = thing("arrowcube", true);
        for (int i = 0; i < 7; ++i)
            l5.racingPlane.emplace_back(thing("racingPlane" + std::to_string(i), false));
        l5.popupImg = picture("popupImg");
        l5.boat = thing("boat", true, layout.boatAt);
        l5.passinginstr = picture("passinginstr");
        // Each text fades itself out once shown, as the scene's own animation does.
        const char* labels[] = {"GO", "1", "2", "3"};
        // The array index is the number shown, with GO at index 0, so counting down from 3 to 0
        // reads 3, 2, 1, GO.
        for (int i = 0; i < 4; ++i) {
            engine::Text& t = kit::addText(w, {.name = "countDown" + std::to_string(i),
                                               .parent = &raceUi,
                                               .text = labels[i],
                                               .active = false});
            auto& fade = t.gameObject().add<engine::Animation>();
            // The empty path aims the clip at the text's own object. With the default fade of 1,
            // alpha is 1 at time 0 and reaches 0 after one second.
            fade.addClip(
                kit::makeClip("fade", layout.countdownFade,
                              {{"", AnimProperty::ColorAlpha, {{0, 1}, {layout.countdownFade, 0}}}}));
            fade.playAutomatically = true;
            l5.countDown.emplace_back(&t.gameObject());
        }
        l5.missionCompleteImg = picture("missionCompleteImg");

        auto& rival = thing("rival", true, {-2000, 200, 0})->add<engine::WaypointMover>();
        // The first waypoint is already 10 units ahead of the rival's start at z 0; the default 60
        // waypoints end at z 600.
        for (int i = 0; i < layout.rivalWaypoints; ++i)
            rival.waypoints.push_back({-2000, 200, 10.0f * static_cast<float>(i + 1)});
    }
    GameObject& centre = kit::addObject(w, {.name = "center_object", .position = layout.routeCentre});

    engine::Camera& cam = kit::addCamera(w, {.name = "main_Camera", .tag = "MainCamera"});
    auto& follow = cam.gameObject().add<SmoothFollow>();
    GameObject& helper = kit::addObject(w, {.name = "cameraHelper", .parent = &cam.gameObject()});
    helper.add<engine::BoxCollider>(Vec3{1, 1, 1}, Vec3{}, true);
    helper.add<engine::BoxCollider>(Vec3{1, 1, 1}, Vec3{0, 0, 1}, true);
    helper.add<engine::CapsuleCollider>().isTrigger = true;
    // The sound object was made before the camera existed, so this link can only be set here.
    sound.camera = &cam.gameObject();

    // The screens.
    GameObject& canvas = kit::addCanvas(w, "UI");
    // The flight screen starts hidden and takes its children with it. Those that are also created
    // inactive stay hidden when the screen appears, until they are switched on themselves.
    GameObject& gamePlay = kit::addUi(w, {.name = "gamePlay", .parent = &canvas, .active = false});
    GameObject& joyStick = kit::addUi(w, {.name = "joyStick", .parent = &gamePlay});
    GameObject& thr = kit::addUi(w, {.name = "Throttle", .parent = &gamePlay});
    auto& slider = thr.add<engine::Slider>();
    GameObject& failed = kit::addUi(w, {.name = "failedDialogue", .parent = &canvas, .active = false});
    GameObject& complete = kit::addUi(w, {.name = "completeDialogue", .parent = &canvas, .active = false});
    GameObject& reviveDlg = kit::addUi(w, {.name = "reviveDlg", .parent = &canvas, .active = false});
    GameObject& ring = kit::addUi(w, {.name = "counterImg", .parent = &reviveDlg, .sprite = "ring"});
    ring.get<engine::Image>()->filled = true;

    // The aircraft, under its route's origin.
    GameObject& route = kit::addObject(w, {.name = "Route", .position = layout.routeOrigin});
    // The position is local to the route, so its origin is subtracted to keep the layout's start
    // in world units. With an origin of x 100 and a start of x 0, the local x is -100 and the
    // aircraft still stands at world x 0.
    GameObject& a = kit::addObject(w, {.name = "Aircraft",
                                       .parent = &route,
                                       .position = layout.start - layout.routeOrigin,
                                       .rotation = {0, layout.startHeading, 0},
                                       .tag = "Player"});
    a.add<engine::Rigidbody>().mass = 100;
    auto& hull = a.add<engine::CapsuleCollider>();
    hull.radius = 0.6f;
    hull.height = 8;
    hull.direction = 2;
    hull.center = {0, -0.4f, 0};
    // The crash rules switch this box between trigger and solid; the hull is the one
    // collider that meets the world.
    a.add<engine::BoxCollider>(Vec3{10, 1.5f, 8}, Vec3{0, -0.85f, 0}, true).setEnabled(false);
    GameObject& gear = kit::addObject(w, {.name = "gear", .parent = &a});
    GameObject& prop = kit::addObject(w, {.name = "propeller", .parent = &a, .position = {0, 0, 4}});
    prop.add<RotateProperller>().speed = 10;
    GameObject& shadow = kit::addObject(w, {.name = "plane_Shadow", .parent = &a});
    auto& gearAnim = a.add<engine::Animation>();
    // The second key repeats the value 1 at 1.99 so that the gear stays visible through the clip
    // and vanishes only at its end, at 2 seconds. The path names the child object, so renaming the
    // gear would break all three clips.
    gearAnim.addClip(
        kit::makeClip("GearRaise", 2, {{"gear", AnimProperty::Active, {{0, 1}, {1.99f, 1}, {2, 0}}}}));
    gearAnim.addClip(kit::makeClip("ladingGear", 2, {{"gear", AnimProperty::Active, {{0, 1}}}}));
    gearAnim.addClip(kit::makeClip("aircraft_landing_Gear", 2,
                                   {{"gear", AnimProperty::Active, {{0, 1}, {1.99f, 1}, {2, 0}}}}));
    (void)gear;
    // The cockpit and mission-complete cameras start disabled, which leaves the main camera as the
    // one drawing at the start; the cockpit's own script is off as well.
    engine::Camera& cockpit = kit::addCamera(w, {.name = "cockpitCamera", .parent = &a, .enabled = false});
    cockpit.gameObject().add<CockpitCam>().setEnabled(false);
    engine::Camera& landed = kit::addCamera(
        w, {.name = "missionCompleteCamera", .parent = &a, .position = {10, 3, 10}, .enabled = false});

    auto& h = a.add<HeliController>();
    // The controller starts switched off while its references are filled in below, so flight waits
    // until something enables it.
    h.setEnabled(false);
    h.aircraft_obj = &a;
    // Both fields share one animation component, so a clip started through either plays on the
    // same gear and is found under either field.
    h.gearAnim = &gearAnim;
    h.gearAnim2 = &gearAnim;
    h.mCameraObj = &cam;
    h.cockpitCamera = &cockpit;
    h.missionCompleteCamera = &landed;
    h.Throttle = &slider;
    h.isFly = layout.flyingStart;
    h.center_object = &centre;
    h.player_center_object = &a;
    h.boundry_val = layout.boundry_val;
    h.alitude_limit_val = layout.alitude_limit_val;
    h.speedText = &kit::addText(w, {.name = "speedText", .parent = &gamePlay}).gameObject();
    h.x1Btn = &kit::addUi(w, {.name = "x1Btn", .parent = &gamePlay});
    GameObject& gearBtn = kit::addUi(w, {.name = "landingGear", .parent = &gamePlay, .active = false});
    auto& gearBtnAnim = gearBtn.add<engine::Animation>();
    // The button slides from y -160 up to 90 in one second, while the looping blink clip below
    // changes only its alpha, from 1 to 0.3 and back.
    gearBtnAnim.addClip(
        kit::makeClip("landing_gear_btn", 1, {{"", AnimProperty::PositionY, {{0, -160}, {1, 90}}}}));
    gearBtnAnim.addClip(kit::makeClip("landing_gear_btn_blink", 1,
                                      {{"", AnimProperty::ColorAlpha, {{0, 1}, {0.5f, 0.3f}, {1, 1}}}},
                                      engine::WrapMode::Loop));
    h.landingGear = &gearBtn;
    h.anim_Gear_btn = &gearBtnAnim;
    h.landingGearPressed = &kit::addUi(w, {.name = "landingGearPressed", .parent = &gearBtn});
    h.landingGearUnpressed =
        &kit::addUi(w, {.name = "landingGearUnpressed", .parent = &gearBtn, .active = false});
    h.landingGearUnpressed_txt =
        &kit::addUi(w, {.name = "landingGearUnpressed_txt", .parent = &gearBtn, .active = false});
    GameObject& brake = kit::addUi(w, {.name = "brakeObj", .parent = &gamePlay, .active = false});
    brake.add<engine::Animation>().addClip(
        kit::makeClip("brake_anim", 0.67f, {{"", AnimProperty::Scale, {{0, 0}, {0.67f, 1}}}}));
    h.brakeObj = &brake;
    h.anim_Brake_btn = brake.get<engine::Animation>();
    GameObject& alert = kit::addUi(w, {.name = "alert_for_route", .parent = &gamePlay, .active = false});
    h.alert_for_route = &alert;
    h.counter_text = &kit::addText(w, {.name = "counter_text", .parent = &alert, .text = "10"});
    h.alert_for_Altitude =
        &kit::addUi(w, {.name = "alert_for_Altitude", .parent = &gamePlay, .active = false});
    h.counter_val =
        &kit::addText(w, {.name = "counter_val", .parent = &gamePlay, .text = "Move Back To Mission"});
    h.landingtext = &kit::addUi(w, {.name = "landingtext", .parent = &gamePlay, .active = false});

    follow.target = &a;
    follow.distance = 18;
    follow.height = 5;

    auto& c = a.add<collisionDetect>();
    c.planeObj = &a;
    c.cameraHelper = &helper;
    c.plane_Shadow = &shadow;
    c.sF = &follow;
    GameObject& splash = kit::addObject(w, {.name = "waterImpact", .active = false});
    splash.add<engine::ParticleSystem>().kind = engine::ParticleSystem::Kind::Splash;
    c.waterImpact = &splash;

    auto& r = a.add<getPosition>();
    r.mainCamera = &cam.gameObject();
    r.counterImg = &ring;
    r.heliCtrl = &h;

    kit::addObject(w, {.name = "probe", .parent = &a}).add<rayCast>();

    auto& roster = w.create("plane_activator").add<plane_activator>();
    // Stand-in models, canvases and camera sets: the aircraft itself flies whichever is picked.
    std::vector<engine::ObjectRef>* sets[] = {&roster.player1_cam, &roster.player2_cam, &roster.player3_cam,
                                              &roster.player4_cam, &roster.player5_cam};
    // Each pass fills index i of the players, the canvases and the camera sets together, so the
    // same index always means the same plane. Only player1 starts active, and in each camera set
    // only the first of three.
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        roster.players.emplace_back(&kit::addObject(w, {.name = "player" + n, .active = i == 1}));
        roster.conves.emplace_back(&kit::addObject(w, {.name = "conves" + n, .active = false}));
        for (int j = 0; j < 3; ++j)
            sets[i]->emplace_back(
                &kit::addObject(w, {.name = "cam" + n + "_" + std::to_string(j), .active = j == 0}));
    }
    roster.isTime_Based = layout.timed;
    roster.missionTime = layout.missionTime;
    for (int i = 0; i < 5; ++i) {
        GameObject& clock =
            kit::addUi(w, {.name = "Score" + std::to_string(i), .parent = &gamePlay, .active = false});
        // The clock is off twice over, its object inactive and its text disabled, so showing the
        // time takes both switches.
        clock.add<engine::Text>().setEnabled(false);
        roster.Score.emplace_back(&clock);
    }

    auto& gm = w.create("Game_Manager").add<Game_Manager>();
    // All five slots hold the one aircraft, so whichever plane index a test loads, the level flow
    // acts on the same object.
    gm.Player_Collection = {&a, &a, &a, &a, &a};
    gm.gamePlay = &gamePlay;
    gm.joyStick = &joyStick;
    gm.failedDialogue = &failed;
    gm.completeDialogue = &complete;
    gm.reviveDlg = &reviveDlg;
    gm.main_Camera = &cam;
    // The level flow gets the throttle's object, while the flight controller was given the slider
    // component on it; both refer to the same control.
    gm.throtle_Slider = &thr;
    gm.cashEarned = &kit::addText(w, {.name = "cashEarned", .parent = &complete});
}

} // namespace gametest
