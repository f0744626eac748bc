// Scene "Menu": the main panel with the showcase aircraft, the store with the seven
// aircraft on a stand, the level selection, settings with the privacy panel, the quit
// confirmation, the loading overlay, and the store's dialogs.
//
// Objects that a behaviour's field refers to are named after the field ("levelsDialogue",
// "players3" for entry 3 of `players`); buttons are named after the operation they call.
#include "app/SceneList.h"
#include "app/scenes/AdsKit.h"
#include "app/scenes/ControlsPanel.h"
#include "app/scenes/GhostKit.h"
#include "app/scenes/HangarKit.h"
#include "app/scenes/MenuKit.h"
#include "app/scenes/SceneKit.h"
#include "app/scenes/ShapeKit.h"
#include "audio/PlaySound.h"
#include "cameras/SmoothMouseLook.h"
#include "cameras/rotate_cam.h"
#include "engine/anim/Animation.h"
#include "engine/ui/Ui.h"
#include "frontend/LastFlightControl.h"
#include "frontend/LoadingCircle.h"
#include "frontend/Menu_Manager.h"
#include "frontend/ScrollRectSnap.h"
#include "frontend/Store_Manager.h"
#include "missions/MissionBests.h"

#include <array>
#include <iterator>
#include <string>

namespace app {

using engine::AnimProperty;
using engine::Color;
using engine::GameObject;
using engine::ObjectRef;
using engine::Vec2;
using engine::Vec3;
using engine::World;
using kit::numbered;

namespace {

// What each aircraft costs; aircraft 0 comes with the game. A mission pays 1000 to 5000,
// so the second aircraft takes two or three good landings and the last a long career.
constexpr std::array<int32_t, Store_Manager::kAircraft> kPrices = {0,     5000,  10000, 18000,
                                                                   28000, 40000, 55000};

// The index is the aircraft number used throughout the store: kPrices, these names,
// kit::kAircraftLooks, the click handlers in buildStore and the lists players and plane_Names run
// in the same order. An entry left out here would still compile and leave a null pointer at the
// end, and a missing price would become 0, so a new aircraft needs an entry in each table.
constexpr const char* kAircraftNames[Store_Manager::kAircraft] = {
    "PIPWREN", "TALVERN", "DUOMERE", "FENWHISK", "SKARNEL", "EMBERVANE", "SOLARQUILL",
};

// The two loops in buildWorld index kit::kAircraftLooks with the store's aircraft number, so a
// difference in the counts has to stop the build instead of reading past the table.
static_assert(kit::kAircraftModels == Store_Manager::kAircraft, "one look per store aircraft");

// Row k stands for the same rating in Accessories_slider, Accessories_percent and
// level_Accessories_percent, because the store panel and the level selection both loop over this
// table while they fill those lists. Changing the order here changes which label stands beside
// which value.
constexpr const char* kRatingNames[4] = {"SPEED", "HANDLING", "STABILITY", "BRAKES"};

// World places of the two aircraft displays. The showcase has a hangar front of its own,
// well away from the stand, where its camera pans: the touch look camera only moves
// while its start x plus its offset lies between 282 and 308, so it stands at 295, the
// middle of that window, and can swing 13 units either way.
constexpr Vec3 kShowcaseCameraAt{295, 5, -24};
// Shares its x with the camera, so the starting view runs straight along z with no turn to the
// side. It drops 2.5 units over 24, a tilt of about 6 degrees.
constexpr Vec3 kShowcaseLookAt{295, 2.5f, 0}; // left of the aircraft: it shows right of centre
// Seven units to the right of the point the camera looks at. The height also sets the plinth in
// buildWorld: 1.5 above zero with the floor at -0.4 gives a plinth 1.9 high.
constexpr Vec3 kShowcaseAt{302, 1.5f, 0};
// The stand and the camera rig are both placed here, which makes the stand the pivot of the orbit.
// The x cancels against the camera's offset: -4.5 + 4.5 = 0, so the camera starts at world (0, 5,
// -24) with the stand to its left. Moving the stand moves the rig and camera along with it.
constexpr Vec3 kStandAt{-4.5f, 0.5f, 0};
// The stand camera, relative to the rig at the stand that its orbit clips turn.
constexpr Vec3 kStandCameraOffset{4.5f, 4.5f, -24};
// Where the stand shows on the canvas, from its centre: the view's height is fixed, so
// the offset holds at every aspect ratio. The store's arrows sit either side of it.
constexpr float kStandScreenX = -145;
// Distance from the stand's centre on the canvas to the centre of either arrow: -145 - 210 = -355
// for the left one and -145 + 210 = 65 for the right one.
constexpr float kArrowReach = 210;
// The main panel's title, under the top bar so that the energy meter clears it at 4:3.
constexpr float kTitleY = -108;  // the arrows' distance from it, clear of the panel at 4:3
constexpr float kTitleSize = 66; // its text, in a box as tall as its one line
// The store's panel on the right edge, and the strip that runs from the left edge up to it.
constexpr float kInfoWidth = 380, kInfoX = -(kInfoWidth * 0.5f + 20);
// What the strip leaves free of the canvas width, 380 + 60 = 440. The strip starts 20 in from the
// left, so its right edge lies 420 from the canvas's right edge, while the panel's left edge lies
// 400 from it: a gap of 20 at any width.
constexpr float kStripRightGap = kInfoWidth + 60;

// Passed from builder to builder while buildMenu runs. It owns nothing: it refers to the world,
// the two managers and objects the world holds, and it is a local of buildMenu. A click handler
// that outlives the build must therefore not capture it; the handlers below capture engine handles
// instead.
struct Scene {
    World& w;
    Menu_Manager& menu;
    Store_Manager& store;
    // Parent of the screens, and also the object that carries LastFlightControl. It has to be set
    // before buildMain runs.
    GameObject* canvas = nullptr;
    // Stays null until buildMenu has made the second canvas; buildStoreDialogs is the builder that
    // reads it.
    GameObject* dialogs = nullptr;
    // Set before buildStore, which leaves out the four view buttons when this is null.
    rotate_cam* views = nullptr;
};

// Binds the button and hands the same one back, so a caller can go on with .gameObject() in one
// expression. T is deduced from the target and from the method and both must agree, so a method
// that the target's class merely inherits does not compile here without naming T.
template <class T> engine::Button& bound(engine::Button& b, T& target, void (T::*fn)()) {
    b.bind(target, fn);
    return b;
}

// For operations of the menu manager that take no argument. An operation that needs one, such as
// MenuSound_click(bool), does not fit the parameter type and goes through onClick with a lambda,
// as in buildSettings.
engine::Button& menuButton(Scene& s, const kit::ButtonDef& d, void (Menu_Manager::*fn)()) {
    return bound(kit::addButton(s.w, d), s.menu, fn);
}

// The store's counterpart of menuButton. The returned button is also what kit::grantAfterVideo
// takes for the two offers that are paid for with a video.
engine::Button& storeButton(Scene& s, const kit::ButtonDef& d, void (Store_Manager::*fn)()) {
    return bound(kit::addButton(s.w, d), s.store, fn);
}

// Plays the clip by itself when the screen comes up. The tracks find their objects by name, so
// renaming a child such as "buttons" or "info" means changing its clip too. The last key of a
// position track repeats the place the object was built at; if the two differ, the object comes to
// rest at the key and not at its built position.
void addOpening(GameObject& screen, engine::ClipPtr clip) {
    auto& a = screen.add<engine::Animation>();
    a.addClip(std::move(clip));
    a.playAutomatically = true;
}

/// The cash label, the "+" for the cash dialog and the energy meter with its "+", in the
/// top bar of a screen; `slot` picks the cash label and the meter list of that screen.
void addTopBar(Scene& s, GameObject& screen, int slot, std::vector<ObjectRef>& bars) {
    // Measured from the top right corner: centred at -150 and 230 wide, the box spans -265 to -35.
    // The energy button further down spans -310 to -270, which leaves 5 units between the two, so
    // a wider box needs that button and the meter moved as well.
    GameObject& cashBox = kit::addUi(s.w, {.name = "cashBox",
                                           .parent = &screen,
                                           .anchor = {1, 1},
                                           .position = {-150, -40},
                                           .size = {230, 46},
                                           .color = kit::kPanel,
                                           .sprite = "rounded"});
    // Right aligned, so a growing amount extends to the left, away from the "+". From the box's
    // centre the text ends at 60 and the button starts at 71.
    engine::Text& cash = kit::addText(s.w, {.name = numbered("cash_Menu", slot),
                                            .parent = &cashBox,
                                            .position = {-20, 0},
                                            .size = {160, 40},
                                            .text = "0",
                                            .fontSize = 28,
                                            .color = kit::kAccent,
                                            .alignment = engine::TextAnchor::MiddleRight,
                                            .bold = true});
    // The list index is the order of the calls, while the name carries the slot. The two agree
    // because buildMain, buildStore and buildLevels run in that order with slots 0, 1 and 2.
    s.store.cash_Menu.emplace_back(&cash);
    storeButton(s,
                {.name = "inapp_cash",
                 .parent = &cashBox,
                 .anchor = {1, 0.5f},
                 .position = {-24, 0},
                 .size = {40, 40},
                 .color = kit::kGood,
                 .label = "+",
                 .labelSize = 30},
                &Store_Manager::inapp_cash);

    // The bound is inclusive: one meter for each count from 0 to kMaxBars, so the list gets
    // kMaxBars + 1 entries and index k is the meter for k bars. They lie on the same spot, which
    // makes the choice of the one to show a matter of picking an index. Stopping at k < kMaxBars
    // would leave no entry for a full meter.
    for (int k = 0; k <= Store_Manager::kMaxBars; ++k)
        bars.emplace_back(&kit::addMeter(s.w,
                                         numbered(slot == 0   ? "health_bars_menu"
                                                  : slot == 1 ? "health_bars_Store"
                                                              : "health_bars_Levels",
                                                  k),
                                         screen, {1, 1}, {-440, -40}, k, false));
    storeButton(s,
                {.name = "Show_ad_life_dialogue",
                 .parent = &screen,
                 .anchor = {1, 1},
                 .position = {-290, -40},
                 .size = {40, 40},
                 .color = kit::kGood,
                 .label = "+",
                 .labelSize = 30},
                &Store_Manager::Show_ad_life_dialogue);
}

// ---- 3D: the hangar floor, the showcase and the stand ------------------------------------

void buildWorld(Scene& s, GameObject& keeper) {
    // This builder needs buildMain and buildStore to have run, since the watchers at the end read
    // menu.menu and menu.store_obj. keeper is the object that carries those watchers; it is
    // separate from the showcase, the camera and the stand, so none of them is switched off by
    // something sitting on itself.
    World& w = s.w;
    // A bright afternoon: the sun low behind the cameras lights the aircraft's near side.
    engine::Lighting light;
    // The direction the light travels, kept close to length one: 0.42² + 0.5² + 0.76² is about
    // 1.004. The positive z runs the same way as the cameras look, from -24 towards the displays,
    // and the y of -0.5 puts the sun about 30 degrees above the horizon.
    light.sunDirection = {0.42f, -0.5f, 0.76f};
    light.sunColor = Color{0.95f, 0.86f, 0.72f};
    light.skyTop = Color::rgb(58, 112, 196);
    light.skyHorizon = Color::rgb(214, 222, 232);
    light.fog = Color::rgb(206, 214, 222);
    // Far beyond the displays, which stand about 24 units from their cameras, so the aircraft stay
    // free of haze and the fog only tints the distant airfield.
    light.fogStart = 350;
    light.fogEnd = 2600;
    light.ground = Color::rgb(104, 150, 80);
    engine::Environment::apply(light);
    // The airfield: an apron and an open hangar behind the stand and behind the showcase,
    // the runway beyond them.
    GameObject& field = kit::addObject(w, {.name = "airfield"});
    // The heights build on this value. The stand's plinth rises 0.5 from the floor to 0.1, and the
    // stand's disc, whose origin is at 0.5, reaches down 0.4 to the same 0.1. Changing the floor,
    // the plinth or the stand's height alone opens a gap or sinks the disc.
    const float floorY = -0.4f;
    kit::buildHangarSite(w, field, {.at = {kStandAt.x, 0, 0}, .floorY = floorY, .plinth = 0.5f, .parked = 4});
    // Here the plinth is worked out from the showcase's own height, 1.5 + 0.4 = 1.9, so its top
    // stays level with the showcase's origin when either value changes. The site's y is 0 because
    // the floor height is passed separately.
    kit::buildHangarSite(
        w, field,
        {.at = {kShowcaseAt.x, 0, 0}, .floorY = floorY, .plinth = kShowcaseAt.y - floorY, .parked = 2});
    kit::buildMenuAirfield(w, field, {{kStandAt.x, 0, 0}, {kShowcaseAt.x, 0, 0}}, floorY, 170);

    // The showcase of the main panel: only while the main panel is up.
    GameObject& showcase = kit::addObject(w, {.name = "showcase", .position = kShowcaseAt});
    // The turntable is a child of its own, so the spin changes its rotation and leaves the
    // showcase's place alone. At 18 degrees a second one turn takes 20 seconds.
    GameObject& turn = kit::addObject(w, {.name = "showcase turntable", .parent = &showcase});
    turn.add<kit::Spin>().degreesPerSecond = 18;
    // Holds the lift of 2 units and the slight pitch for whichever aircraft shows, so the models
    // below it need no offsets of their own. Menu_Manager gets this object as static_plane.
    GameObject& staticPlane = kit::addObject(
        w, {.name = "static_plane", .parent = &turn, .position = {0, 2, 0}, .rotation = {-4, 0, 0}});
    // Every aircraft, of which the one selected in the store shows.
    auto& selected = staticPlane.add<kit::ShowSelected>();
    // Each model is built once here, and changing the selection then comes down to showing another
    // one. The models must be added in aircraft order, because their index in selected.models is
    // the aircraft number.
    for (int i = 0; i < Store_Manager::kAircraft; ++i) {
        GameObject& model = kit::addObject(w, {.name = numbered("showcase", i), .parent = &staticPlane});
        kit::buildAircraftModel(w, model, kit::kAircraftLooks[i]);
        selected.models.emplace_back(&model);
    }
    s.menu.static_plane = &staticPlane;

    // The store's stand with the seven aircraft: only while the store screen is up.
    GameObject& stand = kit::addObject(w, {.name = "stand", .position = kStandAt});
    // The cylinder gives the disc its place and its renderer; the block below replaces what is
    // drawn. The drawn shape keeps the same extent, about 8 in radius and 0.4 in height, from 0.4
    // below the stand's origin up to the origin itself.
    GameObject& disc = kit::addMesh(w, {.name = "stand disc",
                                        .parent = &stand,
                                        .position = {0, -0.2f, 0},
                                        .mesh = engine::MeshKind::Cylinder,
                                        .size = {16, 0.4f, 16},
                                        .color = Color::rgb(70, 75, 85)});
    {
        // Drawn as a turntable: a brushed top ringed in light over a dark skirt.
        kit::Shape s;
        // Inside this block s is the shape and hides the Scene of the same name, so the managers
        // cannot be reached through it here. The three cones stack without gaps: the skirt goes
        // from -0.2 to 0.12, the light ring from there to 0.17 and the top from there to 0.2.
        s.cone({0, -0.2f, 0}, {0, 0.12f, 0}, 8.1f, 8.0f, 48, Color::rgb(58, 62, 72));
        s.cone({0, 0.12f, 0}, {0, 0.17f, 0}, 8.0f, 8.0f, 48, Color::rgb(170, 220, 255), 1);
        s.cone({0, 0.17f, 0}, {0, 0.2f, 0}, 7.9f, 7.8f, 48, Color::rgb(196, 200, 208));
        // Three thin rings that divide the top into quarters of its radius: 7.8 * k / 4 gives
        // 1.95, 3.9 and 5.85. The loop stops at 3 because k = 4 would land on the rim. Each ring
        // rises 0.005 above the top, since surfaces at exactly the same height would flicker
        // against each other.
        for (int k = 1; k < 4; ++k) {
            const float r = 7.8f * static_cast<float>(k) / 4;
            s.cone({0, 0.2f, 0}, {0, 0.205f, 0}, r + 0.05f, r - 0.05f, 48, Color::rgb(170, 174, 184));
        }
        // addMesh has given the disc its renderer, so the pointer is used without a check. Three
        // settings have to change together: the shape, the size and the colour.
        auto& look = *disc.get<engine::MeshRenderer>();
        look.custom = s.done();
        // The shape is already modelled in world units. With the cylinder's size of 16 by 0.4 by
        // 16 left in place, it would be scaled a second time.
        look.size = {1, 1, 1};
        // White leaves the colours given to the cones as they are; the grey of the cylinder would
        // tint them.
        look.color = Color::white();
    }
    // Only the aircraft hang on this turntable. The disc is a child of the stand itself and does
    // not turn. At 14 degrees a second a turn takes a little under 26 seconds.
    GameObject& standTurn = kit::addObject(w, {.name = "stand turntable", .parent = &stand});
    standTurn.add<kit::Spin>().degreesPerSecond = 14;
    // The seven models share one place and start inactive, so nothing is on the stand until one of
    // them is switched on. The store gets them in players, whose index is the aircraft number.
    for (int i = 0; i < Store_Manager::kAircraft; ++i) {
        GameObject& model = kit::addObject(w, {.name = numbered("players", i),
                                               .parent = &standTurn,
                                               .position = {0, 2, 0},
                                               .rotation = {0, 150, 0},
                                               .active = false});
        kit::buildAircraftModel(w, model, kit::kAircraftLooks[i]);
        s.store.players.emplace_back(&model);
    }

    // The showcase camera: drags pan it round the showcase, and it drifts on its own.
    // It draws over the stand camera while the main panel is up.
    GameObject& look = kit::addObject(w, {.name = "Look_At", .position = kShowcaseLookAt});
    // The higher depth is what puts this camera's picture over the stand camera's. When it is
    // switched off along with the main panel, the stand camera's view is what remains.
    engine::Camera& showcaseCamera = kit::addCamera(
        w, {.name = "showcase camera", .position = kShowcaseCameraAt, .fieldOfView = 55, .depth = 1});
    auto& pan = showcaseCamera.gameObject().add<SmoothMouseLook>();
    pan.Look_At = &look;
    // Gives the camera its starting aim. Look_At stands at the same point, so the camera's first
    // direction and the target that SmoothMouseLook is given agree.
    showcaseCamera.gameObject().transform().lookAt(kShowcaseLookAt);

    // Each watcher ties one target to one screen: the showcase and its camera to the main panel,
    // the stand to the store. The watched pointers are read at this moment, so a screen that had
    // not been built yet would be recorded as null.
    auto& a = keeper.add<kit::ShowWhile>();
    a.target = &showcase;
    a.watched = s.menu.menu;
    auto& c = keeper.add<kit::ShowWhile>();
    c.target = &showcaseCamera.gameObject();
    c.watched = s.menu.menu;
    auto& b = keeper.add<kit::ShowWhile>();
    b.target = &stand;
    b.watched = s.menu.store_obj;
}

// ---- the main panel --------------------------------------------------------------------------

void buildMain(Scene& s) {
    // Has to run before the other screens. It fills menu.menu, which buildWorld reads, adds the
    // LastFlightControl that buildLevels looks up on the canvas, and puts its cash label first in
    // the store's list.
    World& w = s.w;
    // No size of its own and a full stretch in both directions: the screen takes the canvas's size
    // at any aspect ratio, and children anchored to its corners follow them. It draws no image, so
    // the showcase stays visible behind it.
    GameObject& menu = kit::addUi(
        w, {.name = "menu", .parent = s.canvas, .size = {0, 0}, .stretch = {1, 1}, .image = false});
    s.menu.menu = &menu;
    // The panel grows from 94 percent while the list and the title slide in. The buttons start at
    // x = -260 with a width of 320, so their right edge is 100 outside the left border; the title
    // starts 120 above the top edge. They end at 210 and kTitleY, the positions they are built
    // with below.
    addOpening(menu, kit::makeClip("menu_anim", 0.5f,
                                   {{"", AnimProperty::Scale, {{0, 0.94f}, {0.5f, 1}}},
                                    {"buttons", AnimProperty::PositionX, {{0, -260}, {0.5f, 210}}},
                                    {"title", AnimProperty::PositionY, {{0, 120}, {0.5f, kTitleY}}}}));

    kit::addText(w, {.name = "title",
                     .parent = &menu,
                     .anchor = {0, 1},
                     .position = {290, kTitleY},
                     .size = {520, kTitleSize},
                     .text = "VANTOREL",
                     .fontSize = static_cast<int>(kTitleSize),
                     .color = kit::kAccent,
                     .alignment = engine::TextAnchor::MiddleLeft,
                     .bold = true});
    GameObject& buttons = kit::addUi(w, {.name = "buttons",
                                         .parent = &menu,
                                         .anchor = {0, 0.5f},
                                         .position = {210, 0},
                                         .size = {320, 540},
                                         .image = false});
    // One row per button: the object's name, the label and the operation. The loop recognises PLAY
    // by its operation and not by its place in the table, so the rows can be reordered and the
    // larger size, the colour and the wider step stay with PLAY.
    struct Entry {
        const char* name;
        const char* label;
        void (Menu_Manager::*fn)();
    };
    const Entry entries[] = {
        {"play", "PLAY", &Menu_Manager::play},           {"store_View", "STORE", &Menu_Manager::store_View},
        {"setting", "SETTINGS", &Menu_Manager::setting}, {"share", "SHARE", &Menu_Manager::share},
        {"more", "MORE GAMES", &Menu_Manager::more},
    };
    // PLAY's top edge clear of the title's line above it; the list ends where it did, with
    // the replay button under it.
    float y = 164;
    // y is the centre of the next button. PLAY at 164 spans 212 to 116, and the step of 98 puts
    // STORE at 66 with its top at 110, a gap of 6. The others are 88 high and step 94, which gives
    // the same gap. The centres run 164, 66, -28, -122, -216, and y leaves the loop at -310.
    for (const Entry& e : entries) {
        menuButton(s,
                   {.name = e.name,
                    .parent = &buttons,
                    .position = {0, y},
                    .size = {280, e.fn == &Menu_Manager::play ? 96.0f : 88.0f},
                    .color = e.fn == &Menu_Manager::play ? kit::kGood : kit::kButton,
                    .label = e.label,
                    .labelSize = e.fn == &Menu_Manager::play ? 40 : 28},
                   e.fn);
        y -= e.fn == &Menu_Manager::play ? 98 : 94;
    }
    // Under the list, shown once a mission has been flown in the window build.
    auto& lastFlight = s.canvas->add<LastFlightControl>();
    // Placed from the y the loop leaves behind: -310 + 4 = -306, so its top edge is at -278, 18
    // below the end of MORE GAMES. A row added to the table pushes it down by one step. It starts
    // hidden, and LastFlightControl receives the object through replayButton.
    engine::Button& replay = kit::addButton(w, {.name = "ReplayLastFlight",
                                                .parent = &buttons,
                                                .position = {0, y + 4},
                                                .size = {280, 56},
                                                .color = kit::kPanel,
                                                .label = "REPLAY LAST FLIGHT",
                                                .labelSize = 24,
                                                .active = false});
    // The operation belongs to LastFlightControl and not to one of the two managers, so the button
    // is bound directly. The control sits on the canvas and not on the button, which lets it exist
    // while the button is inactive.
    replay.bind(lastFlight, &LastFlightControl::replayLastFlight);
    lastFlight.replayButton = &replay.gameObject();
    lastFlight.menuManager = &s.menu.gameObject();
    addTopBar(s, menu, 0, s.store.health_bars_menu);
}

// ---- the store screen ------------------------------------------------------------------------

void buildStore(Scene& s) {
    // Expects s.canvas, and s.views if the view buttons are wanted. It fills menu.store_obj, which
    // buildWorld and the EnableWhile in buildMenu watch afterwards.
    World& w = s.w;
    GameObject& store = kit::addUi(w, {.name = "store_obj",
                                       .parent = s.canvas,
                                       .size = {0, 0},
                                       .stretch = {1, 1},
                                       .image = false,
                                       .active = false});
    // Both managers get the same object: the menu as the screen it moves to and from, the store as
    // its own dialogue. A change of its active state through one of them is seen by the other, and
    // by the watchers that show the stand.
    s.menu.store_obj = &store;
    s.store.store_dialogue = &store;
    // The panel starts at 300, which puts its left edge 110 beyond the right border, and the strip
    // starts 160 below the bottom. They end at kInfoX and 80, the values they are built with; a
    // change to either position belongs in both places.
    addOpening(store,
               kit::makeClip("store_anim", 0.5f,
                             {{"info", AnimProperty::PositionX, {{0, 300}, {0.5f, kInfoX}}},
                              {"container_Slider", AnimProperty::PositionY, {{0, -160}, {0.5f, 80}}}}));

    menuButton(s,
               {.name = "storeToMenu",
                .parent = &store,
                .anchor = {0, 1},
                .position = {90, -40},
                .size = {140, 56},
                .label = "BACK"},
               &Menu_Manager::storeToMenu);
    // The store keeps the arrow's object, not the button component, hence the .gameObject() at the
    // end of the chain. With a width of 80 and the reach of 210, the inner edge of either arrow
    // stays 170 from the stand's centre.
    s.store.previous = &storeButton(s,
                                    {.name = "previous",
                                     .parent = &store,
                                     .anchor = {0.5f, 0.5f},
                                     .position = {kStandScreenX - kArrowReach, 40},
                                     .size = {80, 80},
                                     .sprite = "circle",
                                     .label = "<",
                                     .labelSize = 44},
                                    &Store_Manager::Previous_player)
                            .gameObject();
    s.store.next = &storeButton(s,
                                {.name = "next",
                                 .parent = &store,
                                 .anchor = {0.5f, 0.5f},
                                 .position = {kStandScreenX + kArrowReach, 40},
                                 .size = {80, 80},
                                 .sprite = "circle",
                                 .label = ">",
                                 .labelSize = 44},
                                &Store_Manager::Next_player)
                        .gameObject();

    // The stand camera's four views, also on buttons above the stand.
    if (s.views) {
        // The x values are offsets from kStandScreenX, 94 apart and mirrored about it: -141, -47,
        // 47, 141. The buttons are 64 wide, so 30 units lie between neighbours, and the row stays
        // centred over the stand if that constant changes.
        const struct {
            const char* name;
            const char* icon;
            float x;
            void (rotate_cam::*fn)();
        } views[] = {
            {"call_left", "icon:left", -141, &rotate_cam::call_left},
            {"call_up", "icon:up", -47, &rotate_cam::call_up},
            {"call_down", "icon:down", 47, &rotate_cam::call_down},
            {"call_right", "icon:right", 141, &rotate_cam::call_right},
        };
        for (const auto& v : views) {
            // The target is the rotate_cam on the stand camera, which is why this uses bound
            // directly and not one of the two manager helpers. No label is given; the icon added
            // as a child takes its place.
            engine::Button& b = bound(kit::addButton(w, {.name = v.name,
                                                         .parent = &store,
                                                         .anchor = {0.5f, 1},
                                                         .position = {kStandScreenX + v.x, -120},
                                                         .size = {64, 64},
                                                         .sprite = "circle"}),
                                      *s.views, v.fn);
            kit::addUi(w, {.name = std::string(v.name) + " icon",
                           .parent = &b.gameObject(),
                           .size = {36, 36},
                           .color = Color::white(),
                           .sprite = v.icon});
        }
    }

    // The panel on the right: ratings, price, buy or select, the boost. Its top clears a
    // banner at the top right, under the top bar.
    GameObject& info = kit::addUi(w, {.name = "info",
                                      .parent = &store,
                                      .anchor = {1, 0.5f},
                                      .position = {kInfoX, -14},
                                      .size = {kInfoWidth, 472},
                                      .color = kit::kPanel,
                                      .sprite = "rounded",
                                      .raycastTarget = true});
    s.store.plane_Name = &kit::addText(w, {.name = "plane_Name",
                                           .parent = &info,
                                           .anchor = {0.5f, 1},
                                           .position = {0, -30},
                                           .size = {380, 40},
                                           .text = kAircraftNames[0],
                                           .fontSize = 30,
                                           .color = kit::kAccent,
                                           .bold = true});
    // The store receives the full list so that it can change the label above, which starts with
    // the name of aircraft 0. The entries keep the table's order.
    s.store.plane_Names.assign(std::begin(kAircraftNames), std::end(kAircraftNames));
    // One row per rating, 56 units apart: 180, 124, 68 and 12 from the panel's middle. Each pass
    // adds one entry to Accessories_slider and one to Accessories_percent, so entry k of both
    // lists belongs to rating k.
    for (int k = 0; k < 4; ++k) {
        const float ry = 180 - k * 56.0f;
        kit::addText(w, {.name = kRatingNames[k],
                         .parent = &info,
                         .anchor = {0, 0.5f},
                         .position = {106, ry},
                         .size = {150, 30},
                         .text = kRatingNames[k],
                         .fontSize = 20,
                         .alignment = engine::TextAnchor::MiddleLeft});
        GameObject& bar = kit::addUi(w, {.name = numbered("Accessories_slider", k),
                                         .parent = &info,
                                         .anchor = {0, 0.5f},
                                         .position = {232, ry},
                                         .size = {110, 16},
                                         .color = Color{1, 1, 1, 0.15f},
                                         .sprite = "rounded"});
        // A read-out, not a control: no handle to grab.
        auto& slider = bar.add<engine::Slider>();
        // The range of 0 to 100 matches the percent label beside the bar, so the same number
        // serves as the slider's value and as the text.
        slider.minValue = 0;
        slider.maxValue = 100;
        slider.interactable = false;
        slider.showHandle = false;
        // The list takes the bar's object, so whoever sets the value has to fetch the Slider from
        // it.
        s.store.Accessories_slider.emplace_back(&bar);
        GameObject& pct = kit::addText(w, {.name = numbered("Accessories_percent", k),
                                           .parent = &info,
                                           .anchor = {1, 0.5f},
                                           .position = {-64, ry},
                                           .size = {80, 30},
                                           .text = "0 %",
                                           .fontSize = 20,
                                           .color = kit::kAccent,
                                           .alignment = engine::TextAnchor::MiddleRight,
                                           .bold = true})
                              .gameObject();
        s.store.Accessories_percent.emplace_back(&pct);
    }

    // Visible from the start while the price is hidden, which fits aircraft 0, the one shown first
    // and the one that needs no purchase. It covers -5 to -55 in the panel, just above SELECT,
    // which starts at -57, so the two can show together.
    GameObject& owned = kit::addText(w, {.name = "owned",
                                         .parent = &info,
                                         .position = {0, -30},
                                         .size = {300, 50},
                                         .text = "OWNED",
                                         .fontSize = 34,
                                         .color = kit::kGood,
                                         .bold = true})
                            .gameObject();
    s.store.owned = &owned;
    // Groups the price and the BUY button so that they appear and disappear as one. It spans -5 to
    // -135, the same area as OWNED and SELECT, so the container and those two are alternatives and
    // must not be shown at once.
    GameObject& price = kit::addUi(w, {.name = "price_container",
                                       .parent = &info,
                                       .position = {0, -70},
                                       .size = {380, 130},
                                       .image = false,
                                       .active = false});
    s.store.price_container = &price;
    s.store.plane_Price = &kit::addText(w, {.name = "plane_Price",
                                            .parent = &price,
                                            .position = {0, 35},
                                            .size = {300, 50},
                                            .text = "0 $",
                                            .fontSize = 36,
                                            .color = kit::kAccent,
                                            .bold = true});
    // A child of the price container and not of the panel: hiding the price also takes away the
    // way to buy, with no separate switch for the button.
    storeButton(s,
                {.name = "buy_plane",
                 .parent = &price,
                 .position = {0, -18},
                 .size = {220, 64},
                 .color = kit::kGood,
                 .label = "BUY"},
                &Store_Manager::buy_plane);
    // Named after the store's field select_to_level and not after the operation it calls, which is
    // select_level_dialogue. It starts hidden even though aircraft 0 is shown as owned; switching
    // it on is left to the store, which gets the object below.
    GameObject& select = storeButton(s,
                                     {.name = "select_to_level",
                                      .parent = &info,
                                      .position = {0, -92},
                                      .size = {240, 70},
                                      .color = kit::kGood,
                                      .label = "SELECT",
                                      .active = false},
                                     &Store_Manager::select_level_dialogue)
                             .gameObject();
    s.store.select_to_level = &select;
    storeButton(s,
                {.name = "purchase2Xftn",
                 .parent = &info,
                 .anchor = {0.5f, 0},
                 .position = {0, 48},
                 .size = {260, 56},
                 .color = kit::kAccent,
                 .label = "2X BOOST",
                 .labelSize = 26},
                &Store_Manager::purchase2Xftn);
    // Centred on the stand's column instead of the screen, so it stays clear of the panel on the
    // right. The text is a child, so the single switch on this box shows or hides both.
    GameObject& alert = kit::addUi(w, {.name = "alert_cash",
                                       .parent = &store,
                                       .position = {kStandScreenX, 230},
                                       .size = {440, 64},
                                       .color = kit::kDialog,
                                       .sprite = "rounded",
                                       .active = false});
    kit::addText(w, {.name = "alert_cash text",
                     .parent = &alert,
                     .size = {420, 60},
                     .text = "Not enough cash!",
                     .fontSize = 34,
                     .color = Color::rgb(255, 110, 95),
                     .bold = true});
    s.store.alert_cash = &alert;

    // The strip of all seven aircraft, a carousel with a stop per card: the card in focus
    // is the aircraft on the stand and grows, the others shrink.
    // The strip runs from the left edge to the panel at any window width.
    constexpr float kCardPitch = 160;
    // The negative width is added to the stretched width: on a canvas 1280 wide the strip is 1280
    // - 440 = 840 wide and runs from 20 to 860, with the panel starting at 880. The strip has an
    // inactive state of its own apart from the store screen's, and Menu_Manager gets it as
    // container_Slider.
    GameObject& strip = kit::addUi(w, {.name = "container_Slider",
                                       .parent = &store,
                                       .anchor = {0, 0},
                                       .position = {20, 80},
                                       .size = {-kStripRightGap, 120},
                                       .pivot = {0, 0.5f},
                                       .stretch = {1, 0},
                                       .color = kit::kPanel,
                                       .sprite = "rounded",
                                       .raycastTarget = true,
                                       .active = false});
    s.menu.container_Slider = &strip;
    // The content is the view's width plus a pitch per step, the cards spaced round its
    // middle: so each stop puts its card in the middle of the view, whatever its width.
    const float half = (Store_Manager::kAircraft - 1) * 0.5f;
    // For a view of width V the content is V + 6 * 160 = V + 960 wide. Card i lies at V/2 + 480 +
    // (i - 3) * 160, which is V/2 + 160 * i from the left. Scrolling by 160 * i therefore brings
    // it to V/2, the middle: card 0 at offset 0 and card 6 at the far end, 960.
    GameObject& content = kit::addUi(w, {.name = "content",
                                         .parent = &strip,
                                         .anchor = {0, 0.5f},
                                         .position = {0, 0},
                                         .size = {(Store_Manager::kAircraft - 1) * kCardPitch, 110},
                                         .pivot = {0, 0.5f},
                                         .stretch = {1, 0},
                                         .image = false});
    auto& scroll = strip.add<engine::ScrollRect>();
    scroll.content = content.get<engine::RectTransform>();
    auto& snap = strip.add<ScrollRectSnap>();
    // The number of stops must equal the number of cards, or the snap positions no longer fall on
    // the pitch the content is sized for.
    snap.screens = Store_Manager::kAircraft;
    // The callbacks are stored in the scroll view and run long after this function has returned.
    // They hold a handle and check it on each call, so a drag that comes after the snap component
    // is gone does nothing.
    engine::Handle<ScrollRectSnap> snapRef(&snap);
    // Despite its name, OnDrag is called from the begin event: it tells the snap that a finger has
    // taken hold. DragEnd is its partner, and the two must stay paired so that the snap learns
    // when it may take over again.
    scroll.onBeginDrag = [snapRef] {
        if (ScrollRectSnap* c = snapRef.get()) c->OnDrag();
    };
    scroll.onEndDrag = [snapRef] {
        if (ScrollRectSnap* c = snapRef.get()) c->DragEnd();
    };
    // The store has one handler without arguments per aircraft, so the loop needs this table to
    // find the one for card i. With a larger kAircraft the table would still compile and end in
    // null method pointers, so a new aircraft needs its handler added here.
    void (Store_Manager::*const picks[Store_Manager::kAircraft])() = {
        &Store_Manager::plane0_click, &Store_Manager::plane1_click, &Store_Manager::plane2_click,
        &Store_Manager::plane3_click, &Store_Manager::plane4_click, &Store_Manager::plane5_click,
        &Store_Manager::plane6_click,
    };
    // Collected from left to right and handed to the snap in reverse: with seven cards, aircraft i
    // ends up as items[6 - i]. Aircraft 0 at the left end is items[6], and the rightmost one is
    // items[0]. Code that turns a focused item into an aircraft has to undo this.
    std::vector<engine::Handle<engine::RectTransform>> cards;
    // With the middle index 3, the cards stand at (i - 3) * 160: -480, -320 and so on up to 480.
    // They are 150 wide, which leaves 10 units between neighbours at normal size.
    for (int i = 0; i < Store_Manager::kAircraft; ++i)
        cards.emplace_back(storeButton(s,
                                       {.name = numbered("plane", i) + "_click",
                                        .parent = &content,
                                        .position = {(i - half) * kCardPitch, 0},
                                        .size = {150, 96},
                                        .color = kit::kPanelLight,
                                        .label = kAircraftNames[i],
                                        .labelSize = 18},
                                       picks[i])
                               .gameObject()
                               .get<engine::RectTransform>());
    // The carousel counts its items from the right end: item 0 is in focus at position 1.
    snap.items.assign(cards.rbegin(), cards.rend());
    // The link between the two halves of the strip: it is given both the snap, which knows the
    // card in focus, and the store, which knows the aircraft.
    auto& follow = strip.add<kit::StoreCarousel>();
    follow.snap = &snap;
    follow.store = &s.store;

    addTopBar(s, store, 1, s.store.health_bars_Store);
}

// ---- the level selection ----------------------------------------------------------------------

/// The scene painted on a mission's picture: the ground with the runway, the sun or the
/// moon and clouds for its weather, and its caption on the ground.
void drawWeather(World& w, GameObject& picture, int look, const char* caption) {
    // Positions are measured from the middle of the picture, which is 360 by 230, so the visible
    // area reaches 180 to either side and 115 up and down. Later shapes lie over earlier ones, so
    // the order of the calls below is the order from back to front.
    const auto shape = [&](const char* name, Vec2 at, Vec2 size, Color color, const char* sprite) {
        kit::addUi(w, {.name = name,
                       .parent = &picture,
                       .position = at,
                       .size = size,
                       .color = color,
                       .sprite = sprite});
    };
    // A cloud is three overlapping circles, the largest last and raised by 14. Offsets and sizes
    // both grow with the scale, so the form stays the same. At scale 0.8 and {-90, 45} the left
    // circle lies at -90 - 20.8 = -110.8 and measures 41.6 by 32.
    const auto cloud = [&](Vec2 at, float scale, Color color) {
        shape("cloud", at + Vec2{-26 * scale, 0}, Vec2{52, 40} * scale, color, "circle");
        shape("cloud", at + Vec2{24 * scale, -2 * scale}, Vec2{56, 42} * scale, color, "circle");
        shape("cloud", at + Vec2{0, 14 * scale}, Vec2{60, 52} * scale, color, "circle");
    };
    // The values are those of the look field in the pictures table of buildLevels. A value other
    // than 0, 1 or 2 would get neither sun, moon nor clouds, just the daytime ground with the
    // runway and the caption.
    const bool night = look == 1, evening = look == 2;
    if (look == 0) shape("sun", {110, 50}, {70, 70}, Color::rgb(255, 225, 90), "circle");
    if (night) {
        shape("moon", {115, 55}, {54, 54}, Color::rgb(235, 235, 215), "circle");
        for (Vec2 at : {Vec2{-130, 80}, Vec2{-60, 60}, Vec2{20, 88}, Vec2{60, 40}, Vec2{150, 0}})
            shape("star", at, {12, 12}, Color{1, 1, 1, 0.8f}, "star");
    }
    // A low sun: it reaches down to -20 - 48 = -68, while the ground's top edge is at -45. The
    // ground is drawn afterwards and covers the lowest 23 units, which makes the sun look half
    // set. Drawing the ground earlier would lose that.
    if (evening) shape("sun", {-80, -20}, {96, 96}, Color::rgb(255, 110, 60), "circle");
    // Slightly transparent in both cases, so the sky, and the sun or moon where a cloud crosses
    // it, shows through a little.
    const Color cloudColor = night ? Color{0.55f, 0.6f, 0.7f, 0.8f} : Color{1, 1, 1, 0.85f};
    if (look == 0) cloud({-90, 45}, 0.8f, cloudColor);
    if (night || evening) {
        cloud({-70, 30}, 1.0f, cloudColor);
        cloud({70, 0}, 0.8f, cloudColor);
    }
    // The ground, the runway on it and the caption in front.
    const Color ground = night ? Color::rgb(30, 60, 40) : evening ? Color::rgb(90, 110, 50) : kit::kGrass;
    // Spans -45 down to -115, the bottom edge of the picture, over its full width. The runway lies
    // inside it from -59 to -73, and the caption's box starts at -73 just below, so the three fit
    // together without overlapping the text.
    shape("ground", {0, -80}, {360, 70}, ground, "rounded");
    shape("runway", {0, -66}, {300, 14}, kit::kRunway, "");
    kit::addText(w, {.name = std::string(caption) + " caption",
                     .parent = &picture,
                     .anchor = {0.5f, 0},
                     .position = {0, 24},
                     .size = {340, 36},
                     .text = caption,
                     .fontSize = 24,
                     .bold = true});
}

void buildLevels(Scene& s) {
    // Runs after buildMain, whose LastFlightControl it looks up on the canvas, and after
    // buildStore, so that its top bar becomes the third entry in the store's cash list.
    World& w = s.w;
    // Almost opaque and a target for touches itself, so the screens behind are barely seen and a
    // tap between the buttons does not reach them.
    GameObject& levels = kit::addUi(w, {.name = "levelsDialogue",
                                        .parent = s.canvas,
                                        .size = {0, 0},
                                        .stretch = {1, 1},
                                        .color = Color::rgb(14, 22, 40, 0.97f),
                                        .raycastTarget = true,
                                        .active = false});
    // Both managers hold this screen, since the player can arrive from either side: Menu_Manager
    // as levelsDialogue and Store_Manager as level.
    s.menu.levelsDialogue = &levels;
    s.store.level = &levels;
    addOpening(levels,
               kit::makeClip("levels_anim", 0.4f, {{"", AnimProperty::Scale, {{0, 0.85f}, {0.4f, 1}}}}));

    // Under the top bar, so that the energy and cash bar never covers it, even at 4:3.
    kit::addText(w, {.name = "levels title",
                     .parent = &levels,
                     .anchor = {0.5f, 1},
                     .position = {0, -98},
                     .size = {420, 40},
                     .text = "SELECT MISSION",
                     .fontSize = 30,
                     .bold = true});
    menuButton(s,
               {.name = "levelToMenu",
                .parent = &levels,
                .anchor = {0, 1},
                .position = {90, -40},
                .size = {140, 56},
                .label = "BACK"},
               &Menu_Manager::levelToMenu);

    // Both looks of a mission's tile are bound to missions[i], so the operation is the same
    // whichever of the two is up. The index is zero based while the method names count from 1.
    void (Menu_Manager::*const missions[Menu_Manager::kMissions])() = {
        &Menu_Manager::level1_Button, &Menu_Manager::level2_Button, &Menu_Manager::level3_Button,
        &Menu_Manager::level4_Button, &Menu_Manager::level5_Button, &Menu_Manager::level6_Button,
    };
    // The width of 6 * 120 = 720 holds one pitch per mission. The 6, the starting offset of -300
    // and the shared lock further down are written out by hand, so they have to follow if
    // kMissions changes.
    GameObject& row = kit::addUi(w, {.name = "mission buttons",
                                     .parent = &levels,
                                     .anchor = {0.5f, 1},
                                     .position = {0, -172},
                                     .size = {6 * 120.0f, 100},
                                     .image = false});
    for (int i = 0; i < Menu_Manager::kMissions; ++i) {
        // Tile centres run from -300 to -300 + 5 * 120 = 300, so the row is symmetric about its
        // parent's middle. The locks and the bests below repeat the same formula to line up with
        // the tiles.
        const Vec2 at{-300 + i * 120.0f, 0};
        const std::string label = std::to_string(i + 1);
        // A mission has two tiles on one spot: this plain one, visible at first, and the
        // highlighted one that follows. The list is called levels_disable_buttons, yet its buttons
        // are bound and can be tapped; the word refers to the look.
        GameObject& off = menuButton(s,
                                     {.name = numbered("level", i + 1) + "_Button",
                                      .parent = &row,
                                      .position = at,
                                      .size = {96, 84},
                                      .color = kit::kPanelLight,
                                      .label = label,
                                      .labelSize = 40},
                                     missions[i])
                              .gameObject();
        s.menu.levels_disable_buttons.emplace_back(&off);
        {
            // Slightly larger than the plain tile, 104 by 92 against 96 by 84, and added after it,
            // so it covers the plain one completely when switched on.
            GameObject& on = menuButton(s,
                                        {.name = numbered("levels_buttons", i),
                                         .parent = &row,
                                         .position = at,
                                         .size = {104, 92},
                                         .color = kit::kAccent,
                                         .label = label,
                                         .labelSize = 44,
                                         .active = false},
                                        missions[i])
                                 .gameObject();
            s.menu.levels_buttons.emplace_back(&on);
        }
    }
    // A lock on each tile the player cannot fly yet, over both looks; taps pass through,
    // so a locked mission can still be chosen to read about it.
    for (int i = 0; i < Menu_Manager::kMissions; ++i) {
        // Made in a loop of its own after the tiles, which puts the locks later among the row's
        // children and so in front of both looks. They are built visible; Menu_Manager gets them
        // in levels_locks, in mission order.
        GameObject& lock = kit::addUi(w, {.name = numbered("levels_locks", i),
                                          .parent = &row,
                                          .position = {-300 + i * 120.0f, 0},
                                          .size = {96, 84},
                                          .color = Color{0.05f, 0.07f, 0.12f, 0.6f},
                                          .sprite = "rounded"});
        kit::addUi(w, {.name = numbered("levels_locks", i) + " icon",
                       .parent = &lock,
                       .position = {26, 22},
                       .size = {34, 34},
                       .color = kit::kAccent,
                       .sprite = "icon:lock"});
        s.menu.levels_locks.emplace_back(&lock);
    }
    // Under each mission flown: its bests, the fastest time, the best landing and the
    // stars out of three.
    for (int i = 0; i < Menu_Manager::kMissions; ++i) {
        // Stored bests are counted from mission 1, the tiles from 0. They are read while the scene
        // is being built, so the figures are those of that moment.
        const MissionBests b = MissionBests::load(i + 1);
        // A mission without a time, stars or a landing gets no block at all. The landing is
        // compared with kNoLanding because it has its own value for "none". Names use the mission
        // index, so "levels_bests2" is mission 3 even if the ones before it were skipped.
        if (b.time == 0 && b.stars == 0 && b.landing == MissionBests::kNoLanding) continue;
        GameObject& bests = kit::addUi(w, {.name = numbered("levels_bests", i),
                                           .parent = &row,
                                           .position = {-300 + i * 120.0f, -84},
                                           .size = {116, 72},
                                           .image = false});
        // Stays an empty text when there is no time to format. The line is still added, so the
        // landing and the stars keep their height in the block.
        char time[24] = "";
        if (b.time > 0) MissionBests::formatTime(b.time, time, sizeof time);
        // Adds one text row to the block at height y. It captures bests and i by reference, which
        // is fine because it is used only within this pass of the loop.
        const auto line = [&](const char* what, const std::string& text, float y) {
            kit::addText(w, {.name = numbered("levels_bests", i) + " " + what,
                             .parent = &bests,
                             .position = {0, y},
                             .size = {116, 22},
                             .text = text,
                             .fontSize = 17,
                             .bold = true});
        };
        line("time", time, 24);
        line("landing", b.landing == MissionBests::kNoLanding ? "" : "LANDING " + std::to_string(b.landing),
             2);
        // Three stars are placed at -22, 0 and 22, and the first b.stars of them are lit: with two
        // stars, k = 0 and k = 1 take the accent colour and k = 2 stays faint. The faint ones show
        // how many are still to be won.
        for (int k = 0; k < 3; ++k)
            kit::addUi(w, {.name = numbered("levels_bests", i) + " star",
                           .parent = &bests,
                           .position = {-22 + k * 22.0f, -22},
                           .size = {20, 20},
                           .color = k < b.stars ? kit::kAccent : Color{1, 1, 1, 0.18f},
                           .sprite = "star"});
    }
    // Missions 4 to 6 sit under a lock until mission 3 has been flown.
    GameObject& lock = kit::addUi(w, {.name = "locked_levels",
                                      .parent = &row,
                                      .position = {60 + 120, 0},
                                      .size = {3 * 120.0f, 96},
                                      .color = Color{0, 0, 0, 0.55f},
                                      .sprite = "rounded"});
    kit::addText(w, {.name = "locked_levels text",
                     .parent = &lock,
                     .position = {0, -66}, // under the tiles, so their numbers stay readable
                     .size = {340, 30},
                     // It names its three tiles: a bare word centred under them read as
                     // mission 5's alone.
                     .text = "MISSIONS 4-6 LOCKED",
                     .fontSize = 22,
                     .color = kit::kAccent,
                     .bold = true});
    s.menu.locked_levels = &lock;

    // The selected mission: its picture, painted with the weather its description gives,
    // its number and the description.
    constexpr Color kNoon = Color::rgb(110, 170, 230), kNight = Color::rgb(30, 40, 80),
                    kEvening = Color::rgb(220, 130, 70);
    // The table drives both the sky colour and drawWeather. It has five rows against six mission
    // buttons, so plane_images is shorter than the button lists and a mission index must not be
    // used on it without a check.
    const struct {
        const char* caption;
        Color color;
        int look; // 0 clear noon, 1 cloudy night, 2 cloudy evening
    } pictures[5] = {
        {"CLEAR NOON", kNoon, 0},    {"CLOUDY NIGHT", kNight, 1}, {"CLOUDY EVENING", kEvening, 2},
        {"CLOUDY NIGHT", kNight, 1}, {"CLOUDY NIGHT", kNight, 1},
    };
    // The pictures lie on top of each other at one place and the first alone starts visible, which
    // goes with the starting "1" in level_Number_Text. Showing another means switching the old one
    // off as well.
    for (int i = 0; i < 5; ++i) {
        GameObject& picture = kit::addPicture(w, {.name = numbered("plane_images", i),
                                                  .parent = &levels,
                                                  .anchor = {0, 0.5f},
                                                  .position = {250, -60},
                                                  .size = {360, 230},
                                                  .color = pictures[i].color,
                                                  .active = i == 0});
        drawWeather(w, picture, pictures[i].look, pictures[i].caption);
        s.menu.plane_images.emplace_back(&picture);
    }
    s.menu.level_Number_Text = &kit::addText(w, {.name = "level_Number_Text",
                                                 .parent = &levels,
                                                 .anchor = {0, 0.5f},
                                                 .position = {110, 110},
                                                 .size = {90, 90},
                                                 .text = "1",
                                                 .fontSize = 64,
                                                 .color = kit::kAccent,
                                                 .bold = true});
    // Built without text; Menu_Manager gets the component and with it the job of filling it. The
    // box begins at 670 - 210 = 460, 30 units right of the picture, whose right edge is at 430.
    s.menu.missions_Text = &kit::addText(w, {.name = "missions_Text",
                                             .parent = &levels,
                                             .anchor = {0, 0.5f},
                                             .position = {670, -60},
                                             .size = {420, 230},
                                             .fontSize = 22,
                                             .alignment = engine::TextAnchor::UpperLeft});
    // The descriptions run the weather and the passengers together on one line, with a gap
    // between them: each is shown on a line of its own.
    s.menu.missions_Text->breakAtGaps = true;

    // The chosen aircraft's ratings, two by two under the picture, clear of the
    // description and of START at any width.
    for (int k = 0; k < 4; ++k) {
        // k % 2 picks the column and k / 2 the row, measured from the bottom left corner: k = 0
        // gives (40, 140), k = 1 (310, 140), k = 2 (40, 96) and k = 3 (310, 96). The label takes
        // the first 150 units of a cell and the value the next 90, so 30 of the 270 remain as a
        // gap.
        const float rx = 40 + (k % 2) * 270.0f, ry = 140 - (k / 2) * 44.0f;
        kit::addText(w, {.name = std::string(kRatingNames[k]) + " level",
                         .parent = &levels,
                         .anchor = {0, 0},
                         .position = {rx + 75, ry},
                         .size = {150, 30},
                         .text = kRatingNames[k],
                         .fontSize = 20,
                         .alignment = engine::TextAnchor::MiddleLeft});
        // The same rating order as in the store panel, so the store can write value k to entry k
        // of both lists.
        s.store.level_Accessories_percent.emplace_back(
            &kit::addText(w, {.name = numbered("level_Accessories_percent", k),
                              .parent = &levels,
                              .anchor = {0, 0},
                              .position = {rx + 195, ry},
                              .size = {90, 30},
                              .text = "0 %",
                              .fontSize = 20,
                              .color = kit::kAccent,
                              .bold = true})
                 .gameObject());
    }

    // START and the grey box below are two looks of one place, held by Menu_Manager as start_ and
    // start_disable. Exactly one of them should be active; at the start it is this one.
    GameObject& startOn = menuButton(s,
                                     {.name = "start",
                                      .parent = &levels,
                                      .anchor = {1, 0},
                                      .position = {-180, 70},
                                      .size = {260, 80},
                                      .color = kit::kGood,
                                      .label = "START",
                                      .labelSize = 40},
                                     &Menu_Manager::load_level)
                              .gameObject();
    s.menu.start_ = &startOn;
    // A plain box without a button: there is no operation behind it, so showing it in place of
    // START is what keeps a locked mission from being started here.
    GameObject& startOff = kit::addUi(w, {.name = "start_disable",
                                          .parent = &levels,
                                          .anchor = {1, 0},
                                          .position = {-180, 70},
                                          .size = {260, 80},
                                          .color = Color::rgb(90, 95, 105),
                                          .sprite = "rounded",
                                          .active = false});
    kit::addText(w, {.name = "start_disable label",
                     .parent = &startOff,
                     .size = {260, 80},
                     .text = "LOCKED",
                     .fontSize = 36,
                     .color = Color{1, 1, 1, 0.5f},
                     .bold = true});
    s.menu.start_disable = &startOff;
    // Over START, shown while the selected mission's best-time flight is kept.
    if (auto* lastFlight = s.canvas->get<LastFlightControl>()) {
        // The control was added by buildMain; without it there is nothing to bind to and the
        // button is left out. It spans 136 to 200 from the bottom, 26 above START, which ends at
        // 110. It starts hidden, and the control receives the object through watchBestButton.
        engine::Button& watch = kit::addButton(w, {.name = "WatchBest",
                                                   .parent = &levels,
                                                   .anchor = {1, 0},
                                                   .position = {-180, 168},
                                                   .size = {260, 64},
                                                   .color = kit::kPanel,
                                                   .label = "WATCH BEST",
                                                   .labelSize = 26,
                                                   .active = false});
        watch.bind(*lastFlight, &LastFlightControl::watchBestFlight);
        lastFlight->watchBestButton = &watch.gameObject();
    }

    addTopBar(s, levels, 2, s.store.health_bars_Levels);
}

// ---- settings, privacy, quit, loading ---------------------------------------------------------

void buildSettings(Scene& s) {
    World& w = s.w;
    // The dialogue comes in two parts. The root is what the manager switches and what carries the
    // opening clip; the panel is the box that holds the controls, and it is the part the clip
    // moves.
    kit::Dialogue d = kit::addDialogue(
        w, {.name = "settingDialogue", .parent = s.canvas, .title = "SETTINGS", .size = {620, 540}});
    s.menu.settingDialogue = d.root;
    addControlsPanel(w, *d.panel, *s.canvas);
    addOpening(*d.root,
               kit::makeClip("setting_anim 1", 0.4f,
                             {{"settingDialogue panel", AnimProperty::PositionY, {{0, -600}, {0.4f, 0}}}}));

    // The switches pass an argument, so they cannot use menuButton. Their lambdas copy this handle
    // and ask it on each click, because they live on in the buttons after s and this function are
    // gone.
    engine::Handle<Menu_Manager> mm(&s.menu);
    // Makes one half of a switch and returns its object. It is placed at the middle and moved by
    // the caller, and active tells which half is visible first. This lambda captures by reference
    // and is used only inside this function; the click it stores brings its own handle.
    auto toggle = [&](const char* name, const char* label, bool active, std::function<void()> click) {
        engine::Button& b = kit::addButton(w, {.name = name,
                                               .parent = d.panel,
                                               .position = {0, 0},
                                               .size = {270, 66},
                                               .label = label,
                                               .active = active});
        b.onClick = std::move(click);
        return &b.gameObject();
    };
    // The effects switch: the look shown says what is on; a tap asks for the other state.
    GameObject* on = toggle("soundOn", "SOUND: ON", true, [mm] {
        if (Menu_Manager* m = mm.get()) m->MenuSound_click(false);
    });
    GameObject* off = toggle("soundOff", "SOUND: OFF", false, [mm] {
        if (Menu_Manager* m = mm.get()) m->MenuSound_click(true);
    });
    // The two halves share one spot, so the manager must show one and hide the other. The rows of
    // the panel are 92 apart: effects at 150, music at 58, the ghost switch at -34 and PRIVACY at
    // -126. A new row needs the same step or the others moved.
    on->transform().localPosition = {0, 150, 0};
    off->transform().localPosition = {0, 150, 0};
    s.menu.soundOn = on;
    s.menu.soundOff = off;

    // The music switch: the menu shows the saved choice when it starts.
    GameObject* musicOn = toggle("musicOn", "MUSIC: ON", true, [mm] {
        if (Menu_Manager* m = mm.get()) m->MenuMusic_click(false);
    });
    GameObject* musicOff = toggle("musicOff", "MUSIC: OFF", false, [mm] {
        if (Menu_Manager* m = mm.get()) m->MenuMusic_click(true);
    });
    musicOn->transform().localPosition = {0, 58, 0};
    musicOff->transform().localPosition = {0, 58, 0};
    s.menu.musicOn = musicOn;
    s.menu.musicOff = musicOff;
    mission::addGhostSwitch(w, *d.panel, {0, -34});

    menuButton(s,
               {.name = "showPrivacy",
                .parent = d.panel,
                .position = {0, -126},
                .size = {300, 60},
                .label = "PRIVACY"},
               &Menu_Manager::showPrivacy);
    menuButton(s,
               {.name = "backToMenu",
                .parent = d.panel,
                .anchor = {0.5f, 0},
                .position = {0, 50},
                .size = {200, 60},
                .label = "BACK"},
               &Menu_Manager::backToMenu);

    // Made after the settings on the same canvas, so it lies in front when it is opened from
    // there.
    kit::Dialogue p = kit::addDialogue(w, {.name = "privacyPanel", .parent = s.canvas, .title = "PRIVACY"});
    s.menu.privacyPanel = p.root;
    kit::addText(w, {.name = "privacy text",
                     .parent = p.panel,
                     .position = {0, 80},
                     .size = {560, 130},
                     .text = "Vantorel keeps your progress on this device and sends nothing anywhere. "
                             "Its ads are its own: with your consent it remembers here which ones you "
                             "have seen, to show you the others first.",
                     .fontSize = 21});
    // Starts empty and is handed to Menu_Manager as a text component, not as an object, so the
    // manager can write the player's present answer into it directly.
    s.menu.consentAnswer = &kit::addText(w, {.name = "consentAnswer",
                                             .parent = p.panel,
                                             .position = {0, -5},
                                             .size = {560, 36},
                                             .text = "",
                                             .fontSize = 20,
                                             .color = kit::kAccent,
                                             .bold = true});
    menuButton(s,
               {.name = "changeConsent",
                .parent = p.panel,
                .position = {-140, -70},
                .size = {260, 60},
                .label = "CHANGE ANSWER"},
               &Menu_Manager::changeConsent);
    menuButton(s,
               {.name = "PrivacyPolicy",
                .parent = p.panel,
                .position = {140, -70},
                .size = {260, 60},
                .label = "FULL POLICY"},
               &Menu_Manager::PrivacyPolicy);
    menuButton(s,
               {.name = "hidePrivacy",
                .parent = p.panel,
                .anchor = {0.5f, 0},
                .position = {0, 50},
                .size = {200, 60},
                .label = "BACK"},
               &Menu_Manager::hidePrivacy);
}

void buildQuitAndLoading(Scene& s) {
    World& w = s.w;
    kit::Dialogue q = kit::addDialogue(
        w, {.name = "quitDialogue", .parent = s.canvas, .title = "QUIT?", .size = {520, 320}});
    s.menu.quitDialogue = q.root;
    // The clip scales the panel and not the root, so whatever belongs to the root outside the
    // panel keeps its full size while the box grows from 60 percent.
    addOpening(*q.root, kit::makeClip("quit_anim", 0.3f,
                                      {{"quitDialogue panel", AnimProperty::Scale, {{0, 0.6f}, {0.3f, 1}}}}));
    kit::addText(w, {.name = "quit text",
                     .parent = q.panel,
                     .position = {0, 20},
                     .size = {460, 50},
                     .text = "Do you want to leave the game?",
                     .fontSize = 26});
    menuButton(s,
               {.name = "yesButton",
                .parent = q.panel,
                .anchor = {0.5f, 0},
                .position = {-110, 60},
                .size = {180, 64},
                .color = kit::kBad,
                .label = "YES"},
               &Menu_Manager::yesButton);
    menuButton(s,
               {.name = "noButton",
                .parent = q.panel,
                .anchor = {0.5f, 0},
                .position = {110, 60},
                .size = {180, 64},
                .label = "NO"},
               &Menu_Manager::noButton);

    // The last thing added to this canvas, which puts it in front of the screens and of the
    // settings and quit dialogues built before it.
    GameObject& loading = kit::addLoading(w, {.parent = s.canvas, .textPosition = {0, 40}});
    engine::Text& count = kit::addText(w, {.name = "circularSilder",
                                           .parent = &loading,
                                           .position = {0, -30},
                                           .size = {200, 60},
                                           .text = "0",
                                           .fontSize = 44,
                                           .color = kit::kAccent,
                                           .bold = true});
    // The component sits on the overlay and writes to the number it is given here. The field is
    // spelled circularSilder and the text object carries the same spelling.
    loading.add<LoadingCircle>().circularSilder = &count;
    s.menu.loading = &loading;
}

// ---- the store's dialogs ---------------------------------------------------------------------

void buildStoreDialogs(Scene& s) {
    // The store's dialogs hang on a canvas of their own, drawn over the one with the screens. They
    // can be opened from the "+" buttons in the top bars of three different screens, so they must
    // not belong to any one of them.
    World& w = s.w;
    GameObject* parent = s.dialogs;

    kit::Dialogue boost = kit::addDialogue(w, {.name = "purchase2XDlg",
                                               .parent = parent,
                                               .title = "2X BOOST",
                                               .message = "Double the speed of the game\nin every mission.",
                                               .messagePosition = {0, 50},
                                               .messageSize = {560, 80}});
    s.store.purchase2XDlg = boost.root;
    // A fixed text. Unlike the refill's price further down it is not made from a constant, so it
    // has to be changed by hand together with the amount the store charges.
    kit::addText(w, {.name = "purchase2XDlg price",
                     .parent = boost.panel,
                     .position = {0, -40},
                     .size = {300, 50},
                     .text = "12500 $",
                     .fontSize = 36,
                     .color = kit::kAccent,
                     .bold = true});
    storeButton(s,
                {.name = "buyNow2X",
                 .parent = boost.panel,
                 .anchor = {0.5f, 0},
                 .position = {-110, 60},
                 .size = {190, 64},
                 .color = kit::kGood,
                 .label = "BUY"},
                &Store_Manager::buyNow2X);
    storeButton(s,
                {.name = "close2Xpurchse",
                 .parent = boost.panel,
                 .anchor = {0.5f, 0},
                 .position = {110, 60},
                 .size = {190, 64},
                 .label = "CLOSE"},
                &Store_Manager::close2Xpurchse);

    kit::Dialogue cash =
        kit::addDialogue(w, {.name = "inapp_cash_dialogue", .parent = parent, .title = "GET CASH"});
    // Store_Manager and Menu_Manager both hold this dialogue and the energy one below. They refer
    // to the same object, so closing it through one manager closes it for the other.
    s.store.inapp_cash_dialogue = cash.root;
    s.menu.inapp_cash_dialogue = cash.root;
    // The first of two pages in the same panel. They use the same area, so one gives way to the
    // other, and the store gets both objects to switch between them.
    GameObject& page1 = kit::addPage(
        w, {.name = "inappcashdlgData",
            .parent = cash.panel,
            .text = "Every mission you complete pays 1000 to 5000 $,\nmore for every checkpoint you pass.",
            .textY = 50,
            .textHeight = 110});
    storeButton(s,
                {.name = "inappcash2ndDlgFtn",
                 .parent = &page1,
                 .position = {-140, -50},
                 .size = {240, 60},
                 .label = "CASH PACKS"},
                &Store_Manager::inappcash2ndDlgFtn);
    // The cash offer: a watched video pays the store's cash gift.
    kit::grantAfterVideo(storeButton(s,
                                     {.name = "watchForCash",
                                      .parent = &page1,
                                      .position = {140, -50},
                                      .size = {240, 60},
                                      .color = kit::kGood,
                                      .label = "VIDEO: +10000 $"},
                                     &Store_Manager::Update_Cash),
                         s.store, &Store_Manager::Update_Cash);
    s.store.inappcashdlgData = &page1;
    GameObject& page2 = kit::addPage(
        w, {.name = "inappcashsecongDlgdata",
            .parent = cash.panel,
            .text = "Cash packs are not sold in this edition.\nFly and land to earn your next aircraft.",
            .textY = 30,
            .textHeight = 110});
    s.store.inappcashsecongDlgdata = &page2;
    engine::Text& notEnough = kit::addText(w, {.name = "notEnfText",
                                               .parent = cash.panel,
                                               .anchor = {0.5f, 1},
                                               .position = {0, -110},
                                               .size = {500, 40},
                                               .text = "Not enough cash",
                                               .fontSize = 28,
                                               .color = kit::kBad,
                                               .bold = true});
    // Switches off the text component and leaves the object active. The store receives the object,
    // so showing the message means enabling its Text; activating the object would change nothing.
    // It hangs on the panel and not on a page, so it can appear with either page.
    notEnough.setEnabled(false);
    s.store.notEnfText = &notEnough.gameObject();
    storeButton(s,
                {.name = "close_inapp_dialogue",
                 .parent = cash.panel,
                 .anchor = {0.5f, 0},
                 .position = {0, 50},
                 .size = {200, 60},
                 .label = "CLOSE"},
                &Store_Manager::close_inapp_dialogue);

    kit::Dialogue life =
        kit::addDialogue(w, {.name = "ad_life_dialogue", .parent = parent, .title = "ENERGY"});
    s.store.ad_life_dialogue = life.root;
    s.menu.ad_life_dialogue = life.root;
    // The first of three pages in the energy dialogue: the offers, the video for one bar and the
    // full refill. They share the panel's area like the cash pages, and the store holds all three.
    GameObject& offers = kit::addPage(w, {.name = "adlifeDlgData",
                                          .parent = life.panel,
                                          .text = "A bar comes back every six minutes.\nNeed it sooner?",
                                          .textY = 80,
                                          .textHeight = 80});
    storeButton(s,
                {.name = "get1EnergyBarFtn",
                 .parent = &offers,
                 .position = {-130, -20},
                 .size = {240, 64},
                 .label = "+1 BAR"},
                &Store_Manager::get1EnergyBarFtn);
    storeButton(s,
                {.name = "getfullEnergyFtn",
                 .parent = &offers,
                 .position = {130, -20},
                 .size = {240, 64},
                 .label = "FULL METER"},
                &Store_Manager::getfullEnergyFtn);
    s.store.adlifeDlgData = &offers;
    GameObject& one = kit::addPage(w, {.name = "proceed1EnergyBar",
                                       .parent = life.panel,
                                       .text = "Watch a short video for one bar.",
                                       .textY = 70,
                                       .textHeight = 60});
    // The operation is named twice: once to build the button and once as the reward that follows
    // the video. Both must name the same one, here and at the cash offer above.
    kit::grantAfterVideo(storeButton(s,
                                     {.name = "reward_life",
                                      .parent = &one,
                                      .position = {0, -20},
                                      .size = {260, 64},
                                      .color = kit::kGood,
                                      .label = "WATCH"},
                                     &Store_Manager::reward_life),
                         s.store, &Store_Manager::reward_life);
    s.store.proceed1EnergyBar = &one;
    // The full refill's confirmation: the price, then BUY or CANCEL.
    const std::string price = std::to_string(Store_Manager::kFullEnergyPrice) + " $";
    // The question and the BUY label take their amount from the same string, made from
    // kFullEnergyPrice, so a new price changes both together.
    GameObject& full = kit::addPage(w, {.name = "proceedfullEnergy",
                                        .parent = life.panel,
                                        .text = "Fill the whole meter now for " + price + "?",
                                        .textY = 70,
                                        .textHeight = 60});
    storeButton(s,
                {.name = "buy_life_inapp",
                 .parent = &full,
                 .position = {-130, -20},
                 .size = {240, 64},
                 .color = kit::kGood,
                 .label = "BUY: " + price},
                &Store_Manager::buy_life_inapp);
    // Cancelling the refill clicks and closes the dialog.
    engine::Button& cancel = kit::addButton(w, {.name = "close_Purchase_life_dialogue",
                                                .parent = &full,
                                                .position = {130, -20},
                                                .size = {240, 64},
                                                .label = "CANCEL"});
    // Cancel makes two calls, and bind takes a single method, so it gets a lambda. As with the
    // switches in the settings, the lambda holds a handle and does nothing once the store is gone.
    engine::Handle<Store_Manager> sm(&s.store);
    cancel.onClick = [sm] {
        if (Store_Manager* m = sm.get()) {
            m->close_Purchase_life_dialogue();
            m->close_ad_life_dialogue();
        }
    };
    s.store.proceedfullEnergy = &full;
    // Belongs to the panel and not to a page, so it stays available whichever of the three pages
    // is up.
    storeButton(s,
                {.name = "close_ad_life_dialogue",
                 .parent = life.panel,
                 .anchor = {0.5f, 0},
                 .position = {0, 50},
                 .size = {200, 60},
                 .label = "CLOSE"},
                &Store_Manager::close_ad_life_dialogue);
}

} // namespace

// Builds the scene in an order that matters. The camera, its rotate_cam and the two managers come
// first, because the Scene refers to them; then the canvas, then the screens from back to front;
// then the second canvas with the store's dialogs; and the 3D world last, since its watchers need
// finished screens. Objects belong to the world, so the local references may go when this returns.
void buildMenu(World& w) {
    // Keeps the ad banners under the top bar, so that the cash label, the energy meter and their
    // buttons stay uncovered.
    kit::keepBannersBelow(kit::kMenuTopBar);
    const kit::SoundPlayer player = kit::addSoundPlayer(w);
    PlaySound& sound = *player.player;

    // The stand camera sits on a rig at the stand; the orbit clips turn the rig, so the
    // stand stays where it is on the screen while the view swings round it.
    GameObject& rig = kit::addObject(w, {.name = "camera_obj", .position = kStandAt});
    const float swing = 2.0f; // each clip well inside the 2.5 s before the next one starts
    // Each clip turns the rig about one axis and starts from 0, the resting view, so a swing
    // begins there and not at the angle the last one reached. The clips are registered by name,
    // and these names have to stay as they are for whoever plays them.
    auto& orbit = rig.add<engine::Animation>();
    orbit.addClip(
        kit::makeClip("camera_rot_left", swing, {{"", AnimProperty::RotationY, {{0, 0}, {swing, 55}}}}));
    orbit.addClip(
        kit::makeClip("camera_rot_right", swing, {{"", AnimProperty::RotationY, {{0, 0}, {swing, -55}}}}));
    orbit.addClip(
        kit::makeClip("camera_rot_up", swing, {{"", AnimProperty::RotationX, {{0, 0}, {swing, 28}}}}));
    // Much smaller than the swing upwards because the camera starts low. Turning the offset down
    // by 8 degrees leaves it about 4.5 * cos 8 - 24 * sin 8 = 1.1 above the rig; beyond roughly 10
    // degrees it would sink below the stand's origin.
    orbit.addClip(
        kit::makeClip("camera_rot_down", swing, {{"", AnimProperty::RotationX, {{0, 0}, {swing, -8}}}}));
    // A child of the rig, so its place and tilt are relative to the stand and turn with it.
    // kStandScreenX depends on this offset, tilt and field of view: a change here moves the stand
    // on the canvas, and the arrows, view buttons and alert need the new value.
    engine::Camera& camera = kit::addCamera(w, {.name = "Main Camera",
                                                .parent = &rig,
                                                .position = kStandCameraOffset,
                                                .rotation = {6, 0, 0},
                                                .fieldOfView = 55,
                                                .tag = "MainCamera"});
    auto& views = camera.gameObject().add<rotate_cam>();
    // The component lives on the camera but is given the rig to turn. Turning the camera itself
    // would sweep the stand out of the view instead of circling it.
    views.camera_obj = &rig;

    GameObject& storeObj = w.create("Store_Manager");
    auto& store = storeObj.add<Store_Manager>();
    GameObject& menuObj = w.create("Menu_Manager");
    auto& menu = menuObj.add<Menu_Manager>();
    menu.appStoreLink = "https://vantorel.example.com/app";
    menu.moreGamesLink = "https://vantorel.example.com/games";
    menu.privacyPolicyLink = "https://vantorel.example.com/privacy";
    // The price's index is the aircraft number, as in players and plane_Names, so the three lists
    // must keep the same length and order.
    store.prices_Val.assign(kPrices.begin(), kPrices.end());

    // Only the first three members are given here; the pointers start as null and are set as their
    // objects come into being. The managers must exist by now, since the Scene holds them by
    // reference.
    Scene s{w, menu, store};
    s.views = &views;
    GameObject& canvas = kit::addCanvas(w, "UI", 0);
    s.canvas = &canvas;
    // Backgrounds behind the panels; the sky and the aircraft show through them.
    GameObject& bgMenu = kit::addUi(w, {.name = "bg_Menu_Sprite",
                                        .parent = &canvas,
                                        .anchor = {0, 0.5f},
                                        .position = {210, 0},
                                        .size = {420, engine::Screen::kCanvasHeight},
                                        .color = Color{0, 0, 0, 0.25f}});
    // A band along the bottom, 140 high, behind the strip, which spans 20 to 140. Its width is the
    // canvas's plus 0. It starts hidden while the main panel's background is visible, matching the
    // screen that opens first.
    GameObject& bgStore = kit::addUi(w, {.name = "bg_Store_Sprite",
                                         .parent = &canvas,
                                         .anchor = {0.5f, 0},
                                         .position = {0, 70},
                                         .size = {0, 140},
                                         .stretch = {1, 0},
                                         .color = Color{0, 0, 0, 0.3f},
                                         .active = false});
    menu.bg_Menu_Sprite = &bgMenu;
    menu.bg_Store_Sprite = &bgStore;

    // The first three calls fill the store's cash list by appending, so their order has to match
    // the slots 0, 1 and 2. The order also sets what lies in front, as later children of the
    // canvas cover earlier ones.
    buildMain(s);
    buildStore(s);
    buildLevels(s);
    buildSettings(s);
    buildQuitAndLoading(s);
    // The higher order, 5 against 0, draws this canvas over the first one, so a dialog covers
    // whichever screen it was opened from.
    GameObject& dialogs = kit::addCanvas(w, "Dialogs", 5);
    s.dialogs = &dialogs;
    buildStoreDialogs(s);
    // menuObj serves as the keeper: it carries the watchers for the showcase, its camera and the
    // stand, next to the one for the swipes added below.
    buildWorld(s, menuObj);
    // Swipes swing the stand camera only while the store is up.
    auto& storeViews = menuObj.add<kit::EnableWhile>();
    // The target is the rotate_cam component and not the camera's object. With the store closed
    // the swipes are ignored, while the camera stays active and goes on drawing.
    storeViews.target = &views;
    storeViews.watched = menu.store_obj;

    sound.camera = &camera.gameObject();
    sound.awakeAudioSources = {player.music};
    kit::setUiSounds(sound);
}

} // namespace app
