// The mission kit's flight screen and its dialogues: the stick, the throttle, the buttons
// and the level's title, the pause, complete, failed, revive and out-of-energy dialogues, the
// target indicators, the 2x speed panel, and the prompts under the direction arrow.
#include "app/scenes/MissionParts.h"

#include "aircraft/FlightReadouts.h"
#include "aircraft/HeliController.h"
#include "app/scenes/AdsKit.h"
#include "app/scenes/MenuKit.h"
#include "cameras/pointer.h"
#include "engine/input/Joystick.h"
#include "frontend/ControlSettings.h"
#include "frontend/FlightShareControl.h"
#include "frontend/gamePlayPurcheHandler.h"
#include "missions/ApproachLights.h"
#include "missions/FailureReason.h"
#include "missions/FirstFlightCoach.h"
#include "missions/Game_Manager.h"
#include "missions/LandingQuality.h"
#include "missions/TaxiPrompt.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace app::mission {

using engine::AnimProperty;
using engine::Vec2;
using engine::World;
using kit::numbered;

namespace {

/// The prompts under the direction arrow span the view ahead between the speed dial on
/// the left and its mirror on the right (270 canvas units each side), whatever the
/// screen's width: at 4:3 they are narrower and their text takes two lines.
constexpr Vec2 kPromptSize{-540, 64};

/// A prompt's box on the flight screen, `down` canvas units below its top, hidden until its
/// prompt has something to say.
GameObject& addPromptBox(World& w, const Screens& sc, const char* name, float down) {
    // Anchored at the middle of the top edge, so `down` becomes a negative y. The two callers pass
    // 165 and 238: 73 apart for boxes 64 high, which leaves 9 units between them when both prompts
    // are up. With a stretch of 1 in x, the -540 is taken off the parent's width, so a flight
    // screen 1280 units wide gives a box of 740.
    return kit::addUi(w, {.name = name,
                          .parent = sc.gamePlay,
                          .anchor = {0.5f, 1},
                          .position = {0, -down},
                          .size = kPromptSize,
                          .stretch = {1, 0},
                          .color = Color::rgb(20, 60, 110, 0.85f),
                          .sprite = "rounded",
                          .active = false});
}

/// The prompt's line, filling its box.
engine::Text& addPromptText(World& w, GameObject& box, const char* name) {
    // Stretched both ways, so the size is a margin: the text is 24 units narrower and 8 lower than
    // its box. That leaves 56 of the 64 units of height, enough for two lines at size 26. The text
    // object stays active itself and shows or hides with the box.
    return kit::addText(w, {.name = name,
                            .parent = &box,
                            .size = {-24, -8},
                            .stretch = {1, 1},
                            .text = "",
                            .fontSize = 26,
                            .bold = true});
}

} // namespace

// Makes the button at the bottom centre of the flight screen, hidden. The object is handed back,
// not the Button, because the press is already bound here and all that is left to the caller is
// when to show it.
GameObject& addRecentreButton(World& w, GameObject& gamePlay, ControlSettings& settings) {
    engine::Button& b = kit::addButton(w, {.name = "recentreTilt",
                                           .parent = &gamePlay,
                                           .anchor = {0.5f, 0},
                                           .position = {0, 56},
                                           .size = {190, 88},
                                           .color = kit::kPanel,
                                           .label = "RECENTRE",
                                           .labelSize = 24,
                                           .active = false});
    // Bound directly, unlike the buttons collected in Screens::gmButtons, because the object that
    // answers the press is passed in.
    b.bind(settings, &ControlSettings::recentreTilt);
    return b.gameObject();
}

// Builds a round button with a picture on it, from the caller's definition. The definition is
// const, so a copy takes the changes; its colour and sprite are overwritten whatever the caller
// set, while name, place, size and the rest are kept.
engine::Button& iconButton(World& w, const kit::ButtonDef& d, const std::string& icon) {
    kit::ButtonDef round = d;
    round.color = kit::kPanel;
    round.sprite = "circle";
    engine::Button& b = kit::addButton(w, round);
    // The picture is a child of the button, so it moves and hides with it. It takes 58% of the
    // button's size to stay inside the circle: the pause button's 84 units give a picture of about
    // 48.7.
    kit::addUi(w, {.name = d.name + " icon",
                   .parent = &b.gameObject(),
                   .size = {d.size.x * 0.58f, d.size.y * 0.58f},
                   .color = Color::white(),
                   .sprite = icon});
    return b;
}

