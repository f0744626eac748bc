#include "app/scenes/AdsKit.h"

#include "ads/GDPRScript.h"
#include "ads/GoogleAdMobController.h"
#include "app/scenes/SceneKit.h"
#include "engine/platform/Ads.h"
#include "engine/ui/Ui.h"

namespace app::kit {

void keepBannersBelow(float topBar) {
    engine::ads::MobileAds::setTopInset(topBar);
}

void addAdController(engine::World& w, bool withConsent) {
    // The menu's top bar (energy and cash) runs along the top edge: banners sit below it.
    keepBannersBelow(kMenuTopBar);
    engine::GameObject& o = w.create("GoogleAdMobController");
    auto& ads = o.add<GoogleAdMobController>();
    // The network's test units stand in for ours: the offline SDK fills every unit the same way.
    ads.isTesting = true;
    // A medium rectangle, when a control asks for one, sits bottom right, where the main
    // menu and the settings have nothing. Over a screen with controls in that corner (the
    // store's buttons, Start, a flight's throttle) the network leaves it out.
    ads.bottomRightbigbanner = true;
    // The ad break sits just under the interstitial itself, over every scene.
    engine::GameObject& canvas = addCanvas(w, "adBreakCanvs", 950);
    canvas.transform().setParent(&o.transform());
    auto& dim = canvas.add<engine::Image>(engine::Color{0, 0, 0, 0.85f});
    dim.raycastTarget = true;
    addText(w, {.name = "adBreak title",
                .parent = &canvas,
                .position = {0, 30},
                .size = {900, 80},
                .text = "AD BREAK",
                .fontSize = 60,
                .color = kAccent,
                .bold = true});
    addText(w, {.name = "adBreak line",
                .parent = &canvas,
                .position = {0, -40},
                .size = {900, 50},
                .text = "A short ad is coming up. Thanks for flying with us.",
                .fontSize = 28});
    canvas.setActive(false);
    ads.adBreakCanvs = &canvas;
    // The consent question is asked from the controller's object, which outlives the
    // splash: a form still loading when the menu comes is shown there.
    if (withConsent) w.create("GDPRScript", &o).add<GDPRScript>();
}

} // namespace app::kit
