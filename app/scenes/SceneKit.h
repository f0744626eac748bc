// Building blocks for scene builders: scenery meshes, UI widgets, sound sources, animation
// clips and the aircraft models, each made from a small `...Def` with defaults.
//
//   kit::addMesh(w, {.name = "runway", .position = {0, 0.05f, 130}, .size = {40, 0.1f, 320},
//                    .color = kit::kRunway, .tag = "Environment", .collider = true});
#pragma once

#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

#include <cstdint>
#include <string>
#include <vector>

class PlaySound;

namespace app::kit {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---- palette -----------------------------------------------------------------------------
inline constexpr Color kGrass = Color::rgb(96, 150, 72);
inline constexpr Color kRunway = Color::rgb(58, 60, 66);
inline constexpr Color kMarking = Color::rgb(235, 235, 225);
inline constexpr Color kPanel = Color::rgb(18, 28, 48, 0.86f);
inline constexpr Color kPanelLight = Color::rgb(40, 60, 96, 0.92f);
/// Dialogue panels are near opaque: the aircraft and scenery behind must not show through
/// the text.
inline constexpr Color kDialog = Color::rgb(20, 30, 52, 0.985f);
inline constexpr Color kAccent = Color::rgb(255, 180, 40);
inline constexpr Color kGood = Color::rgb(80, 200, 120);
inline constexpr Color kBad = Color::rgb(230, 70, 60);
inline constexpr Color kButton = Color::rgb(30, 110, 200, 0.95f);

// ---- scene objects -----------------------------------------------------------------------

struct ObjectDef {
    std::string name{};
    GameObject* parent = nullptr;
    Vec3 position{};   ///< local to the parent
    Vec3 rotation{};   ///< local Euler angles, degrees
    std::string tag{}; ///< "" keeps "Untagged"
    bool active = true;
};
GameObject& addObject(engine::World& w, const ObjectDef& d);

struct MeshDef {
    std::string name{};
    GameObject* parent = nullptr;
    Vec3 position{};
    Vec3 rotation{};
    engine::MeshKind mesh = engine::MeshKind::Box;
    Vec3 size{1, 1, 1};
    Color color = Color::white();
    std::string tag{};
    /// A box collider the size of the mesh (solid, or a trigger volume).
    bool collider = false;
    bool trigger = false;
    bool shadow = false;
    bool active = true;
};
GameObject& addMesh(engine::World& w, const MeshDef& d);
/// A mesh drawn unlit, as bright by night as by day: lamps, beacons, lit frames.
GameObject& addGlow(engine::World& w, const MeshDef& d);

/// A trigger volume with no mesh.
struct VolumeDef {
    std::string name{};
    GameObject* parent = nullptr;
    Vec3 position{};
    Vec3 size{1, 1, 1};
    std::string tag{};
    bool active = true;
};
GameObject& addVolume(engine::World& w, const VolumeDef& d);

struct CameraDef {
    std::string name{};
    GameObject* parent = nullptr;
    Vec3 position{};
    Vec3 rotation{};
    float fieldOfView = 60;
    std::string tag{};
    bool enabled = true;
    float depth = 0;
};
engine::Camera& addCamera(engine::World& w, const CameraDef& d);

// ---- sound -----------------------------------------------------------------------------

/// A clip by file name under assets/audio (shared through the scene's AudioSystem; a
/// bare named clip when the world has none, as in some tests).
engine::AudioClipPtr clip(const std::string& name);

struct SourceDef {
    std::string clip{};
    bool loop = false;
    float volume = 1;
    bool mute = false;
    bool spatial = false;
};
engine::AudioSource& addSource(GameObject& on, const SourceDef& d);

/// The scene's sound player and its music loop.
struct SoundPlayer {
    PlaySound* player = nullptr;
    engine::AudioSource* music = nullptr;
};
/// The sound settings, then the sound player with its music loop. Both go first in a scene:
/// their creation steps load the sound switches and set the player's link before anyone
/// plays a sound.
SoundPlayer addSoundPlayer(engine::World& w);
/// The clicks and the dialogue sounds of every screen with buttons.
void setUiSounds(PlaySound& p);

// ---- animation -----------------------------------------------------------------------------

struct CurveDef {
    std::string path{};
    engine::AnimProperty property;
    std::vector<engine::Keyframe> keys{};
};
engine::ClipPtr makeClip(std::string name, float length, std::vector<CurveDef> curves,
                         engine::WrapMode wrap = engine::WrapMode::Once);

// ---- UI ----------------------------------------------------------------------------------

/// A canvas root filling the screen.
GameObject& addCanvas(engine::World& w, const std::string& name, int sortOrder = 0);

struct UiDef {
    std::string name{};
    GameObject* parent = nullptr;
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    /// Fractions of the parent's size added to `size` (RectTransform::stretch).
    Vec2 stretch{0, 0};
    /// Colour of the image; Color::clear() with `image` false makes a bare rectangle.
    Color color = kPanel;
    std::string sprite{};
    bool image = true;
    bool raycastTarget = false;
    std::string tag{};
    bool active = true;
};
GameObject& addUi(engine::World& w, const UiDef& d);

/// The place and size of any widget's def as a bare UiDef, for widgets built on addUi.
template <class D> UiDef rectOf(const D& d) {
    return {.name = d.name, .parent = d.parent, .anchor = d.anchor, .position = d.position, .size = d.size};
}

struct TextDef {
    std::string name{};
    GameObject* parent = nullptr;
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{300, 50};
    /// Fractions of the parent's size added to `size`, as for UiDef.
    Vec2 stretch{0, 0};
    std::string text{};
    int fontSize = 28;
    Color color = Color::white();
    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter;
    bool bold = false;
    bool active = true;
};
engine::Text& addText(engine::World& w, const TextDef& d);

struct ButtonDef {
    std::string name{}; ///< after the operation it calls
    GameObject* parent = nullptr;
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{220, 70};
    Color color = kButton;
    std::string sprite = "rounded";
    std::string label{};
    int labelSize = 28;
    bool active = true;
};
engine::Button& addButton(engine::World& w, const ButtonDef& d);

/// The two captions of a toggle button, named after the fields that hold them: the one it
/// normally shows, and the accent-coloured one for switched on (hidden at first).
struct LooksDef {
    std::string offName{}, onName{};
    std::string offText{}, onText{};
    Vec2 size{112, 40};
    int offFontSize = 24, onFontSize = 24;
};
struct Looks {
    GameObject* off = nullptr;
    GameObject* on = nullptr;
};
Looks addLooks(engine::World& w, engine::Button& button, const LooksDef& d);

/// A dialogue panel with a title and maybe a message, hidden or shown.
struct DialogueDef {
    std::string name{};
    GameObject* parent = nullptr;
    std::string title{};
    Vec2 size{620, 440};
    /// Where the panel sits on the screen: its centre at `position` from `anchor`.
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{};
    Color titleColor = Color::white();
    /// Plain text under the title, as "<name> text"; none when empty.
    std::string message{};
    Vec2 messagePosition{};
    Vec2 messageSize{560, 40};
    int messageFontSize = 26;
    bool active = false;
};
struct Dialogue {
    GameObject* root = nullptr;  ///< the full-screen backing, switched on and off
    GameObject* panel = nullptr; ///< where its buttons and texts go
};
Dialogue addDialogue(engine::World& w, const DialogueDef& d);

/// The loading overlay: hidden until a scene load starts, it keeps taps off the screen below.
struct LoadingDef {
    GameObject* parent = nullptr;
    Vec2 textPosition{}; ///< of its "LOADING..." line
};
GameObject& addLoading(engine::World& w, const LoadingDef& d);

// ---- aircraft models -------------------------------------------------------------------------

/// The look of one low-poly aircraft. Origin at the centre of the fuselage's underside
/// plus `groundClearance`: resting at height 2 puts the wheels on the ground.
struct AircraftLook {
    Color body = Color::white();
    Color trim = kAccent;
    Color wing = Color::rgb(220, 225, 230);
    float length = 9;
    float span = 11;
    float bodyWidth = 1.3f;
    bool twinEngine = false;
    bool highWing = false;
    bool tTail = false;
    /// The paint scheme: 0 a cheatline along the cabin, 1 two-tone (the trim below the
    /// cheatline), 2 sport (trim nose and a band sweeping up to the tail).
    int livery = 0;
};

/// The seven aircraft of the store, in store order. The first five are the models that fly
/// in the missions; 5 and 6 fly model 4 there.
inline constexpr int kAircraftModels = 7;
inline constexpr AircraftLook kAircraftLooks[kAircraftModels] = {
    {.body = Color::rgb(236, 236, 240), .trim = Color::rgb(220, 60, 50), .length = 8, .span = 10},
    {.body = Color::rgb(250, 205, 60),
     .trim = Color::rgb(40, 40, 50),
     .length = 8.5f,
     .span = 11,
     .highWing = true,
     .livery = 2},
    {.body = Color::rgb(70, 130, 210),
     .trim = Color::rgb(245, 245, 245),
     .length = 9,
     .span = 12,
     .twinEngine = true,
     .highWing = true},
    {.body = Color::rgb(200, 70, 60),
     .trim = Color::rgb(250, 220, 90),
     .length = 9.5f,
     .span = 12.5f,
     .tTail = true,
     .livery = 2},
    {.body = Color::rgb(60, 70, 80),
     .trim = Color::rgb(90, 220, 200),
     .length = 11,
     .span = 13,
     .bodyWidth = 1.5f,
     .twinEngine = true,
     .tTail = true},
    {.body = Color::rgb(170, 30, 35),
     .trim = Color::rgb(25, 25, 30),
     .length = 11,
     .span = 13,
     .bodyWidth = 1.5f,
     .twinEngine = true,
     .tTail = true,
     .livery = 1},
    {.body = Color::rgb(225, 185, 70),
     .trim = Color::rgb(250, 250, 250),
     .length = 11.5f,
     .span = 13.5f,
     .bodyWidth = 1.5f,
     .twinEngine = true,
     .tTail = true,
     .livery = 1},
};

/// Render layers of an aircraft (GameObject::layer). The cockpit camera sits inside the
/// hull, so it leaves the hull out and shows the interior; every outside view does the
/// opposite.
inline constexpr int kCockpitLayer = 1;
inline constexpr int kHullLayer = 2;
inline constexpr uint32_t kOutsideViewMask = ~(1u << kCockpitLayer);
inline constexpr uint32_t kCockpitViewMask = ~(1u << kHullLayer);

struct AircraftParts {
    GameObject* root = nullptr;
    GameObject* fuselage = nullptr;
    GameObject* gear = nullptr;      ///< the wheels, animated by the gear clips
    GameObject* propeller = nullptr; ///< the first propeller (or nullptr for jets)
    GameObject* cockpit = nullptr;   ///< seat position for the cockpit camera
};
/// The model under `root` (which keeps its own pose); the wheels touch y = -2.
AircraftParts buildAircraftModel(engine::World& w, GameObject& root, const AircraftLook& look);
/// Where the model's wing tip (`side` -1 left, 1 right) and its tail end are, in the
/// root's units: the navigation lights sit there.
Vec3 wingTipOf(const AircraftLook& look, float side);
Vec3 tailEndOf(const AircraftLook& look);

} // namespace app::kit