// Builds the canvas and everything on it in drawing order: flight screen, target indicators,
// dialogues, loading screen. The result holds pointers into the world for other code to drive. No
// Game_Manager is passed in, so its buttons come back unbound in gmButtons. boostDialog and
// cashDialog are not filled here; addBoostPanel does that. `throttleHint` decides whether the
// arrow beside the throttle starts active, `nextMission` whether the complete dialogue gets a NEXT
// button.
Screens buildScreens(World& w, bool throttleHint, bool nextMission) {
    Screens s;
    GameObject& canvas = kit::addCanvas(w, "UI", 0);
    s.canvas = &canvas;

    // The flight screen, brought in by its "game_play" clip 0.5 s after the start and on
    // each resume. The clip only settles the screen by a few per cent: the throttle and the
    // stick stand where the finger expects them from the first frame they are seen, as a
    // new player reaches for the throttle at once (sliding them in from the edges left them
    // out of reach for half a second, long enough to stall).
    GameObject& gp = kit::addUi(w, {.name = "gamePlay",
                                    .parent = &canvas,
                                    .size = {0, 0},
                                    .stretch = {1, 1},
                                    .image = false,
                                    .active = false});
    s.gamePlay = &gp;
    // Both clips find what they move by path from this object: an empty path is the flight screen
    // itself, "joyStick/Hand_joystick" is the hand under the stick. The hand is made further down,
    // so renaming it or the stick, or moving the hand to another parent, means changing the paths
    // here too.
    auto& anim = gp.add<engine::Animation>();
    // The scale runs from 1.03 to 1 in half a second. A control 500 units from the centre
    // therefore starts only 15 units out of place, still under the finger.
    anim.addClip(kit::makeClip("game_play", 0.5f, {{"", AnimProperty::Scale, {{0, 1.03f}, {0.5f, 1}}}}));
    // The hand circles over the stick: left to right in the first 0.8 s, rising to 30 on the way,
    // then back again, dipping to -30. The last keys equal the first (-60 and -20), so the loop
    // closes without a jump. The Active key switches the hand on as the clip starts, and no key
    // switches it off, so whatever ends the hint has to hide the hand as well.
    anim.addClip(kit::makeClip(
        "joystick_hand", 1.6f,
        {{"joyStick/Hand_joystick", AnimProperty::Active, {{0, 1}}},
         {"joyStick/Hand_joystick", AnimProperty::PositionX, {{0, -60}, {0.8f, 60}, {1.6f, -60}}},
         {"joyStick/Hand_joystick",
          AnimProperty::PositionY,
          {{0, -20}, {0.4f, 30}, {1.2f, -30}, {1.6f, -20}}}},
        engine::WrapMode::Loop));

    // Throttle on the right, the stick on the left.
    GameObject& thr = kit::addUi(w, {.name = "Throttle",
                                     .parent = &gp,
                                     .anchor = {1, 0.5f},
                                     .position = {-90, -40},
                                     .size = {64, 380},
                                     .color = kit::kPanel,
                                     .sprite = "rounded",
                                     .raycastTarget = true});
    // The slider sits on the panel itself, which is a raycast target, so a touch on the panel
    // reaches it. It is set to vertical to match the tall shape of 64 by 380.
    auto& slider = thr.add<engine::Slider>();
    slider.vertical = true;
    kit::addText(w, {.name = "throttleLabel",
                     .parent = &thr,
                     .anchor = {0.5f, 1},
                     .position = {0, 28},
                     .size = {160, 30},
                     .text = "THROTTLE",
                     .fontSize = 20,
                     .bold = true});
    s.throttle = &slider;
    s.throttleObj = &thr;
    // Both the arrow and its text below hang on this one object, so hiding it through
    // Screens::handleAnim takes away the whole hint. Being under the flight screen, it is seen
    // only once that screen is active, even when `throttleHint` is true.
    GameObject& hint = kit::addUi(w, {.name = "handle_anim",
                                      .parent = &gp,
                                      .anchor = {1, 0.5f},
                                      .position = {-190, -30},
                                      .size = {120, 120},
                                      .color = Color{1, 1, 1, 0.9f},
                                      .sprite = "arrow",
                                      .active = throttleHint});
    // Two short lines under the arrow, clear of the slider on its right.
    kit::addText(w, {.name = "handle_anim text",
                     .parent = &hint,
                     .anchor = {0.5f, 0},
                     .position = {0, -30},
                     .size = {150, 54},
                     .text = "Push the\nthrottle up",
                     .fontSize = 20,
                     .bold = true});
    s.handleAnim = &hint;
    // Shares the arrow's x of -190 and stands 90 units higher. It starts hidden, and nothing in
    // this function shows it.
    s.hand = &kit::addUi(w, {.name = "hand",
                             .parent = &gp,
                             .anchor = {1, 0.5f},
                             .position = {-190, 60},
                             .size = {90, 90},
                             .color = Color{1, 1, 1, 0.9f},
                             .sprite = "icon:hand",
                             .active = false});

    // Anchored to the bottom left corner, so it keeps its distance from the edges at any screen
    // width. The stick starts hidden, and its knob and hint hand are children, so they cannot be
    // seen until the stick itself is active.
    GameObject& stick = kit::addUi(w, {.name = "joyStick",
                                       .parent = &gp,
                                       .anchor = {0, 0},
                                       .position = {190, 190},
                                       .size = {260, 260},
                                       .color = Color{1, 1, 1, 0.18f},
                                       .sprite = "circle",
                                       .raycastTarget = true,
                                       .active = false});
    // Made as a child with no position of its own, so the knob's place is measured from the stick
    // and not from the screen.
    GameObject& knob = kit::addUi(w, {.name = "knob",
                                      .parent = &stick,
                                      .size = {110, 110},
                                      .color = Color{1, 1, 1, 0.55f},
                                      .sprite = "circle"});
    // The joystick needs the knob's RectTransform, which is why the knob is made before the
    // component is added.
    stick.add<engine::Joystick>().knob = knob.get<engine::RectTransform>();
    // Starts inactive and is switched on by the "joystick_hand" clip, which finds it by this exact
    // name under "joyStick".
    s.handJoystick = &kit::addUi(w, {.name = "Hand_joystick",
                                     .parent = &stick,
                                     .size = {80, 80},
                                     .color = Color{1, 1, 1, 0.9f},
                                     .sprite = "icon:hand",
                                     .active = false});
    s.joyStick = &stick;

    // No action is bound here and the button is not put into gmButtons: the pointer in Screens is
    // the way to attach one.
    s.pauseButton = &iconButton(
        w,
        {.name = "onPauseClick", .parent = &gp, .anchor = {1, 1}, .position = {-60, -60}, .size = {84, 84}},
        "icon:pause");
    // Holds the number alone, with the word MISSION in a separate text to its left, so a new level
    // only has to replace this string. The "1" stands until then.
    s.levelText = &kit::addText(w, {.name = "current_level_text",
                                    .parent = &gp,
                                    .anchor = {0.5f, 1},
                                    .position = {0, -40},
                                    .size = {200, 50},
                                    .text = "1",
                                    .fontSize = 36,
                                    .bold = true});
    // No pointer is kept, as this word does not change.
    kit::addText(w, {.name = "missionLabel",
                     .parent = &gp,
                     .anchor = {0.5f, 1},
                     .position = {-90, -40},
                     .size = {160, 50},
                     .text = "MISSION",
                     .fontSize = 24});
    // The direction arrow under the mission number, and the outside views' button.
    s.arrow = &kit::addUi(w, {.name = "directionArrow",
                              .parent = &gp,
                              .anchor = {0.5f, 1},
                              .position = {0, -105},
                              .size = {56, 56},
                              .color = Color{1, 1, 1, 0.85f},
                              .sprite = "arrow"});
    // Like the pause button, handed back unbound. It shares the height of -60 with the pause
    // button and with the speed button that addBoostPanel puts 105 units further left; at 84 units
    // wide, those two have 21 units between them.
    s.cameraCycle = &kit::addButton(w, {.name = "switching_Cam",
                                        .parent = &gp,
                                        .anchor = {1, 1},
                                        .position = {-270, -60},
                                        .size = {84, 84},
                                        .color = kit::kPanel,
                                        .sprite = "circle",
                                        .label = "VIEW",
                                        .labelSize = 20});

    // Energy: one picture per bar count 0..10; the level flow shows the current one.
    for (int bars = 0; bars <= 10; ++bars)
        s.health.emplace_back(
            &kit::addMeter(w, numbered("health", bars), gp, {0, 1}, {170, -40}, bars, false));

    // Target indicators draw over the flight screen and under the dialogues; under this
    // group the units are screen pixels, as the arrows' placement wants.
    GameObject& marks =
        kit::addUi(w, {.name = "targetIndicators", .parent = &canvas, .size = {0, 0}, .image = false});
    // Set on the group so that it holds for what is placed under it: the arrow's 44 by 44 below is
    // in screen pixels, not in canvas units. The objects made by addTargetIndicator go under the
    // same group for this reason.
    marks.get<engine::RectTransform>()->pixelUnits = true;
    s.indicators = &marks;
    // A pattern, not an arrow for a target: it stays hidden, and addTargetIndicator hands its
    // Image to each pointer it makes.
    GameObject& arrowObj = kit::addUi(w, {.name = "targetArrow",
                                          .parent = &marks,
                                          .size = {44, 44},
                                          .color = Color::white(),
                                          .sprite = "icon:down",
                                          .active = false});
    s.arrowTemplate = arrowObj.get<engine::Image>();

    // The dialogues, all hidden at the start.
    auto button = [&](GameObject& parent, const char* op, const char* label, Vec2 at,
                      void (Game_Manager::*fn)(), float width = 170, Color color = kit::kButton) {
        // Placed from the middle of the panel's bottom edge, so `at` counts upwards from there.
        // The width of 170 and the plain colour suit most of the calls; the energy button passes
        // its own.
        engine::Button& b = kit::addButton(w, {.name = op,
                                               .parent = &parent,
                                               .anchor = {0.5f, 0},
                                               .position = at,
                                               .size = {width, 64},
                                               .color = color,
                                               .label = label});
        // The button is stored with the Game_Manager method it stands for, as there is no instance
        // to bind to yet. Until someone who has the instance goes through this list and binds each
        // pair, a press does nothing. A new button made with this helper needs no further wiring
        // beyond that pass.
        s.gmButtons.emplace_back(&b, fn);
    };
    // Every dialogue but the revive offer ends on RESTART and MENU, side by side.
    auto restartAndMenu = [&](GameObject& panel, float dx, float y) {
        // The pair is mirrored about the panel's centre, so `dx` is half the distance between the
        // two. With 100, buttons 170 wide have 30 units between them; with 190 the gap is 210,
        // room for a third button.
        button(panel, "onRestartClick", "RESTART", {-dx, y}, &Game_Manager::onRestartClick);
        button(panel, "onMenuClick", "MENU", {dx, y}, &Game_Manager::onMenuClick);
    };
    {
        // A band across the top of the screen, its three buttons in a row: the aircraft,
        // in the middle of the view, stays in sight while the game is paused.
        kit::Dialogue d = kit::addDialogue(w, {.name = "pauseDialogue",
                                               .parent = &canvas,
                                               .title = "PAUSED",
                                               .size = {640, 210},
                                               .anchor = {0.5f, 1},
                                               .position = {0, -145}});
        // The row is written out instead of using restartAndMenu, because RESTART stands in the
        // centre here. Steps of 200 with buttons 170 wide leave 30 units between neighbours.
        button(*d.panel, "onResumeClick", "RESUME", {-200, 52}, &Game_Manager::onResumeClick);
        button(*d.panel, "onRestartClick", "RESTART", {0, 52}, &Game_Manager::onRestartClick);
        button(*d.panel, "onMenuClick", "MENU", {200, 52}, &Game_Manager::onMenuClick);
        // Buttons go on the panel, but the root is what Screens keeps: dialogues() gathers the
        // roots, so the dialogue is handled as one object.
        s.pause = d.root;
    }
    {
        kit::Dialogue d = kit::addDialogue(w, {.name = "completeDialogue",
                                               .parent = &canvas,
                                               .title = "MISSION COMPLETE",
                                               .size = {620, 520},
                                               .titleColor = kit::kGood});
        // Three slots across the middle, each an empty star that a won star covers, so one
        // or two stars read as a score out of three.
        for (int i = 0; i < 3; ++i) {
            // Measured from the panel's top edge: the three places come out as (-110, -130), (0,
            // -140) and (110, -130), the middle star 10 units lower. Steps of 110 with stars 96
            // wide leave 14 units between them.
            const Vec2 at{-110 + i * 110.0f, i == 1 ? -140.0f : -130.0f};
            // The empty star must be made before the won one at the same place, so that the won
            // star is drawn over it. It stays visible, and no pointer to it is kept.
            kit::addUi(w, {.name = numbered("starSlot", i),
                           .parent = d.panel,
                           .anchor = {0.5f, 1},
                           .position = at,
                           .size = {96, 96},
                           .color = Color{1, 1, 1, 0.18f},
                           .sprite = "star"});
            // Hidden until won. The loop fills Screens::stars from left to right, so index 0 is
            // the left star, and showing the first two gives two out of three.
            GameObject& star = kit::addUi(w, {.name = numbered("stars_on_Complete", i),
                                              .parent = d.panel,
                                              .anchor = {0.5f, 1},
                                              .position = at,
                                              .size = {96, 96},
                                              .color = kit::kAccent,
                                              .sprite = "star",
                                              .active = false});
            s.stars.emplace_back(&star);
        }
        kit::addText(w, {.name = "rewardLabel",
                         .parent = d.panel,
                         .anchor = {0.5f, 0.5f},
                         .position = {-70, -10},
                         .size = {200, 50},
                         .text = "REWARD",
                         .fontSize = 30});
        // The amount is a text of its own beside the REWARD label, so it can be changed without
        // touching the word. It reads "0" until it is set.
        s.cashEarned = &kit::addText(w, {.name = "cashEarned",
                                         .parent = d.panel,
                                         .anchor = {0.5f, 0.5f},
                                         .position = {90, -10},
                                         .size = {200, 50},
                                         .text = "0",
                                         .fontSize = 40,
                                         .color = kit::kAccent,
                                         .bold = true});
        // The last mission has no next one to load: its dialogue ends on RESTART and MENU.
        if (nextMission) button(*d.panel, "onNextClick", "NEXT", {0, 110}, &Game_Manager::onNextClick);
        // The wide spacing of 190 makes room for SHARE in the middle: 210 units are free and that
        // button takes 170, so 20 are left on each side. NEXT, when there is one, stands 76 units
        // higher, clear of this row with its height of 64.
        restartAndMenu(*d.panel, 190, 34);
        // SHARE between them: this flight as a file and a link.
        auto& share = d.panel->add<FlightShareControl>();
        // Bound at once and kept out of gmButtons, because the press goes to the
        // FlightShareControl just added to this panel and not to the Game_Manager. The height of
        // 34 and the size repeat those of RESTART and MENU, so all three stand in one row; change
        // them together.
        kit::addButton(w, {.name = "onShareClick",
                           .parent = d.panel,
                           .anchor = {0.5f, 0},
                           .position = {0, 34},
                           .size = {170, 64},
                           .label = "SHARE"})
            .bind(share, &FlightShareControl::shareFlight);
        s.complete = d.root;
        // How the landing went, between the reward and the buttons; LandingQuality fills it in.
        s.landingQuality = &kit::addText(w, {.name = "landingQuality",
                                             .parent = d.panel,
                                             .position = {0, -44},
                                             .size = {580, 30},
                                             .text = "",
                                             .fontSize = 20});
        // The bests under it, "NEW BEST" where this flight improved on them; the level flow
        // fills them in.
        const auto bestLine = [&](const char* name, Vec2 at, Vec2 size, engine::Vec2 anchor) {
            // The lines share their look and differ in place, width and anchor. The text starts
            // empty, so a best that is never filled in leaves a blank and not a stale value.
            return &kit::addText(w, {.name = name,
                                     .parent = d.panel,
                                     .anchor = anchor,
                                     .position = at,
                                     .size = size,
                                     .text = "",
                                     .fontSize = 20,
                                     .color = kit::kAccent,
                                     .bold = true});
        };
        // This line and the next carry on the column that landingQuality starts at -44: steps of
        // 26 give -70 and -96. The step equals the height of these lines, so a larger font or a
        // taller box needs new positions.
        s.bestTime = bestLine("bestTime", {0, -70}, {580, 26}, {0.5f, 0.5f});
        s.bestLanding = bestLine("bestLanding", {0, -96}, {580, 26}, {0.5f, 0.5f});
        // Anchored to the top edge like the stars, not to the middle like the other two, so it
        // keeps its place under them if the panel's height changes. It sits 48 units below the
        // middle star's position, which is half a star's height.
        s.bestStars = bestLine("bestStars", {0, -188}, {300, 26}, {0.5f, 1});
    }
    {
        kit::Dialogue d = kit::addDialogue(w, {.name = "failedDialogue",
                                               .parent = &canvas,
                                               .title = "MISSION FAILED",
                                               .size = {520, 300},
                                               .titleColor = kit::kBad,
                                               .message = "Try the mission again?",
                                               .messagePosition = {0, 20},
                                               .messageSize = {460, 40}});
        // At 100 to each side the two buttons span 370 units, well inside the panel's 520.
        restartAndMenu(*d.panel, 100, 50);
        s.failed = d.root;
        // Why it failed, between the title and the question; FailureReason fills it in.
        s.failReason = &kit::addText(w, {.name = "failReason",
                                         .parent = d.panel,
                                         .position = {0, 58},
                                         .size = {480, 36},
                                         .text = "",
                                         .fontSize = 24,
                                         .color = kit::kAccent,
                                         .bold = true});
    }
    {
        // No size is given, so the panel takes the default of addDialogue. The six minutes are
        // plain text, not read from the energy code: if the refill time changes, this sentence has
        // to change with it.
        kit::Dialogue d = kit::addDialogue(w, {.name = "Alert",
                                               .parent = &canvas,
                                               .title = "OUT OF ENERGY",
                                               .titleColor = kit::kAccent,
                                               .message = "Energy refills one bar every six minutes.",
                                               .messagePosition = {0, 40},
                                               .messageSize = {560, 90}});
        // Wider than the others, at 240, and in the colour of a good outcome. It stands 100 units
        // above the row of RESTART and MENU, which leaves 36 free between them. It goes into
        // gmButtons like those two and is bound in the same pass.
        button(*d.panel, "bonus_health_granted", "+1 ENERGY", {0, 150}, &Game_Manager::bonus_health_granted,
               240, kit::kGood);
        restartAndMenu(*d.panel, 100, 50);
        s.alert = d.root;
    }
    // The revive offer: up while its ring runs down, about three seconds.
    {
        kit::Dialogue d = kit::addDialogue(w, {.name = "reviveDlg",
                                               .parent = &canvas,
                                               .title = "CONTINUE?",
                                               .titleColor = kit::kAccent,
                                               .message = "Watch a video to fly on from the last checkpoint",
                                               .messagePosition = {0, 80},
                                               .messageFontSize = 24});
        // Only the object is kept in Screens; whoever runs the countdown gets the Image from it.
        GameObject& ring = kit::addUi(w, {.name = "counterImg",
                                          .parent = d.panel,
                                          .position = {0, -10},
                                          .size = {120, 120},
                                          .color = kit::kAccent,
                                          .sprite = "ring"});
        // A radial fill lets the ring be drawn as a part of a circle, so the time left can be
        // shown by lowering the fill amount. The fill method has an effect only while `filled` is
        // true, so both are set. The amount itself is not touched here.
        auto* img = ring.get<engine::Image>();
        img->filled = true;
        img->fillMethod = engine::FillMethod::Radial360;
        s.counterImg = &ring;
        // This button and the next are kept as pointers of their own and not in gmButtons, so the
        // Game_Manager pass does not reach them and their presses have to be attached separately.
        // At 110 to each side and 200 wide, they have 20 units between them.
        s.watchVideo = &kit::addButton(w, {.name = "playVideo",
                                           .parent = d.panel,
                                           .anchor = {0.5f, 0},
                                           .position = {-110, 70},
                                           .size = {200, 64},
                                           .color = kit::kGood,
                                           .label = "WATCH VIDEO",
                                           .labelSize = 24});
        s.declineVideo = &kit::addButton(w, {.name = "videonotWatchedTest",
                                             .parent = d.panel,
                                             .anchor = {0.5f, 0},
                                             .position = {110, 70},
                                             .size = {200, 64},
                                             .label = "NO THANKS",
                                             .labelSize = 24});
        s.revive = d.root;
    }

    // Made after the dialogues above, so that it comes later than they do among the canvas's
    // children.
    s.loading = &kit::addLoading(w, {.parent = &canvas});
    return s;
}

