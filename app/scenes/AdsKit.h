// The ad controller's object, which survives scene loads, with its ad-break overlay.
#pragma once

#include "engine/core/World.h"

namespace app::kit {

/// How far down from the top edge (canvas units) each screen's own top bar reaches: the
/// menu's energy and cash with their "+" buttons (down to 75), a flight's VIEW, camera and
/// pause buttons.
inline constexpr float kMenuTopBar = 80;
inline constexpr float kFlightTopBar = 104;

/// Banners at the top of the screen sit below `topBar`, also those already showing.
void keepBannersBelow(float topBar);

/// The controller and its overlay; `withConsent` also adds the consent form's behaviour.
void addAdController(engine::World& w, bool withConsent);

} // namespace app::kit

#include "ads/GoogleAdMobController.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

namespace app::kit {

/// The button grants `fn` of `target` only for a rewarded ad watched to its end. A scene
/// built without the ad controller (a test of the scene alone) grants at once.
template <class T> void grantAfterVideo(engine::Button& b, T& target, void (T::*fn)()) {
    engine::Handle<T> h(&target);
    b.onClick = [h, fn] {
        auto grant = [h, fn] {
            if (T* t = h.get()) (t->*fn)();
        };
        if (GoogleAdMobController* ad = GoogleAdMobController::_instance.get())
            ad->watchRewarded(grant, nullptr);
        else
            grant();
    };
}

} // namespace app::kit
