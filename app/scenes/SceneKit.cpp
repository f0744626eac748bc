#include "app/scenes/SceneKit.h"

#include "audio/MyAudioSettings.h"
#include "audio/PlaySound.h"
#include "engine/physics/Physics.h"

#include <memory>

namespace app::kit {

using engine::MeshKind;
using engine::MeshRenderer;

GameObject& addObject(engine::World& w, const ObjectDef& d) {
    GameObject& o = w.create(d.name, d.parent);
    o.transform().localPosition = d.position;
    o.transform().setLocalEulerAngles(d.rotation);
    if (!d.tag.empty()) o.tag = d.tag;
    if (!d.active) o.setActive(false);
    return o;
}

GameObject& addMesh(engine::World& w, const MeshDef& d) {
    GameObject& o = addObject(
        w,
        {.name = d.name, .parent = d.parent, .position = d.position, .rotation = d.rotation, .tag = d.tag});
    auto& m = o.add<MeshRenderer>(d.mesh, d.size, d.color);
    m.castsShadow = d.shadow;
    if (d.collider) o.add<engine::BoxCollider>(d.size, Vec3{}, d.trigger);
    if (!d.active) o.setActive(false);
    return o;
}

GameObject& addVolume(engine::World& w, const VolumeDef& d) {
    GameObject& o = addObject(w, {.name = d.name, .parent = d.parent, .position = d.position, .tag = d.tag});
    o.add<engine::BoxCollider>(d.size, Vec3{}, true);
    if (!d.active) o.setActive(false);
    return o;
}

engine::Camera& addCamera(engine::World& w, const CameraDef& d) {
    GameObject& o = addObject(
        w,
        {.name = d.name, .parent = d.parent, .position = d.position, .rotation = d.rotation, .tag = d.tag});
    auto& c = o.add<engine::Camera>();
    c.fieldOfView = d.fieldOfView;
    c.depth = d.depth;
    c.setEnabled(d.enabled);
    return c;
}

engine::AudioClipPtr clip(const std::string& name) {
    if (engine::AudioSystem* a = engine::AudioSystem::current()) return a->clip(name);
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    return c;
}

engine::AudioSource& addSource(GameObject& on, const SourceDef& d) {
    auto& s = on.add<engine::AudioSource>();
    if (!d.clip.empty()) s.clip = clip(d.clip);
    s.loop = d.loop;
    s.volume = d.volume;
    s.mute = d.mute;
    s.spatial = d.spatial;
    return s;
}

SoundPlayer addSoundPlayer(engine::World& w) {
    w.create("MyAudioSettings").add<MyAudioSettings>();
    GameObject& o = w.create("PlaySound");
    SoundPlayer sp;
    sp.player = &o.add<PlaySound>();
    sp.music = &addSource(o, {.clip = "music", .loop = true, .volume = 0.35f});
    return sp;
}

void setUiSounds(PlaySound& p) {
    p.buttonClickSound = clip("buttonClickSound");
    p.menubtnClickSound = clip("menubtnClickSound");
    p.storebtnClickSound = clip("storebtnClickSound");
    p.levelbtnClickSound = clip("levelbtnClickSound");
    p.dialogInsound = clip("dialogInsound");
    p.dialogoutsound = clip("dialogoutsound");
}

engine::ClipPtr makeClip(std::string name, float length, std::vector<CurveDef> curves,
                         engine::WrapMode wrap) {
    auto c = std::make_shared<engine::AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->wrap = wrap;
    for (auto& cd : curves) c->curves.push_back({std::move(cd.path), cd.property, std::move(cd.keys)});
    return c;
}

// ---- UI ----------------------------------------------------------------------------------

GameObject& addCanvas(engine::World& w, const std::string& name, int sortOrder) {
    GameObject& o = w.create(name);
    o.add<engine::Canvas>().sortOrder = sortOrder;
    o.add<engine::RectTransform>(Vec2{0.5f, 0.5f},
                                 Vec2{engine::Screen::canvasWidth(), engine::Screen::kCanvasHeight});
    return o;
}

GameObject& addUi(engine::World& w, const UiDef& d) {
    GameObject& o = w.create(d.name, d.parent);
    o.add<engine::RectTransform>(d.anchor, d.size, d.pivot).stretch = d.stretch;
    o.transform().localPosition = {d.position.x, d.position.y, 0};
    if (d.image) {
        auto& img = o.add<engine::Image>(d.color, d.sprite);
        img.raycastTarget = d.raycastTarget;
    }
    if (!d.tag.empty()) o.tag = d.tag;
    if (!d.active) o.setActive(false);
    return o;
}

engine::Text& addText(engine::World& w, const TextDef& d) {
    UiDef rect = rectOf(d);
    rect.image = false;
    GameObject& o = addUi(w, rect);
    auto& t = o.add<engine::Text>(d.text, d.fontSize);
    t.color = d.color;
    t.alignment = d.alignment;
    t.bold = d.bold;
    if (!d.active) o.setActive(false);
    return t;
}

Looks addLooks(engine::World& w, engine::Button& button, const LooksDef& d) {
    GameObject& parent = button.gameObject();
    Looks l;
    l.off = &addText(w, {.name = d.offName,
                         .parent = &parent,
                         .size = d.size,
                         .text = d.offText,
                         .fontSize = d.offFontSize,
                         .bold = true})
                 .gameObject();
    l.on = &addText(w, {.name = d.onName,
                        .parent = &parent,
                        .size = d.size,
                        .text = d.onText,
                        .fontSize = d.onFontSize,
                        .color = kAccent,
                        .bold = true,
                        .active = false})
                .gameObject();
    return l;
}

engine::Button& addButton(engine::World& w, const ButtonDef& d) {
    UiDef rect = rectOf(d);
    rect.color = d.color;
    rect.sprite = d.sprite;
    rect.raycastTarget = true;
    GameObject& o = addUi(w, rect);
    auto& b = o.add<engine::Button>();
    if (!d.label.empty())
        addText(w, {.name = d.name + " label",
                    .parent = &o,
                    .size = d.size,
                    .text = d.label,
                    .fontSize = d.labelSize,
                    .bold = true});
    if (!d.active) o.setActive(false);
    return b;
}

Dialogue addDialogue(engine::World& w, const DialogueDef& d) {
    // A dim full-screen backing that also keeps taps off the flight controls below.
    GameObject& o = addUi(w, {.name = d.name,
                              .parent = d.parent,
                              .size = {0, 0},
                              .stretch = {1, 1},
                              .color = Color{0, 0, 0, 0.45f},
                              .raycastTarget = true});
    GameObject& panel = addUi(
        w, {.name = d.name + " panel", .parent = &o, .size = d.size, .color = kDialog, .sprite = "rounded"});
    addText(w, {.name = d.name + " title",
                .parent = &panel,
                .anchor = {0.5f, 1},
                .position = {0, -50},
                .size = {d.size.x - 40, 60},
                .text = d.title,
                .fontSize = 44,
                .color = d.titleColor,
                .bold = true});
    if (!d.message.empty())
        addText(w, {.name = d.name + " text",
                    .parent = &panel,
                    .position = d.messagePosition,
                    .size = d.messageSize,
                    .text = d.message,
                    .fontSize = d.messageFontSize});
    if (!d.active) o.setActive(false);
    return {&o, &panel};
}

GameObject& addLoading(engine::World& w, const LoadingDef& d) {
    GameObject& o = addUi(w, {.name = "loading",
                              .parent = d.parent,
                              .size = {0, 0},
                              .stretch = {1, 1},
                              .color = Color::rgb(12, 18, 32),
                              .raycastTarget = true,
                              .active = false});
    addText(w, {.name = "loading text",
                .parent = &o,
                .position = d.textPosition,
                .size = {400, 60},
                .text = "LOADING...",
                .fontSize = 40,
                .bold = true});
    return o;
}

// ---- aircraft models -------------------------------------------------------------------------

AircraftParts buildAircraftModel(engine::World& w, GameObject& root, const AircraftLook& a) {
    AircraftParts parts;
    parts.root = &root;
    const float half = a.length * 0.5f;
    const Color glass = Color::rgb(60, 90, 120);
    const Color dark = Color::rgb(40, 40, 45);

    GameObject& body = addMesh(w, {.name = "fuselage",
                                   .parent = &root,
                                   .position = {0, -0.9f, 0},
                                   .size = {a.bodyWidth, 1.4f, a.length * 0.78f},
                                   .color = a.body,
                                   .shadow = true});
    body.layer = kHullLayer;
    addMesh(w, {.name = "nose",
                .parent = &body,
                .position = {0, -0.05f, a.length * 0.39f + 0.55f},
                .rotation = {90, 0, 0},
                .mesh = MeshKind::Cone,
                .size = {a.bodyWidth, 1.1f, 1.3f},
                .color = a.body});
    addMesh(w, {.name = "tailcone",
                .parent = &body,
                .position = {0, 0.2f, -a.length * 0.39f - 0.8f},
                .rotation = {-90, 0, 0},
                .mesh = MeshKind::Cone,
                .size = {a.bodyWidth * 0.8f, 1.6f, 0.9f},
                .color = a.body});
    addMesh(w, {.name = "stripe",
                .parent = &body,
                .position = {0, 0.05f, 0},
                .size = {a.bodyWidth + 0.02f, 0.18f, a.length * 0.7f},
                .color = a.trim})
        .layer = kHullLayer;
    parts.cockpit = &addMesh(w, {.name = "canopy",
                                 .parent = &body,
                                 .position = {0, 0.75f, a.length * 0.18f},
                                 .size = {a.bodyWidth * 0.8f, 0.5f, 1.8f},
                                 .color = glass});
    parts.cockpit->layer = kHullLayer;

    const float wingY = a.highWing ? -0.25f : -1.45f;
    addMesh(w, {.name = "wing",
                .parent = &root,
                .position = {0, wingY, a.length * 0.05f},
                .size = {a.span, 0.16f, 2.0f},
                .color = a.wing});
    addMesh(w, {.name = "wingtip_l",
                .parent = &root,
                .position = {-a.span * 0.5f, wingY, a.length * 0.05f},
                .size = {0.2f, 0.2f, 1.2f},
                .color = a.trim});
    addMesh(w, {.name = "wingtip_r",
                .parent = &root,
                .position = {a.span * 0.5f, wingY, a.length * 0.05f},
                .size = {0.2f, 0.2f, 1.2f},
                .color = a.trim});

    const float tailZ = -half + 0.5f;
    const float finTop = a.tTail ? 1.05f : 0.1f;
    addMesh(w, {.name = "fin",
                .parent = &root,
                .position = {0, -0.1f, tailZ},
                .size = {0.16f, 1.8f, 1.4f},
                .color = a.trim});
    addMesh(w, {.name = "stabiliser",
                .parent = &root,
                .position = {0, finTop - 0.4f, tailZ},
                .size = {a.span * 0.34f, 0.12f, 1.0f},
                .color = a.wing});

    if (a.twinEngine) {
        for (float side : {-1.0f, 1.0f}) {
            GameObject& nacelle =
                addMesh(w, {.name = side < 0 ? "engine_l" : "engine_r",
                            .parent = &root,
                            .position = {side * a.span * 0.26f, wingY - 0.1f, a.length * 0.12f},
                            .rotation = {90, 0, 0},
                            .mesh = MeshKind::Cylinder,
                            .size = {0.7f, 2.2f, 0.7f},
                            .color = a.body});
            GameObject& prop = addMesh(w, {.name = "propeller",
                                           .parent = &nacelle,
                                           .position = {0, 1.2f, 0},
                                           .rotation = {-90, 0, 0},
                                           .size = {2.2f, 0.18f, 0.06f},
                                           .color = dark});
            if (!parts.propeller) parts.propeller = &prop;
        }
    } else {
        parts.propeller = &addMesh(w, {.name = "propeller",
                                       .parent = &root,
                                       .position = {0, -0.95f, half + 0.85f},
                                       .size = {2.6f, 0.2f, 0.06f},
                                       .color = dark});
    }

    // The wheels: their bottoms rest on y = -2, the height the floor holds the aircraft at.
    GameObject& gear = addObject(w, {.name = "gear", .parent = &root});
    parts.gear = &gear;
    const struct {
        Vec3 at;
        float strut;
    } wheels[] = {
        {{0, -1.75f, half * 0.7f}, 0.25f}, {{-1.2f, -1.75f, -0.2f}, 0.3f}, {{1.2f, -1.75f, -0.2f}, 0.3f}};
    for (const auto& wh : wheels) {
        addMesh(w, {.name = "strut",
                    .parent = &gear,
                    .position = {wh.at.x, wh.at.y + wh.strut, wh.at.z},
                    .size = {0.12f, wh.strut * 2, 0.12f},
                    .color = dark});
        addMesh(w, {.name = "wheel",
                    .parent = &gear,
                    .position = wh.at,
                    .rotation = {0, 0, 90},
                    .mesh = MeshKind::Cylinder,
                    .size = {0.5f, 0.22f, 0.5f},
                    .color = dark});
    }
    return parts;
}

} // namespace app::kit