// Gathers the roots of the dialogues, so that a caller can treat them alike, for instance to see
// whether one is up. The first five come from buildScreens. The list is made afresh from `sc` on
// each call: taken before addBoostPanel it has five entries, taken after it seven, so a caller who
// keeps the list should ask for it after that call.
std::vector<engine::ObjectRef> dialogues(const Screens& sc) {
    std::vector<engine::ObjectRef> d = {sc.pause, sc.complete, sc.failed, sc.alert, sc.revive};
    // The two boost dialogues exist only where addBoostPanel has run. The checks keep empty
    // references out of the list, so callers do not meet one for a mission without the speed
    // panel.
    if (sc.boostDialog) d.emplace_back(sc.boostDialog);
    if (sc.cashDialog) d.emplace_back(sc.cashDialog);
    return d;
}

// Sets up the indicator for one tag; a mission with several kinds of target calls it once for
// each. It needs the indicator group and the arrow from buildScreens, so that has to run first.
// The object has no picture and no size of its own and only carries the pointer component.
void addTargetIndicator(World& w, const Screens& sc, const std::string& tag) {
    GameObject& o =
        kit::addUi(w, {.name = "pointer " + tag, .parent = sc.indicators, .size = {0, 0}, .image = false});
    auto& p = o.add<pointer>();
    // Each pointer made here is given the same hidden arrow, so a change to its sprite, size or
    // colour in buildScreens applies to all tags.
    p.arrowPrefeb = sc.arrowTemplate;
    p.PlayerTag = "Player";
    // The player's tag is fixed and only this one varies. It must match the tag on the target
    // objects letter for letter, as nothing here checks that such an object exists.
    p.EnemyTag = tag;
    // Each pointer gets a texture object of its own, described by a sprite name and a size of 64
    // by 64, and holds it through a shared_ptr, so it lives as long as the pointer needs it.
    p.IndicatorTex = std::make_shared<engine::GuiTexture>(engine::GuiTexture{"ring", 64, 64});
    // Not over the mission's title and the buttons beside it.
    p.keepClearAtTop = kit::kFlightTopBar;
}

