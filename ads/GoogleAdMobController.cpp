#include "ads/GoogleAdMobController.h"

void GoogleAdMobController::fields(engine::Fields& f) {
    f("pauseCounter", pauseCounter);
    f("backCounter", backCounter);
}

void GoogleAdMobController::operations(engine::Operations& o) {
    o("ShowInterstitialAd", [this] { ShowInterstitialAd(); });
    o("ShowBannerAd", [this] { ShowBannerAd(); });
    o("HideBannerAd", [this] { HideBannerAd(); });
}

void GoogleAdMobController::staticFields(engine::Fields& f) {
    f("_instance", _instance);
}
