// The shared mission scene: see MissionKit.h for what it builds and in which order. The
// rooms it assembles are in MissionParts.h.
#include "app/scenes/MissionKit.h"
#include "app/scenes/MissionParts.h"

#include "aircraft/Aircraft_Handle.h"
#include "aircraft/CamController.h"
#include "aircraft/FlightReadouts.h"
#include "aircraft/HeliController.h"
#include "aircraft/indictorDir.h"
#include "aircraft/plane_activator.h"
#include "app/scenes/AdsKit.h"
#include "app/scenes/GhostKit.h"
#include "app/scenes/MenuKit.h"
#include "audio/PlaySound.h"
#include "cameras/SmoothFollow.h"
#include "cameras/SmoothFollowBB.h"
#include "cameras/SmoothFollowBB1.h"
#include "engine/physics/Physics.h"
#include "frontend/ControlSettings.h"
#include "frontend/Store_Manager.h"
#include "missions/FailureReason.h"
#include "missions/Follow_Checkpoints.h"
#include "missions/Game_Manager.h"
#include "missions/LandingQuality.h"
#include "missions/ObjectiveGuide.h"
#include "missions/getPosition.h"
#include "missions/segal_mov.h"
#include "missions/triggerEnterRing.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace app::mission {

using engine::World;
using kit::numbered;