// Adds the speed button, its hint and its two dialogues, all wired to one gamePlayPurcheHandler.
// That component lives on an object outside the canvas, so hiding the flight screen or a dialogue
// does not switch it off. It needs the flight screen and the canvas from buildScreens, and takes
// `sc` as non-const because it writes the two dialogues back into it.
void addBoostPanel(World& w, Screens& sc) {
    auto& panel = w.create("gamePlayPurcheHandler").add<gamePlayPurcheHandler>();
    // The button has no label: its text comes from the two looks added below.
    engine::Button& toggle = kit::addButton(w, {.name = "xToggleFtn",
                                                .parent = sc.gamePlay,
                                                .anchor = {1, 1},
                                                .position = {-375, -60},
                                                .size = {84, 84},
                                                .color = kit::kPanel,
                                                .sprite = "circle"});
    toggle.bind(panel, &gamePlayPurcheHandler::xToggleFtn);
    // Two pictures of the same button, "1X" for off and "2X" for on. Both go to the handler as
    // Btn1X and Btn2X, so the texts have to keep matching the speeds those names stand for.
    const kit::Looks speeds = kit::addLooks(w, toggle,
                                            {.offName = "Btn1X",
                                             .onName = "Btn2X",
                                             .offText = "1X",
                                             .onText = "2X",
                                             .size = {84, 40},
                                             .offFontSize = 28,
                                             .onFontSize = 28});
    panel.Btn1X = speeds.off;
    panel.Btn2X = speeds.on;
    // The chain ends on gameObject(), as the handler takes the whole object and not its text. It
    // starts hidden, centred on the same x as the speed button and 65 units below it.
    panel.recomendText = &kit::addText(w, {.name = "recomendText",
                                           .parent = sc.gamePlay,
                                           .anchor = {1, 1},
                                           .position = {-375, -125},
                                           .size = {260, 40},
                                           .text = "Try 2X speed!",
                                           .fontSize = 20,
                                           .color = kit::kAccent,
                                           .active = false})
                              .gameObject();
    // Unlike the helper in buildScreens, this one binds at once, because the handler already
    // exists. All its buttons stand 50 units above the panel's bottom edge, so only x is asked
    // for. It holds `panel` by reference and is used only within this function.
    const auto button = [&](GameObject& parent, const char* op, const char* label, float x,
                            void (gamePlayPurcheHandler::*fn)(), Color color = kit::kButton) {
        kit::addButton(w, {.name = op,
                           .parent = &parent,
                           .anchor = {0.5f, 0},
                           .position = {x, 50},
                           .size = {200, 64},
                           .color = color,
                           .label = label,
                           .labelSize = 24})
            .bind(panel, fn);
    };
    // The price of 12500 is written out here and again in the dialogue below. Neither is read from
    // the handler, so a new price has to be put into both texts as well as into the code that
    // charges it.
    kit::Dialogue buy = kit::addDialogue(
        w, {.name = "purchase2Xdlg",
            .parent = sc.canvas,
            .title = "2X SPEED",
            .size = {560, 320},
            .titleColor = kit::kAccent,
            .message = "Double the speed of the whole game\nfor 12500 cash, in every mission.",
            .messagePosition = {0, 25},
            .messageSize = {500, 80},
            .messageFontSize = 24});
    // With 110 to each side and 200 wide, the two buttons leave 20 units between them and take 420
    // of the panel's 560.
    button(*buy.panel, "buyNow2X", "BUY", -110, &gamePlayPurcheHandler::buyNow2X, kit::kGood);
    button(*buy.panel, "close2xDlg", "NOT NOW", 110, &gamePlayPurcheHandler::close2xDlg);
    panel.purchase2Xdlg = buy.root;
    // The root is stored twice on purpose: the handler has it to work with, and `sc` has it so
    // that dialogues() includes it.
    sc.boostDialog = buy.root;
    kit::Dialogue cash =
        kit::addDialogue(w, {.name = "cashPurchaseDlg",
                             .parent = sc.canvas,
                             .title = "NOT ENOUGH CASH",
                             .size = {560, 320},
                             .titleColor = kit::kBad,
                             .message = "2X speed costs 12500 cash.\nComplete missions to earn it.",
                             .messagePosition = {0, 25},
                             .messageSize = {500, 80},
                             .messageFontSize = 24});
    // The only button, so it stands at x 0, in the centre.
    button(*cash.panel, "closeCashDlg", "OK", 0, &gamePlayPurcheHandler::closeCashDlg);
    panel.cashPurchaseDlg = cash.root;
    // As with the first dialogue, without this line dialogues() would leave this one out.
    sc.cashDialog = cash.root;
}

