/*
 * Builds a small mission scene in code for the game tests: flat ground beside a sea, optional
 * volumes and props, the screens, the aircraft models, and the roster and game manager that run
 * them. A test changes the shared layout first and then loads, since the builder reads the layout
 * once, while it builds. The order of building matters: props come before the race handler that
 * looks them up by name, and the screens, camera and route come before the aircraft wired to them.
 * The models then go, in slot order, to the roster and the manager alike.
 */
#include "TestField.h"

#include "app/scenes/MissionParts.h"
#include "app/scenes/SceneKit.h"
#include "audio/MyAudioSettings.h"
#include "engine/platform/Platform.h"
#include "missions/level5handler.h"

namespace gametest {

using engine::AnimProperty;
using engine::GameObject;
using engine::Vec3;
namespace kit = app::kit;
namespace mission = app::mission;

// The layout is made on the first call and the same object is returned from then on, so a change
// made through the reference lasts until something sets it back.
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
        o.add<engine::ParticleSystem>().playOnAwake = false;
        // Of the three tyres just the left one carries a sound source, with the brake clip.
        if (std::string(tyre) == "leftTyresSmoke") kit::addSource(o, {.clip = "brake"});
    }
    sound.frontTyresSmoke = w.findAny("frontTyresSmoke");
    sound.leftTyresSmoke = w.findAny("leftTyresSmoke");
    sound.rightTyresSmoke = w.findAny("rightTyresSmoke");

    // The box is one unit thick and centred at -0.5, which puts its top at height 0. It reaches
    // from x -3600 to 400, where the sea begins at the same height and runs on to 1200, so there
    // is no gap or step between them.
    kit::addMesh(w, {.name = "Ground",
                     .position = {-1600, -0.5f, 0},
                     .size = {4000, 1, 4000},
                     .tag = "Environment",
                     .collider = true});
    kit::addMesh(w, {.name = "Sea",
                     .position = {800, -0.5f, 0},
                     .size = {800, 1, 4000},
                     .tag = "Water",
                     .collider = true});
    // volumeAt is optional: left empty, no box_Trig is made. The landing zone below follows the
    // same rule.
    if (layout.volumeAt)
        kit::addVolume(
            w,
            {.name = "box_Trig", .position = *layout.volumeAt, .size = layout.volumeSize, .tag = "box_Trig"});
    if (layout.zoneAt)
        kit::addVolume(
            w, {.name = "landstay", .position = *layout.zoneAt, .size = layout.zoneSize, .tag = "landstay"});
    // Made before the level 5 part, whose racePlanes are found by name among the objects that
    // exist by then.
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
        // Race pictures start hidden unless asked otherwise and hang under the race canvas, while
        // the objects made by thing stand free in the world.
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
        // A name that matches no object still adds an entry, an empty one, so the list keeps the
        // length and order of the layout's names.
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
        // The index matches the number shown: countDown3 reads 3, countDown1 reads 1, and
        // countDown0 reads GO.
        for (int i = 0; i < 4; ++i) {
            engine::Text& t = kit::addText(w, {.name = "countDown" + std::to_string(i),
                                               .parent = &raceUi,
                                               .text = labels[i],
                                               .active = false});
            auto& fade = t.gameObject().add<engine::Animation>();
            // The empty path aims the curve at the text's own object. Its alpha goes from 1 at
            // time 0 to 0 at countdownFade, which is also the clip's length.
            fade.addClip(
                kit::makeClip("fade", layout.countdownFade,
                              {{"", AnimProperty::ColorAlpha, {{0, 1}, {layout.countdownFade, 0}}}}));
            fade.playAutomatically = true;
            l5.countDown.emplace_back(&t.gameObject());
        }
        l5.missionCompleteImg = picture("missionCompleteImg");

        auto& rival = thing("rival", true, {-2000, 200, 0})->add<engine::WaypointMover>();
        // The points lie 10 apart along z, starting one step ahead of the rival: a count of 3
        // gives z 10, 20 and 30. A count of 0 gives it no route.
        for (int i = 0; i < layout.rivalWaypoints; ++i)
            rival.waypoints.push_back({-2000, 200, 10.0f * static_cast<float>(i + 1)});
    }
    GameObject& centre = kit::addObject(w, {.name = "center_object", .position = layout.routeCentre});

    engine::Camera& cam = kit::addCamera(w, {.name = "main_Camera", .tag = "MainCamera"});
    auto& follow = cam.gameObject().add<SmoothFollow>();
    // A child of the camera, so its colliders travel with the view.
    GameObject& helper = kit::addObject(w, {.name = "cameraHelper", .parent = &cam.gameObject()});
    helper.add<engine::BoxCollider>(Vec3{1, 1, 1}, Vec3{}, true);
    helper.add<engine::BoxCollider>(Vec3{1, 1, 1}, Vec3{0, 0, 1}, true);
    helper.add<engine::CapsuleCollider>().isTrigger = true;
    sound.camera = &cam.gameObject();

    // The screens the aircraft's controls and the level flow's dialogues go on.
    GameObject& canvas = kit::addCanvas(w, "UI");
    // Hidden at first, and with it the stick and the throttle, which are its children.
    GameObject& gamePlay = kit::addUi(w, {.name = "gamePlay", .parent = &canvas, .active = false});
    GameObject& joyStick = kit::addUi(w, {.name = "joyStick", .parent = &gamePlay});
    GameObject& thr = kit::addUi(w, {.name = "Throttle", .parent = &gamePlay});
    auto& slider = thr.add<engine::Slider>();
    GameObject& pause = kit::addUi(w, {.name = "pauseDialogue", .parent = &canvas, .active = false});
    GameObject& failed = kit::addUi(w, {.name = "failedDialogue", .parent = &canvas, .active = false});
    GameObject& complete = kit::addUi(w, {.name = "completeDialogue", .parent = &canvas, .active = false});
    GameObject& alert = kit::addUi(w, {.name = "Alert", .parent = &canvas, .active = false});
    GameObject& reviveDlg = kit::addUi(w, {.name = "reviveDlg", .parent = &canvas, .active = false});
    GameObject& ring = kit::addUi(w, {.name = "counterImg", .parent = &reviveDlg, .sprite = "ring"});
    ring.get<engine::Image>()->filled = true;
    // A bundle of plain pointers to objects the world holds. It has to be filled before the loop
    // below, which hands it to buildAircraft for each model.
    mission::Screens screens;
    screens.canvas = &canvas;
    screens.gamePlay = &gamePlay;
    screens.joyStick = &joyStick;
    screens.throttle = &slider;
    screens.throttleObj = &thr;
    screens.pause = &pause;
    screens.complete = &complete;
    screens.failed = &failed;
    screens.alert = &alert;
    screens.revive = &reviveDlg;
    screens.counterImg = &ring;

    // The aircraft, built as every mission builds them, under their route's origin: the five
    // models, only the chosen one shown.
    mission::Layout place;
    place.routeOrigin = layout.routeOrigin;
    // The aircraft are placed relative to the route object, which stands at routeOrigin, so the
    // origin is taken off here. A start at x 100 with an origin at x 40 becomes 60, and the
    // route's own position brings it back to 100.
    place.start = layout.start - layout.routeOrigin;
    place.startHeading = layout.startHeading;
    place.flying = layout.flyingStart;
    place.boundry_val = layout.boundry_val;
    place.alitude_limit_val = layout.alitude_limit_val;
    const mission::Scenery scenery{.routeCentre = &centre};
    GameObject& route = kit::addObject(w, {.name = "Route", .position = layout.routeOrigin});
    // A negative slot means that no model is chosen. Then i == slot holds for none of them and
    // they are all built hidden.
    const int slot = mission::chosenSlot();
    std::vector<engine::ObjectRef> models;
    for (int i = 0; i < mission::kModels; ++i)
        models.emplace_back(
            mission::buildAircraft(w, screens, cam, route, scenery, place, i, i == slot).root);
    // With no model chosen the camera falls back to model 0; a negative slot cast to size_t would
    // index far outside the list.
    follow.target = models[static_cast<size_t>(slot < 0 ? 0 : slot)];
    follow.distance = 18;
    follow.height = 5;

    auto& roster = w.create("plane_activator").add<plane_activator>();
    roster.players = models;
    // A camera set of its own for each model, to see which one the roster cycles.
    std::vector<engine::ObjectRef>* sets[] = {&roster.player1_cam, &roster.player2_cam, &roster.player3_cam,
                                              &roster.player4_cam, &roster.player5_cam};
    // One index ties together a model, its canvas, its clock and its cameras, so the lists must be
    // filled in the same order. sets has five entries, so kModels must not go beyond that.
    for (int i = 0; i < mission::kModels; ++i) {
        const std::string n = std::to_string(i);
        // The canvas and the clock exist by now because buildAircraft made them in the loop above;
        // run earlier, these lookups would find nothing.
        roster.conves.emplace_back(w.findAny("conves" + n));
        roster.Score.emplace_back(w.findAny("Score" + n));
        for (int j = 0; j < 3; ++j)
            sets[i]->emplace_back(
                &kit::addObject(w, {.name = "cam" + n + "_" + std::to_string(j), .active = j == 0}));
    }
    // Copied at build time: changing the layout after the load does not reach this roster, so a
    // test must then set the roster's own fields.
    roster.isTime_Based = layout.timed;
    roster.missionTime = layout.missionTime;

    auto& gm = w.create("Game_Manager").add<Game_Manager>();
    gm.Player_Collection = models;
    gm.gamePlay = &gamePlay;
    gm.joyStick = &joyStick;
    gm.failedDialogue = &failed;
    gm.completeDialogue = &complete;
    gm.reviveDlg = &reviveDlg;
    gm.main_Camera = &cam;
    // The manager takes the throttle's object, whereas screens.throttle takes the slider component
    // on it.
    gm.throtle_Slider = &thr;
    gm.cashEarned = &kit::addText(w, {.name = "cashEarned", .parent = &complete});
}

} // namespace gametest