namespace {

// ---- the seagull strike ------------------------------------------------------------------

/// The seagull, its view and the ring it strikes in, ahead of the aircraft's start. Made
/// before the level flow, so that the bird reads the energy the mission starts with.
GameObject& addSeagull(World& w, const Layout& l, const Screens& sc, engine::Camera& mainCamera,
                       GameObject& aircraft) {
    // Headings are in degrees and turn from +z toward +x, which is why the sine feeds x and the
    // cosine feeds z. A start heading of 0 gives (0, 0, 1) and a heading of 90 gives (1, 0, 0).
    const float yaw = l.startHeading * engine::kDeg2Rad;
    const Vec3 ahead{std::sin(yaw), 0, std::cos(yaw)};
    const Vec3 start = l.routeOrigin + l.start;
    // This one distance places both the ring and the bird. With seagullRingAhead at 100, the ring
    // stands 100 units from the start and the bird 102 units beyond it, 202 from the start, so the
    // two close on the ring from opposite sides over nearly equal distances.
    const Vec3 ringAt = start + ahead * l.seagullRingAhead;

    GameObject& ring = kit::addVolume(w, {.name = "triggerEnterRing", .position = ringAt, .size = {8, 8, 4}});
    // The volume is 8 wide, 8 high and 4 deep, so it has to be turned with the start heading to
    // keep its open 8 by 8 face across the flight path. Left unturned, an aircraft starting at 90
    // degrees would meet it edge on.
    ring.transform().setLocalEulerAngles({0, l.startHeading, 0});
    // Every aircraft number flies at the same ring; the bird aims at its centre.
    std::vector<engine::ObjectRef> targets;
    for (int i = 0; i < kit::kAircraftModels; ++i)
        targets.emplace_back(&kit::addObject(w, {.name = numbered("target_obj", i), .parent = &ring}));

    // The bird faces back along the aircraft's way, toward the ring.
    GameObject& bird = kit::addObject(w, {.name = "seagull",
                                          .position = ringAt + ahead * (l.seagullRingAhead + 2),
                                          .rotation = {0, l.startHeading + 180, 0},
                                          .tag = "segull"});
    // A kinematic body is left alone by gravity and collision forces, so the bird holds its line
    // instead of dropping or being pushed aside.
    bird.add<engine::Rigidbody>().setKinematic(true);
    bird.add<engine::BoxCollider>(Vec3{2.4f, 0.6f, 1}, Vec3{}, false);
    const Color feather = Color::rgb(245, 245, 240);
    kit::addMesh(w, {.name = "body", .parent = &bird, .size = {0.45f, 0.4f, 1.1f}, .color = feather});
    kit::addMesh(w, {.name = "head",
                     .parent = &bird,
                     .position = {0, 0.15f, 0.6f},
                     .mesh = engine::MeshKind::Sphere,
                     .size = {0.35f, 0.35f, 0.35f},
                     .color = feather});
    kit::addMesh(w, {.name = "beak",
                     .parent = &bird,
                     .position = {0, 0.12f, 0.85f},
                     .size = {0.1f, 0.1f, 0.25f},
                     .color = Color::rgb(240, 170, 40)});
    // One loop mirrors the two wings. Side -1 gives x -0.7 with a roll of 12 degrees, side 1 gives
    // x 0.7 with a roll of -12.
    for (float side : {-1.0f, 1.0f})
        kit::addMesh(w, {.name = side < 0 ? "wing_l" : "wing_r",
                         .parent = &bird,
                         .position = {side * 0.7f, 0.05f, 0},
                         .rotation = {0, 0, side * -12},
                         .size = {1.3f, 0.06f, 0.5f},
                         .color = Color::rgb(200, 205, 210)});
    auto& flight = bird.add<segal_mov>();
    // The list holds one entry for each aircraft number, in ascending order, so entry i is
    // target_obj i under the ring.
    flight.target_obj = targets;

    // The view from behind the bird, looking past it at the aircraft coming.
    engine::Camera& view = kit::addCamera(w, {.name = "segull",
                                              .parent = &bird,
                                              .position = {1.2f, 1.8f, -8},
                                              .rotation = {6, 0, 0},
                                              .fieldOfView = 55});
    view.cullingMask = kit::kOutsideViewMask;
    view.depth = 1;
    // The view starts inactive, so it doesn't compete with the main camera. It is handed over
    // twice: to the ring's trigger below and, through the return value, to the Game_Manager.
    view.gameObject().setActive(false);

    // Smoke from the aircraft once the bird has hit it.
    GameObject& smoke =
        kit::addObject(w, {.name = "activate_SmokeTrail", .parent = &aircraft, .active = false});
    auto& ps = smoke.add<engine::ParticleSystem>();
    ps.kind = engine::ParticleSystem::Kind::Smoke;
    ps.color = Color::rgb(90, 90, 95);

    // The trigger sits on the ring itself and gets everything the strike touches: the smoke, the
    // bird's view, the main camera, the flight screen and the stick. The smoke object was made
    // inactive, so nothing shows before the hit.
    auto& hit = ring.add<triggerEnterRing>();
    hit.activate_SmokeTrail = &smoke;
    hit.segull_obj = &view.gameObject();
    hit.main_camera = &mainCamera;
    hit.game_play = sc.gamePlay;
    hit.joystick = sc.joyStick;
    // The caller gets the object of the bird's camera, not the bird.
    return view.gameObject();
}

/// The direction arrow's guide: the next marker ahead, then the landing zone's start.
GameObject& addObjectiveGuide(World& w, const Layout& l, GameObject* aircraft) {
    GameObject& o = kit::addObject(w, {.name = "objectiveGuide"});
    auto& guide = o.add<ObjectiveGuide>();
    guide.aircraft = aircraft;
    // Markers are looked up by name, so checkpoint0, checkpoint1 and so on must exist before this
    // runs. The list keeps the order of the layout's markers; with no markers it stays empty and
    // only the landing zone is left to point at.
    for (size_t i = 0; i < l.markers.size(); ++i)
        guide.markers.emplace_back(w.findAny(numbered("checkpoint", static_cast<int>(i))));
    const ZoneApproach z = zoneApproach(l);
    guide.landingStart = z.start;
    // The far end lies one zone length along the approach direction. A start of (0, 0, 100), a
    // direction of (0, 0, 1) and a length of 50 give (0, 0, 150).
    guide.landingEnd = z.start + z.along * z.length;
    return o;
}

} // namespace

