// Mission 5's own code: its extras (Level5.h, filled in by Level5.cpp) built into the scene,
// the rival's path worked out along the course, and the mission's handler wired to it all:
// the pointers, the rescue, the race, and the race's pictures, hints and countdown.
#include "app/scenes/Level5.h"

#include "app/scenes/MenuKit.h"
#include "app/scenes/SceneKit.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "missions/EnemyJetAI.h"
#include "missions/Translate.h"
#include "missions/level5handler.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace app::level5 {

using engine::AnimProperty;
using engine::GameObject;
using kit::numbered;

namespace {

// Makes one table row into a child of `parent`, with `at` and `rotation` relative to it. `solid`
// sets the tag and the collider together, so a part gets either both or neither. The new object is
// returned so that a part can itself carry others, as the boat's hull does.
GameObject& addPart(engine::World& w, GameObject& parent, const Part& p) {
    const kit::MeshDef d{.name = p.name,
                         .parent = &parent,
                         .position = p.at,
                         .rotation = p.rotation,
                         .mesh = p.mesh,
                         .size = p.size,
                         .color = p.color,
                         .tag = p.solid ? "Environment" : "",
                         .collider = p.solid};
    return p.glow ? kit::addGlow(w, d) : kit::addMesh(w, d);
}

// Hangs the whole list on the same parent: each offset in a table is measured from that parent,
// not from the part before it. An empty list adds nothing.
void addParts(engine::World& w, GameObject& parent, const Parts& parts) {
    for (const Part& p : parts) addPart(w, parent, p);
}

// The beacon is an object with no mesh of its own, and its parts are its children. Switching that
// one object on or off therefore shows or hides the whole model, and `active` sets how it begins.
GameObject& addBeacon(engine::World& w, GameObject& parent, const Beacon& b) {
    GameObject& o =
        kit::addObject(w, {.name = b.name, .parent = &parent, .position = b.at, .active = b.active});
    addParts(w, o, b.parts);
    return o;
}

/// Points of the race course: `along` it from the race start, `right` of it, `height` up.
struct Course {
    // The order of these members matters: `right` is computed from `along`, and members are
    // initialised in the order they are declared.
    Vec3 start{}, along{}, right{};
    // Heading 0 runs along +z and 90 along +x. For heading 140, `along` is about (0.643, 0,
    // -0.766) and `right`, a quarter turn clockwise seen from above, is about (-0.766, 0, -0.643).
    // Both have length 1, so course distances are plain world units.
    explicit Course(const Race& r)
        : start(r.start), along{std::sin(r.heading * engine::kDeg2Rad), 0,
                                std::cos(r.heading * engine::kDeg2Rad)},
          right{along.z, 0, -along.x} {}
    // `height` replaces the y of the sum, so the start's own 2.03 is not added to it. The first
    // gate, 210 along and 14 up, comes out at about (-990, 14, -988.8).
    Vec3 at(float a, float r, float height) const {
        const Vec3 p = start + along * a + right * r;
        return {p.x, height, p.z};
    }
};

/// A square gate to fly through: a glowing frame and the pane inside it, which is what the
/// aircraft touches.
GameObject& addGate(engine::World& w, GameObject& parent, const Race& r, const std::string& name,
                    const std::string& tag, Vec3 at, Color frame, Color pane) {
    const float side = r.gateSide;
    GameObject& g = kit::addObject(w, {.name = name,
                                       .parent = &parent,
                                       .position = at,
                                       .rotation = {0, r.heading, 0},
                                       .tag = tag,
                                       .active = false});
    // `at` is the middle of the gate, so this box reaches half a side each way. With side 16, the
    // finish gate at height 12 spans from 4 to 20 up, and the box is 2 deep along the course.
    g.add<engine::BoxCollider>(Vec3{side, side, 2}, Vec3{}, false);
    auto& p = g.add<engine::MeshRenderer>(engine::MeshKind::Plane, Vec3{side - 2, 1, side - 2}, pane);
    // The plane mesh lies flat, which is why its size is given in x and z; a quarter turn about x
    // stands it upright across the course.
    p.rotation = {90, 0, 0};
    p.unlit = true;
    // The bars are centred on the edges of the box. With side 16 they sit 8 out and are 1 thick,
    // so the side bars end at 8.5; the top and bottom bars are side + 1 = 17 long to reach the
    // same 8.5 and close the corners.
    const float h = side * 0.5f;
    addParts(w, g,
             {{.name = "frame", .at = {0, h, 0}, .size = {side + 1, 1, 0.6f}, .color = frame, .glow = true},
              {.name = "frame", .at = {0, -h, 0}, .size = {side + 1, 1, 0.6f}, .color = frame, .glow = true},
              {.name = "frame", .at = {-h, 0, 0}, .size = {1, side, 0.6f}, .color = frame, .glow = true},
              {.name = "frame", .at = {h, 0, 0}, .size = {1, side, 0.6f}, .color = frame, .glow = true}});
    return g;
}

/// The race strip with its centreline and edge lights, and the start arches.
void addStrip(engine::World& w, GameObject& root, const Race& r, const Course& course, level5handler& l5) {
    // The position is the strip's middle: centred 120 down the course and 420 long, it runs from
    // 90 behind the race start to 330 ahead of it. The dashes and lights below are its children,
    // so their z is measured from that middle and they take on its heading.
    GameObject& strip = kit::addMesh(w, {.name = "raceStrip",
                                         .parent = &root,
                                         .position = course.at(r.stripAlong, 0, 0.02f),
                                         .rotation = {0, r.heading, 0},
                                         .size = r.stripSize,
                                         .color = kit::kRunway,
                                         .tag = "Environment",
                                         .collider = true});
    // The dashes start at -180 and step 28, so the last of the 14 is at 184, inside the strip's
    // half length of 210. The strip's top is at 0.04 and a dash's underside at 0.045, which keeps
    // the two surfaces from flickering through each other.
    for (int i = 0; i < r.dashes; ++i)
        kit::addMesh(w, {.name = "centreline",
                         .parent = &strip,
                         .position = {0, 0.03f, r.dashFrom + static_cast<float>(i) * r.dashStep},
                         .size = {0.8f, 0.01f, 12},
                         .color = kit::kMarking});
    // Each step places a pair, one light on either side. The 15 steps of 30 from -210 end at 210,
    // exactly the two ends of the strip, and a side of 26 puts them 1 beyond its 25 half width.
    for (int i = 0; i < r.edgeLights; ++i)
        for (float side : {-1.0f, 1.0f})
            kit::addGlow(
                w, {.name = "edgeLight",
                    .parent = &strip,
                    .position = {side * r.edgeSide, 0.25f, r.edgeFrom + static_cast<float>(i) * r.edgeStep},
                    .size = {0.7f, 0.5f, 0.7f},
                    .color = r.edgeColor});
    // One arch per aircraft, in its own colours; the player's goes up at the race start.
    const float half = r.stripSize.x * 0.5f + 3;
    // Arches are added in the order of kAircraftLooks, so an index into `racingPlane` is also the
    // aircraft's index. All of them stand at the same place and start inactive; showing more than
    // one would draw them through each other.
    for (int i = 0; i < kit::kAircraftModels; ++i) {
        const kit::AircraftLook& look = kit::kAircraftLooks[i];
        GameObject& arch = kit::addObject(w, {.name = numbered("racingPlane", i),
                                              .parent = &root,
                                              .position = course.at(r.archAlong, 0, 0),
                                              .rotation = {0, r.heading, 0},
                                              .active = false});
        for (float side : {-1.0f, 1.0f})
            kit::addGlow(w, {.name = "pillar",
                             .parent = &arch,
                             .position = {side * half, 10, 0},
                             .size = {1.5f, 20, 1.5f},
                             .color = look.body});
        // With `half` at 28 the beam is 57.5 long, which reaches the outer faces of the 1.5 wide
        // pillars. It is 2 high around 20.5, so it overlaps the tops of the 20 high pillars by 0.5
        // and leaves no gap.
        kit::addGlow(w, {.name = "beam",
                         .parent = &arch,
                         .position = {0, 20.5f, 0},
                         .size = {half * 2 + 1.5f, 2, 1.5f},
                         .color = look.trim});
        l5.racingPlane.emplace_back(&arch);
    }
}

/// The rival's waypoints: evenly spaced along its curve beside the course, the finish one
/// level with the finish gate.
std::vector<Vec3> rivalPath(const Race& r, const Course& course) {
    // A point of the curve for a distance `a` along the course. The sine starts from zero where
    // the straight ends, so there is no sideways jump at 60; at 110 the rival is 50 right of its
    // line, 66 right of the course. The climb starts at 40 from height 2, gains 0.25 a unit and is
    // capped at 20 from 112 on.
    const auto curve = [&](float a) {
        const float lateral =
            a < r.rivalStraight
                ? 0
                : r.rivalAmplitude * std::sin(2 * engine::kPi * (a - r.rivalStraight) / r.rivalWave);
        const float height =
            a < r.rivalClimbFrom
                ? r.rivalHeight
                : std::min(r.rivalTop, r.rivalHeight + (a - r.rivalClimbFrom) * r.rivalClimb);
        return course.at(a, r.rivalLine + lateral, height);
    };
    // The gate list must not be empty, because `back()` needs an element. With the last gate at
    // 650 this gives 660.
    const float finish = r.gates.back().along + 10;
    std::vector<Vec3> dense;
    std::vector<float> arc{0};
    // Equal steps along the course are not equal steps along a winding curve, so the curve is
    // sampled finely and its running length kept in `arc`. `arc` begins with a 0 for the first
    // point, which keeps arc[i] the length up to dense[i]. Sampling goes 20% past the finish to
    // leave room for the waypoints beyond it.
    for (float a = 0; a <= finish * 1.2f; a += 0.5f) {
        dense.push_back(curve(a));
        if (dense.size() > 1)
            arc.push_back(arc.back() + engine::distance(dense[dense.size() - 2], dense.back()));
    }
    // Finds the first sample at or past the finish, index 1320 for 660. The 0.5 here is the
    // sampling step of the loop above, so the two must change together.
    size_t atFinish = 0;
    while (atFinish + 1 < dense.size() && static_cast<float>(atFinish) * 0.5f < finish) ++atFinish;
    // Waypoint k lies k + 1 steps along the curve, since the rival already stands at its
    // beginning. Waypoint 46 is therefore 47 steps on, and dividing by rivalFinish + 1 = 47 makes
    // that the finish, to within a sample.
    const float step = arc[atFinish] / static_cast<float>(r.rivalFinish + 1);
    std::vector<Vec3> path;
    // `j` carries over from one waypoint to the next: the wanted lengths only grow, so one pass
    // over the samples serves them all. If a length lies beyond the last sample, the last point is
    // used again.
    size_t j = 0;
    for (int k = 0; k < r.rivalWaypoints; ++k) {
        const float s = step * static_cast<float>(k + 1);
        while (j + 1 < arc.size() && arc[j] < s) ++j;
        path.push_back(dense[j]);
    }
    return path;
}

/// A text panel of the race canvas.
GameObject& picture(engine::World& w, GameObject& canvas, const std::string& name, const std::string& text,
                    Color color, Vec2 at = {0, 120}, Vec2 size = {560, 110}, int fontSize = 44) {
    // The panel starts inactive and the text is its child, so whoever holds the returned panel
    // shows or hides both at once.
    GameObject& p = kit::addUi(w, {.name = name,
                                   .parent = &canvas,
                                   .position = at,
                                   .size = size,
                                   .color = kit::kDialog,
                                   .sprite = "rounded",
                                   .active = false});
    kit::addText(w, {.name = name + " text",
                     .parent = &p,
                     .size = size,
                     .text = text,
                     .fontSize = fontSize,
                     .color = color,
                     .bold = true});
    return p;
}

/// A hint that fades itself out a few seconds after it comes up (its object stays active).
GameObject& addHint(engine::World& w, GameObject& canvas, const Hint& h) {
    GameObject& o = kit::addUi(w, {.name = h.name,
                                   .parent = &canvas,
                                   .anchor = {0.5f, 1},
                                   .position = {0, h.y},
                                   .size = {h.width, 46},
                                   .color = kit::kPanel,
                                   .sprite = "rounded",
                                   .active = false});
    kit::addText(w, {.name = h.name + " text",
                     .parent = &o,
                     .size = {h.width, 46},
                     .text = h.text,
                     .fontSize = 24,
                     .color = h.color,
                     .bold = true});
    const float s = h.fadeAfter;
    // The panel and its text have colours of their own, so each needs an alpha curve; the empty
    // path stands for the panel itself. The text must already be a child when the loop runs, or it
    // would stay after the panel has faded. With fadeAfter 6, alpha holds at 1 for 6 seconds and
    // reaches 0 at 7.
    auto& a = o.add<engine::Animation>();
    std::vector<kit::CurveDef> curves;
    curves.push_back({"", AnimProperty::ColorAlpha, {{0, 1}, {s, 1}, {s + 1, 0}}});
    for (engine::Transform* c : o.transform().children())
        curves.push_back({c->gameObject().name, AnimProperty::ColorAlpha, {{0, 1}, {s, 1}, {s + 1, 0}}});
    a.addClip(kit::makeClip("fade", s + 1, curves));
    a.playAutomatically = true;
    return o;
}

} // namespace

