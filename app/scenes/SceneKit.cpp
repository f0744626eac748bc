/*
 * Turns the small defs into live world objects: scenery, cameras, sound sources, animation clips
 * and UI. Scene objects start in addObject and UI widgets in addUi; the other builders call one of
 * these, add their own components and hand back a reference or pointer the caller can go on
 * adjusting. Larger widgets are built from smaller ones, so a dialogue is two addUi rectangles
 * with addText children. Where a def has an `active` flag, a builder that adds components to its
 * own object switches that object off only after adding them.
 */
#include "app/scenes/SceneKit.h"

#include "audio/MyAudioSettings.h"
#include "audio/PlaySound.h"
#include "engine/physics/Physics.h"

#include <memory>

namespace app::kit {

using engine::MeshKind;
using engine::MeshRenderer;

GameObject& addObject(engine::World& w, const ObjectDef& d) {
    // Position and rotation are set after the parent is known, since both are local to it. An
    // empty tag is skipped, not written, so the object keeps the tag it was created with.
    GameObject& o = w.create(d.name, d.parent);
    o.transform().localPosition = d.position;
    o.transform().setLocalEulerAngles(d.rotation);
    if (!d.tag.empty()) o.tag = d.tag;
    if (!d.active) o.setActive(false);
    return o;
}

GameObject& addGlow(engine::World& w, const MeshDef& d) {
    GameObject& o = addMesh(w, d);
    // addMesh has just added the renderer, so the lookup finds one even when the def asked for an
    // inactive object.
    o.get<MeshRenderer>()->unlit = true;
    return o;
}

GameObject& addMesh(engine::World& w, const MeshDef& d) {
    // `active` is left out of this def on purpose: addObject would switch the object off at once,
    // before the renderer and collider are on it. The check at the end does it instead.
    GameObject& o = addObject(
        w,
        {.name = d.name, .parent = d.parent, .position = d.position, .rotation = d.rotation, .tag = d.tag});
    auto& m = o.add<MeshRenderer>(d.mesh, d.size, d.color);
    m.castsShadow = d.shadow;
    // The collider takes the mesh's size and sits centred on the object, whatever the mesh kind.
    // `trigger` counts only together with `collider`; alone it does nothing.
    if (d.collider) o.add<engine::BoxCollider>(d.size, Vec3{}, d.trigger);
    if (!d.active) o.setActive(false);
    return o;
}

GameObject& addVolume(engine::World& w, const VolumeDef& d) {
    GameObject& o = addObject(w, {.name = d.name, .parent = d.parent, .position = d.position, .tag = d.tag});
    // The final `true` makes the box a trigger. With no renderer added, the volume is never drawn
    // by this object.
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
    // A camera is switched by its component, not its object, so anything else on or under a
    // disabled camera's object stays active.
    c.setEnabled(d.enabled);
    return c;
}

engine::AudioClipPtr clip(const std::string& name) {
    // With an audio system the lookup is left to it. Without one, each call makes a new clip that
    // holds just the name, so two calls with the same name give two different clips and comparing
    // pointers does not work there.
    if (engine::AudioSystem* a = engine::AudioSystem::current()) return a->clip(name);
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    return c;
}

engine::AudioSource& addSource(GameObject& on, const SourceDef& d) {
    auto& s = on.add<engine::AudioSource>();
    // An empty name leaves the source without an assigned clip, for callers that choose one later.
    if (!d.clip.empty()) s.clip = clip(d.clip);
    s.loop = d.loop;
    s.volume = d.volume;
    s.mute = d.mute;
    s.spatial = d.spatial;
    return s;
}

SoundPlayer addSoundPlayer(engine::World& w) {
    // The settings object must be created before the player; swapping these two lines changes the
    // order of their creation steps.
    w.create("MyAudioSettings").add<MyAudioSettings>();
    GameObject& o = w.create("PlaySound");
    SoundPlayer sp;
    sp.player = &o.add<PlaySound>();
    // The music source shares the player's object. It is only set up here: nothing in this
    // function starts it.
    sp.music = &addSource(o, {.clip = "music", .loop = true, .volume = 0.35f});
    return sp;
}

void setUiSounds(PlaySound& p) {
    // Each clip name repeats its field's name exactly, odd spelling and capitals included, because
    // the name is what finds the sound.
    p.buttonClickSound = clip("buttonClickSound");
    p.menubtnClickSound = clip("menubtnClickSound");
    p.storebtnClickSound = clip("storebtnClickSound");
    p.levelbtnClickSound = clip("levelbtnClickSound");
    p.dialogInsound = clip("dialogInsound");
    p.dialogoutsound = clip("dialogoutsound");
}

engine::ClipPtr makeClip(std::string name, float length, std::vector<CurveDef> curves,
                         engine::WrapMode wrap) {
    // The curves arrive by value, so their paths and keys can be moved into the clip without
    // copying the keyframes again. A caller that still needs its vector passes it as an lvalue and
    // keeps it intact.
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
    // The canvas width is read once, when the canvas is built; the height is a constant. Later
    // code that changes the width has to update this rectangle too.
    o.add<engine::RectTransform>(Vec2{0.5f, 0.5f},
                                 Vec2{engine::Screen::canvasWidth(), engine::Screen::kCanvasHeight});
    return o;
}

GameObject& addUi(engine::World& w, const UiDef& d) {
    GameObject& o = w.create(d.name, d.parent);
    // `stretch` adds to `size`, so a full-parent cover is size {0, 0} with stretch {1, 1}; leaving
    // the default size of 100 would make it 100 units too large each way.
    o.add<engine::RectTransform>(d.anchor, d.size, d.pivot).stretch = d.stretch;
    o.transform().localPosition = {d.position.x, d.position.y, 0};
    // Without an image, the def's colour, sprite and raycastTarget have no effect.
    if (d.image) {
        auto& img = o.add<engine::Image>(d.color, d.sprite);
        img.raycastTarget = d.raycastTarget;
    }
    if (!d.tag.empty()) o.tag = d.tag;
    if (!d.active) o.setActive(false);
    return o;
}

engine::Text& addText(engine::World& w, const TextDef& d) {
    // rectOf carries over name, parent, anchor, position and size only. The image must be turned
    // off by hand, or the text would get the default panel colour behind it, and `active` waits
    // until the Text component is on.
    UiDef rect = rectOf(d);
    rect.image = false;
    rect.stretch = d.stretch;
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
    // Both captions have the default anchor and position, so they lie on top of each other at the
    // button's centre. Whoever toggles the button must hide one when showing the other.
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
    // UiDef leaves raycastTarget off by default; a button needs it on for its image to receive
    // taps.
    rect.raycastTarget = true;
    GameObject& o = addUi(w, rect);
    auto& b = o.add<engine::Button>();
    // The label is a child with the button's own size, so its text is centred over the whole face.
    // An empty label creates no child, which suits buttons that use addLooks or a sprite.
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
    // The panel is a child of the backing, so switching the backing switches everything. `anchor`
    // and `position` apply to the panel alone; the backing keeps covering its parent.
    GameObject& panel = addUi(w, {.name = d.name + " panel",
                                  .parent = &o,
                                  .anchor = d.anchor,
                                  .position = d.position,
                                  .size = d.size,
                                  .color = kDialog,
                                  .sprite = "rounded"});
    // The title is 40 narrower than the panel, 20 free on each side: a width of 620 gives 580. Its
    // centre is 50 from the panel's top edge and its height is 60, so it takes up the strip from
    // 20 to 80.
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
    // Only the backing is switched off. The panel and texts keep their own active state and need
    // no separate switching when the dialogue opens.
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
    // The overlay is already inactive here, while the text is created active, so activating the
    // returned root is all a caller has to do.
    addText(w, {.name = "loading text",
                .parent = &o,
                .position = d.textPosition,
                .size = {400, 60},
                .text = "LOADING...",
                .fontSize = 40,
                .bold = true});
    return o;
}

} // namespace app::kit
