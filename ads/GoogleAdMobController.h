// The persistent ad controller.
//
// STAND-IN: the link and the operations the level flow calls, all doing nothing yet;
// the link stays empty until the controller is placed in a scene with the ads work.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <functional>
#include <vector>

class GoogleAdMobController : public engine::Behaviour {
    ENGINE_COMPONENT(GoogleAdMobController)
public:
    /// Pauses so far in this run; the level flow counts them for its every-second-pause rule.
    int32_t pauseCounter = 0;
    /// Returns to the main menu so far in this run (the menu counts them).
    int32_t backCounter = 0;
    /// Called when the player has earned a rewarded ad's reward; scenes connect the
    /// operations that grant it (the energy bar of the out-of-energy alert, the revive).
    std::vector<std::function<void()>> OnUserEarnedRewardEvent;

    static inline engine::Handle<GoogleAdMobController> _instance;

    void ShowInterstitialAd() {}
    void ShowBannerAd() {}
    void HideBannerAd() {}

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);
};