// The scenery root must exist before this is called. The handler is created first because the
// steps below hand it their objects as they build them, and its lists keep the order of the
// tables.
void buildExtras(engine::World& w, mission::Built& b, const Extras& x) {
    GameObject& root = *b.sceneryRoot;
    auto& l5 = w.create("level5handler").add<level5handler>();
    const Race& race = x.race;
    const Course course(race);

    // ---- the timed flight's pointers ----
    std::vector<GameObject*> pointers;
    for (const Beacon& p : x.pointers) pointers.push_back(&addBeacon(w, root, p));
    // The pointers are matched by position in the table, not by name, so reordering the table in
    // extras() would swap them. A table with fewer than three makes `at` throw.
    l5.greenPointer = pointers.at(0);
    l5.arrowcube = pointers.at(1);
    l5.purplePointer = pointers.at(2);

    // ---- the rescue ----
    const Rescue& rescue = x.rescue;
    GameObject& boat = kit::addObject(w, {.name = "boat", .parent = &root, .position = rescue.boatAt});
    // The turn is on the outer object and the other parts hang from the hull, so the boat swings
    // as one. The man is under the beacon instead and stays where he is.
    boat.add<Translate>().RotationSpeedY = rescue.boatSwing;
    // The boat's parts are placed from the hull's middle, 0.8 up: the deck at 0.95 is at 1.75
    // above the water, resting on the hull's top at 1.7.
    addParts(w, addPart(w, boat, rescue.hull), rescue.boat);
    l5.boat = &boat;

    // The man in the water and the beacon over him come with the rescue: before it there is
    // no one to pick up, and nothing for the target indicators to point at.
    GameObject& beacon = addBeacon(w, root, rescue.beacon);
    l5.cylinder = &beacon;
    GameObject& man = kit::addObject(w, {.name = "boatMan", .parent = &beacon, .tag = "boatMan"});
    // 11 high and centred 5.5 up, the box reaches from the water to 11 above it, far taller than
    // the man, so an aircraft can touch it without skimming the sea.
    man.add<engine::BoxCollider>(rescue.reach, rescue.reachCentre, false);
    addParts(w, man, rescue.man);
    // Found by its name in the table; without a part called "arm" the man just doesn't wave. The
    // swing goes from -35 to 10 degrees at 0.6 s and back at 1.2 s, and ending on its first value
    // keeps the loop from jerking.
    if (engine::Transform* arm = man.transform().find("arm")) {
        auto& waving = arm->gameObject().add<engine::Animation>();
        const float t = rescue.waveSeconds;
        waving.addClip(
            kit::makeClip("wave", t,
                          {{"",
                            AnimProperty::RotationZ,
                            {{0, rescue.waveFrom}, {t * 0.5f, rescue.waveTo}, {t, rescue.waveFrom}}}},
                          engine::WrapMode::Loop));
        waving.playAutomatically = true;
    }
    for (size_t i = 0; i < rescue.cash.size(); ++i) {
        GameObject& cash = kit::addObject(w, {.name = numbered("cash", static_cast<int>(i)),
                                              .parent = &root,
                                              .position = rescue.cash[i],
                                              .tag = "popup"});
        // At 9 by 9 the box is wider than the coin, which is 5 across, so a near pass still
        // touches it.
        cash.add<engine::BoxCollider>(rescue.cashReach, Vec3{}, false);
        cash.add<Translate>().RotationSpeedY = rescue.cashSpin;
        addParts(w, cash, rescue.bag);
    }

    // ---- the race ----
    addStrip(w, root, race, course, l5);
    // This parent is given no position, so course points can be used unchanged for the gates under
    // it.
    GameObject& gates = kit::addObject(w, {.name = "raceCourse", .parent = &root});
    for (size_t i = 0; i < race.gates.size(); ++i) {
        // The finish is simply the last row of the table. It goes into `racePlanes` like the
        // others, but with its own tag and colours, so a gate added after it would become the
        // finish.
        const bool last = i + 1 == race.gates.size();
        l5.racePlanes.emplace_back(&addGate(
            w, gates, race, numbered("racePlane", static_cast<int>(i)), last ? "racePlaneLast" : "racePlane",
            course.at(race.gates[i].along, 0, race.gates[i].height), last ? race.finishGlow : race.gateGlow,
            last ? race.finishPane : race.gatePane));
    }

    // The rival, on the strip to the player's right.
    GameObject& rival = kit::addObject(w, {.name = "rival",
                                           .parent = &root,
                                           .position = course.at(0, race.rivalLine, race.rivalHeight),
                                           .rotation = {0, race.heading, 0}});
    kit::buildAircraftModel(w, rival, kit::kAircraftLooks[race.rivalLook]);
    addParts(w, rival, race.rivalLights);
    auto& mover = rival.add<engine::WaypointMover>();
    // The rival holds its place on the strip until it is told to move; otherwise it would set off
    // while the timed flight is still on.
    mover.moveOnStart = false;
    mover.speed = race.rivalSpeed;
    mover.waypoints = rivalPath(race, course);

    for (size_t i = 0; i < race.jets.size(); ++i) {
        const JetStation& s = race.jets[i];
        // The added 180 turns the jets to face back up the course, towards the oncoming aircraft.
        // The station keeps the place and the jet is a child at its origin, so the weave limits
        // below can be given around zero: 8 to each side, 4 up and down.
        GameObject& station = kit::addObject(w, {.name = numbered("jetStation", static_cast<int>(i)),
                                                 .parent = &root,
                                                 .position = course.at(s.along, s.right, s.height),
                                                 .rotation = {0, race.heading + 180, 0}});
        GameObject& jet = kit::addObject(
            w, {.name = numbered("enemyJet", static_cast<int>(i)), .parent = &station, .tag = "Environment"});
        jet.add<engine::BoxCollider>(race.jetBox, Vec3{}, false);
        addParts(w, jet, race.jet);
        auto& ai = jet.add<EnemyJetAI>();
        ai.LowerX = -race.weaveX;
        ai.UpperX = race.weaveX;
        ai.LowerY = -race.weaveY;
        ai.UpperY = race.weaveY;
        ai.FixedTime = race.weaveFixed;
        ai.RandomTime = race.weaveRandom;
    }

    addParts(w, root, x.sky);

    // ---- the mission's pictures and texts, over the flight screen ----
    GameObject& ui = kit::addCanvas(w, "RaceUI", 1);
    // The fade to the race goes over everything on the screen, the instruments drawn in the
    // GUI pass too (the speed dial, the target rings): an overlay canvas of its own, with the
    // countdown over it.
    GameObject& cover = kit::addCanvas(w, "RaceCover", engine::Canvas::kOverlayOrder);
    // Far larger than the canvas needs, so no edge shows on a wide screen. It starts fully
    // transparent, so switching it on does not black out the view at once. The countdown texts
    // join this canvas after it and so are drawn over it.
    l5.fadingImg = &kit::addUi(w, {.name = "fadingImg",
                                   .parent = &cover,
                                   .size = {4000, 2000},
                                   .color = Color{0, 0, 0, 0},
                                   .active = false});
    l5.xbtn1 = &addHint(w, ui, x.hints.at(0));
    l5.passinginstr = &addHint(w, ui, x.hints.at(1));
    l5.popupImg = &picture(w, ui, "popupImg", "+100 CASH", kit::kAccent, {0, 60}, {300, 80}, 40);
    l5.missionCompleteImg = &picture(w, ui, "missionCompleteImg", "WELL DONE!", kit::kGood);

    // The rescue instruction holds the game until its button.
    kit::Dialogue dialogue = kit::addDialogue(w, {.name = "rescueBoatText",
                                                  .parent = &ui,
                                                  .title = x.rescueTitle,
                                                  .size = {640, 400},
                                                  .titleColor = kit::kAccent,
                                                  .message = x.rescueMessage,
                                                  .messagePosition = {0, 30},
                                                  .messageSize = {600, 140},
                                                  .messageFontSize = 24});
    // The button is a child of the dialogue's panel, so it comes and goes with it.
    kit::addButton(w, {.name = "GotItFtn",
                       .parent = dialogue.panel,
                       .anchor = {0.5f, 0},
                       .position = {0, 60},
                       .size = {220, 64},
                       .color = kit::kGood,
                       .label = "GOT IT"})
        .bind(l5, &level5handler::GotItFtn);
    l5.rescueBoatText = dialogue.root;

    // The countdown: 3, 2, 1, GO, each fading itself out in a second.
    for (size_t i = 0; i < x.countdown.size(); ++i) {
        engine::Text& t = kit::addText(w, {.name = numbered("countDown", static_cast<int>(i)),
                                           .parent = &cover,
                                           .position = {0, 80},
                                           .size = {400, 200},
                                           .text = x.countdown[i],
                                           .fontSize = 140,
                                           .color = i == 0 ? kit::kGood : kit::kAccent,
                                           .bold = true,
                                           .active = false});
        auto& fadeOut = t.gameObject().add<engine::Animation>();
        fadeOut.addClip(kit::makeClip("fade", 1, {{"", AnimProperty::ColorAlpha, {{0, 1}, {1, 0}}}}));
        fadeOut.playAutomatically = true;
        // The list is GO first, so entry 3 shows "3" and entry 0 shows "GO!": counting down means
        // walking from the last entry to the first. The colour choice above relies on the same
        // order.
        l5.countDown.emplace_back(&t.gameObject());
    }
}

} // namespace app::level5