// Turns the plane number from the store into a model slot. Numbers 0 to 3 are their own slot, 4 to
// 6 share slot 4, and anything else gives -1, which callers must check before using it as an
// index.
int chosenSlot() {
    const int n = Store_Manager::plane_number;
    if (n >= 0 && n <= 3) return n;
    if (n >= 4 && n <= 6) return 4;
    return -1;
}

// Builds the whole scene in dependency order: scenery and screens first, then the aircraft that
// need both, then the helpers wired to the chosen aircraft, and last the roster and Game_Manager,
// which collect references to the rest. Moving a step up can leave it with an object that doesn't
// exist yet.
Built buildMission(World& w, const Layout& l) {
    const int slot = chosenSlot();
    // A banner at the top right must not cover the pause button.
    kit::keepBannersBelow(kit::kFlightTopBar);

    const kit::SoundPlayer player = kit::addSoundPlayer(w);
    PlaySound& sound = *player.player;

    Scenery scenery = buildScenery(w, l);
    engine::Environment::apply(l.weather.lighting);

    // The outside camera follows the aircraft; the opening camera watches the approach.
    const Vec3 startAt = l.routeOrigin + l.start;
    engine::Camera& mainCamera = kit::addCamera(w, {.name = "main_Camera",
                                                    .position = startAt + Vec3{0, 4.5f, -16},
                                                    .rotation = {12, 0, 0},
                                                    .tag = "MainCamera"});
    mainCamera.cullingMask = kit::kOutsideViewMask;
    auto& follow = mainCamera.gameObject().add<SmoothFollow>();
    // These match the camera's opening offset of 16 back along z and 4.5 up, so with a start
    // heading of 0 it already stands where the follow distance and height put it.
    follow.distance = 16;
    follow.height = 4.5f;
    // The camera's own colliders, which a crash into water switches off.
    GameObject& helper = kit::addObject(w, {.name = "cameraHelper", .parent = &mainCamera.gameObject()});
    helper.add<engine::BoxCollider>(Vec3{1.2f, 0.8f, 1.2f}, Vec3{}, true);
    helper.add<engine::BoxCollider>(Vec3{0.8f, 0.8f, 2}, Vec3{0, 0, 1.2f}, true);
    helper.add<engine::CapsuleCollider>().isTrigger = true;
    engine::Camera& startCam = kit::addCamera(w, {.name = "Camera_Start_anim",
                                                  .position = startAt + Vec3{30, 4, 60},
                                                  .rotation = {5, -120, 0},
                                                  .enabled = false});
    startCam.cullingMask = kit::kOutsideViewMask;
    // Both the camera and its follow script start switched off. The object reaches the
    // Game_Manager below as Camera_Start_anim.
    startCam.gameObject().add<SmoothFollow>().setEnabled(false);
    startCam.gameObject().add<CamController>();

    Screens sc = buildScreens(w, l.isDemo_level, l.nextMission);
    if (l.boostPanel) addBoostPanel(w, sc);

    GameObject& route = kit::addObject(w, {.name = "Route", .position = l.routeOrigin});
    std::vector<engine::ObjectRef> models;
    Aircraft chosen;
    // Every model is built, and the last argument marks the one in the chosen slot. Plane number 5
    // gives slot 4, so the fifth model is marked. With slot -1 none is marked, but model 0 still
    // becomes chosen, so the wiring below has a root to work with.
    for (int i = 0; i < kModels; ++i) {
        Aircraft a = buildAircraft(w, sc, mainCamera, route, scenery, l, i, i == slot);
        models.emplace_back(a.root);
        if (i == slot || (slot < 0 && i == 0)) chosen = a;
    }
    // Set only now because the camera had to exist before the aircraft, which take it as an
    // argument.
    follow.target = chosen.root;
    // Both answers to the video offer go to the chosen aircraft's own getPosition. The pointer is
    // dereferenced unchecked, so buildAircraft must have put that component on the root.
    for (auto [b, fn] : {std::pair{sc.watchVideo, &getPosition::playVideo},
                         std::pair{sc.declineVideo, &getPosition::videonotWatchedTest}})
        b->bind(*chosen.root->get<getPosition>(), fn);
    auto& arrow = sc.arrow->add<indictorDir>();
    arrow.player_obj = chosen.root;
    arrow.targets = {&addObjectiveGuide(w, l, chosen.root)};
    addApproachAids(w, l, *scenery.root, chosen.root);
    {
        // Landings are measured against the same approach line that the objective guide points
        // along, as both take it from zoneApproach.
        auto& quality = chosen.root->add<LandingQuality>();
        quality.readouts = chosen.root->get<FlightReadouts>();
        const ZoneApproach z = zoneApproach(l);
        quality.centreLine = z.start;
        quality.centreAxis = z.along;
        quality.qualityText = sc.landingQuality;
    }
    // The player's stick settings, applied once the chosen aircraft is flying.
    {
        auto& controls = w.create("ControlSettings").add<ControlSettings>();
        controls.applyInFlight = true;
        controls.recentreButton = &addRecentreButton(w, *sc.gamePlay, controls);
    }
    if (l.firstFlightCoaching) addFirstFlightCoach(w, sc, *scenery.root, *chosen.root, chosen.heli);
    addTaxiPrompt(w, sc, l, chosen.heli);

    // Two rigid views beside the chase camera, cycled by the view button.
    engine::Camera& chase = kit::addCamera(w, {.name = "chaseCamera", .fieldOfView = 55});
    chase.cullingMask = kit::kOutsideViewMask;
    auto& bb = chase.gameObject().add<SmoothFollowBB>();
    bb.target = chosen.root;
    bb.distance = 22;
    bb.RotationY = -6;
    // The chase and lead cameras start inactive, which leaves the main camera as the active one of
    // the three until the view button is pressed.
    chase.gameObject().setActive(false);
    engine::Camera& lead = kit::addCamera(w, {.name = "leadCamera", .fieldOfView = 55});
    lead.cullingMask = kit::kOutsideViewMask;
    lead.gameObject().add<SmoothFollowBB1>().target = chosen.root;
    lead.gameObject().get<SmoothFollowBB1>()->distance = 30;
    lead.gameObject().setActive(false);

    // Sound lists: loops of every model (hidden ones simply do not sound).
    sound.camera = &mainCamera.gameObject();
    sound.awakeAudioSources = {player.music};
    // This has to come after the aircraft loop, since it collects the audio sources the models
    // already carry.
    for (auto& m : models) {
        const auto& c = m->components();
        for (const auto& comp : c)
            if (auto* src = dynamic_cast<engine::AudioSource*>(comp.get())) {
                // Sources playing plane_fly go to the flying list and all others to the plane
                // list, including a source with no clip. The clip is tested before its name is
                // read for that reason.
                if (src->clip && src->clip->name == "plane_fly")
                    sound.FlyAudioSources.emplace_back(src);
                else
                    sound.PlaneAudioSources.emplace_back(src);
            }
    }
    kit::setUiSounds(sound);
    // From here on each field takes the clip of its own name, so renaming a clip means changing
    // the string here too.
    sound.explosionSound = kit::clip("explosionSound");
    sound.splashSound = kit::clip("splashSound");
    sound.collectSound = kit::clip("collectSound");
    sound.star_Sound = kit::clip("star_Sound");
    sound.landing_in = kit::clip("landing_in");
    sound.landing_out = kit::clip("landing_out");
    sound.LandedSuccessfully = kit::clip("LandedSuccessfully");
    sound.mission_complete = kit::clip("mission_complete");
    sound.mission_failed = kit::clip("mission_failed");
    sound.follow_route_line = kit::clip("follow_route_line");
    sound.out_of_route = kit::clip("out_of_route");
    sound.pass_through_squares = kit::clip("pass_through_squares");
    sound.slow_speed_down = kit::clip("slow_speed_down");
    sound.increase_speed = kit::clip("increase_speed");
    sound.Welldone = kit::clip("Welldone");
    sound.brake = kit::clip("brake");
    sound.lovely_seaside = kit::clip("lovely_seaside");
    sound.dont_worry = kit::clip("dont_worry");
    sound.oh_my_gosh = kit::clip("oh_my_gosh");
    sound.the_engine_is_almost_to_blow = kit::clip("the_engine_is_almost_to_blow");
    sound.i_will_try_my_best = kit::clip("i_will_try_my_best");

    // Tyre smoke under the flying model's wheels; the left one screeches.
    GameObject& gear = *chosen.parts.gear;
    // Makes a smoke emitter at an offset from the gear. It neither starts by itself nor loops, so
    // it stays quiet until played and then gives a single puff.
    auto smoke = [&](const char* name, Vec3 at) -> GameObject& {
        GameObject& o = kit::addObject(w, {.name = name, .parent = &gear, .position = at});
        auto& p = o.add<engine::ParticleSystem>();
        p.kind = engine::ParticleSystem::Kind::Smoke;
        p.playOnAwake = false;
        p.loop = false;
        return o;
    };
    // Slot -1 borrows the looks of model 0, the same fallback the aircraft loop uses. For a length
    // of 20, half is 10 and the front smoke sits 7 units ahead of the gear's origin.
    const float half = kit::kAircraftLooks[slot < 0 ? 0 : slot].length * 0.5f;
    sound.frontTyresSmoke = &smoke("frontTyresSmoke", {0, -1.9f, half * 0.7f});
    GameObject& left = smoke("leftTyresSmoke", {-1.2f, -1.9f, -0.2f});
    kit::addSource(left, {.clip = "brake", .volume = 0.9f});
    sound.leftTyresSmoke = &left;
    sound.rightTyresSmoke = &smoke("rightTyresSmoke", {1.2f, -1.9f, -0.2f});

    // The stick's hint runs on the flight screen's animation.
    auto& stick = sc.joyStick->add<Aircraft_Handle>();
    // The same flight screen is repeated once per model, so a lookup by any model's index finds
    // it.
    stick.GamePlay.assign(kModels, engine::ObjectRef(sc.gamePlay));
    stick.Hand_joystick = sc.handJoystick;

    // The roster: models, their canvases and their camera sets; the mission is untimed.
    auto& roster = w.create("plane_activator").add<plane_activator>();
    roster.players = models;
    // Entry i of the canvases and scores must belong to entry i of the players, so all three lists
    // are filled in model order. The named objects have to exist by now.
    for (int i = 0; i < kModels; ++i) {
        roster.conves.emplace_back(w.findAny(numbered("conves", i)));
        roster.Score.emplace_back(w.findAny(numbered("Score", i)));
    }
    // The order here is main, chase, lead. All five camera sets get this same list, so the views
    // don't depend on the aircraft.
    const std::vector<engine::ObjectRef> views = {&mainCamera.gameObject(), &chase.gameObject(),
                                                  &lead.gameObject()};
    roster.player1_cam = roster.player2_cam = roster.player3_cam = roster.player4_cam = roster.player5_cam =
        views;
    roster.isCam_switch = true;
    // Whether the clock counts, and for how long, comes from the layout.
    roster.isTime_Based = l.timed;
    roster.missionTime = l.missionTime;
    roster.environment_Enable = scenery.root;
    sc.cameraCycle->bind(roster, &plane_activator::switching_Cam);

    // On levels without the seagull nothing is built and the Game_Manager receives null.
    GameObject* seagullView = l.isSegull_level ? &addSeagull(w, l, sc, mainCamera, *chosen.root) : nullptr;
    sc.throttle->value = l.startThrottle;

    GameObject& gmObj = w.create("Game_Manager");
    auto& gm = gmObj.add<Game_Manager>();
    gm.isDemo_level = l.isDemo_level;
    gm.isSegull_level = l.isSegull_level;
    gm.segull = seagullView;
    gm.current_Level = l.current_Level;
    gm.current_level_text = sc.levelText;
    gm.Player_Collection = models;
    gm.gamePlay = sc.gamePlay;
    gm.pauseDialogue = sc.pause;
    gm.completeDialogue = sc.complete;
    gm.failedDialogue = sc.failed;
    gm.joyStick = sc.joyStick;
    gm.Camera_Start_anim = &startCam.gameObject();
    gm.main_Camera = &mainCamera;
    gm.loading = sc.loading;
    gm.health = sc.health;
    gm.Alert = sc.alert;
    gm.stars_on_Complete = sc.stars;
    gm.cashEarned = sc.cashEarned;
    gm.bestTimeText = sc.bestTime;
    gm.bestLandingText = sc.bestLanding;
    gm.bestStarsText = sc.bestStars;
    gm.throtle_Slider = sc.throttleObj;
    gm.handle_anim = sc.handleAnim;
    gm.hand = sc.hand;
    gm.reviveDlg = sc.revive;
    // The first marker is the square the voice prompt asks the player to pass through.
    if (!l.markers.empty()) gm.squareCheckPoint = w.findAny("checkpoint0");
    auto& chain = w.create("Follow_Checkpoints").add<Follow_Checkpoints>();
    for (size_t i = 0; i < l.markers.size(); ++i)
        chain.checkpoints.emplace_back(w.findAny(numbered("checkpoint", static_cast<int>(i))));
    // The reason text shares the Game_Manager's object and covers both the failed and the revive
    // dialogue.
    auto& reason = gmObj.add<FailureReason>();
    reason.reasonText = sc.failReason;
    reason.failedDialogue = sc.failed;
    reason.reviveDialogue = sc.revive;
    sc.pauseButton->bind(gm, &Game_Manager::onPauseClick);
    // Each button is wired exactly one way: the energy bonus runs only through the video grant,
    // the others call the Game_Manager directly. Binding the bonus here as well would hand it out
    // without the video.
    for (auto& [b, fn] : sc.gmButtons) {
        // The out-of-energy alert's bar is paid by a rewarded video, as the menu's is.
        if (fn == &Game_Manager::bonus_health_granted)
            kit::grantAfterVideo(*b, gm, fn);
        else
            b->bind(gm, fn);
    }

    for (const std::string& tag : l.targetTags) addTargetIndicator(w, sc, tag);
    // The indicators' rings are drawn by the GUI pass, over every widget: they go with the
    // flight screen and step aside for any dialogue.
    auto& marksShown = sc.canvas->add<kit::ShowWhile>();
    marksShown.target = sc.indicators;
    marksShown.watched = sc.gamePlay;
    marksShown.blockers = dialogues(sc);
    marksShown.blockedByAds = true;

    // The result only refers to objects living in the world, so it is of no use once they are
    // gone.
    Built built;
    built.canvas = sc.canvas;
    built.gamePlay = sc.gamePlay;
    built.joyStick = sc.joyStick;
    built.sceneryRoot = scenery.root;
    built.route = &route;
    built.player = chosen.root;
    built.heli = chosen.heli;
    built.models = models;
    built.mainCamera = &mainCamera;
    built.gameManager = &gm;
    built.roster = &roster;
    built.sound = &sound;
    // The ghost and the layout's extras come last because they read the filled result. The extras
    // are optional, and they run after the ghost has been added.
    addGhost(w, built, l.current_Level);
    if (l.extras) l.extras(w, built);
    return built;
}

} // namespace app::mission