// Makes the box and its text, then a coach on a separate object that is given both. The coach must
// not sit on the box: the box starts inactive, and a component on it would not run to show it.
void addFirstFlightCoach(World& w, const Screens& sc, GameObject& scenery, GameObject& aircraft,
                         HeliController* heli) {
    // 165 units down puts the box 60 below the position of the direction arrow, and above the taxi
    // prompt's place at 238.
    GameObject& box = addPromptBox(w, sc, "coachPrompt", 165);
    auto& coach = w.create("FirstFlightCoach").add<FirstFlightCoach>();
    coach.heli = heli;
    // Looked up once, here, as are the lights on the next line. The readouts must therefore
    // already be on the aircraft and the lights on the scenery object when this function is
    // called.
    coach.readouts = aircraft.get<FlightReadouts>();
    coach.lights = scenery.get<ApproachLights>();
    coach.prompt = &box;
    coach.promptText = &addPromptText(w, box, "coachText");
}

// Built the same way as the coach: a hidden box, and a component on an object of its own that
// fills and shows it. The landing zone comes from the layout, so its centre and size must be
// settled before this call.
void addTaxiPrompt(World& w, const Screens& sc, const Layout& l, HeliController* heli) {
    // 73 units below the coach's box, which is 64 high, so the two can be up together without
    // covering each other. A change to the height in kPromptSize has to be checked against this
    // distance.
    GameObject& box = addPromptBox(w, sc, "taxiPrompt", 238);
    auto& taxi = w.create("TaxiPrompt").add<TaxiPrompt>();
    taxi.heli = heli;
    taxi.zoneCentre = l.zoneCentre;
    taxi.zoneSize = l.zoneSize;
    taxi.prompt = &box;
    taxi.promptText = &addPromptText(w, box, "taxiText");
}

} // namespace app::mission
