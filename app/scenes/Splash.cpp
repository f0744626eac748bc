// Scene 0, the splash: the game's name over the sky, then the menu after a few seconds.
// A tap skips the wait: the black fader comes up and loads the menu in the background,
// showing how far it has got.
#include "app/SceneList.h"
#include "app/scenes/AdsKit.h"
#include "app/scenes/SceneKit.h"
#include "audio/MyAudioSettings.h"
#include "engine/anim/Animation.h"
#include "engine/ui/Ui.h"
#include "frontend/LoadingCircle.h"
#include "frontend/SplashLoadScene.h"
#include "frontend/SplashManager.h"

namespace app {

using engine::AnimProperty;
using engine::Color;
using engine::GameObject;

void buildSplash(engine::World& w) {
    // The sound switches are loaded here, before any scene plays a sound.
    w.create("MyAudioSettings").add<MyAudioSettings>();
    // The ads start here, with the consent form, and stay for the whole run.
    kit::addAdController(w, true);
    kit::addCamera(
        w, {.name = "Main Camera", .position = {0, 4, -20}, .rotation = {-8, 0, 0}, .tag = "MainCamera"});
    kit::addMesh(w, {.name = "floor",
                     .position = {0, -0.5f, 200},
                     .mesh = engine::MeshKind::Plane,
                     .size = {800, 1, 800},
                     .color = kit::kGrass});

    const float cw = engine::Screen::canvasWidth(), ch = engine::Screen::kCanvasHeight;
    GameObject& canvas = kit::addCanvas(w, "UI", 0);
    GameObject& title =
        kit::addUi(w, {.name = "title", .parent = &canvas, .size = {cw, 260}, .image = false});
    auto& anim = title.add<engine::Animation>();
    anim.addClip(kit::makeClip("splash_in", 1.2f,
                               {{"", AnimProperty::Scale, {{0, 0.8f}, {1.2f, 1}}},
                                {"name", AnimProperty::ColorAlpha, {{0, 0}, {0.8f, 1}}}}));
    anim.playAutomatically = true;
    kit::addText(w, {.name = "name",
                     .parent = &title,
                     .position = {0, 40},
                     .size = {900, 140},
                     .text = "VANTOREL",
                     .fontSize = 120,
                     .color = kit::kAccent,
                     .bold = true});
    kit::addText(w, {.name = "tagline",
                     .parent = &title,
                     .position = {0, -60},
                     .size = {900, 50},
                     .text = "Take off. Fly the route. Land it.",
                     .fontSize = 30});

    engine::Text& count = kit::addText(w, {.name = "circularSilder",
                                           .parent = &canvas,
                                           .anchor = {0.5f, 0},
                                           .position = {0, 70},
                                           .size = {200, 50},
                                           .text = "0",
                                           .fontSize = 30,
                                           .color = Color{1, 1, 1, 0.7f}});
    count.gameObject().add<LoadingCircle>().circularSilder = &count;

    // The fader is its own canvas, so that it can outlive the splash until the menu is in.
    GameObject& fader = kit::addCanvas(w, "faderBlackGO", 10);
    fader.add<engine::Image>(Color::black());
    fader.get<engine::Image>()->raycastTarget = true;
    engine::Text& percent = kit::addText(w, {.name = "loading_Text",
                                             .parent = &fader,
                                             .size = {300, 60},
                                             .text = "0",
                                             .fontSize = 40,
                                             .color = kit::kAccent,
                                             .bold = true});
    fader.add<SplashManager>().loading_Text = &percent;
    fader.setActive(false);

    GameObject& splashObj = w.create("SplashLoadScene");
    auto& splash = splashObj.add<SplashLoadScene>();
    splash.loadTimer = 3;
    splash.SceneName = "Menu";
    splash.faderBlackGO = &fader;

    // A tap anywhere skips the wait; the fader's own loader takes over from the timer.
    engine::Button& skip = kit::addButton(
        w,
        {.name = "StartFadeIn", .parent = &canvas, .size = {cw, ch}, .color = Color::clear(), .sprite = ""});
    engine::Handle<SplashLoadScene> h(&splash);
    skip.onClick = [h] {
        SplashLoadScene* s = h.get();
        if (!s || (s->faderBlackGO && s->faderBlackGO->activeSelf())) return;
        s->cancelInvoke();
        s->StartFadeIn();
    };
}

} // namespace app
