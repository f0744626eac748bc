#include "frontend/LoadingCircle.h"

#include "engine/core/Time.h"

#include <cmath>
#include <string>

void LoadingCircle::start() {
    if (circularSilder) circularSilder->setEnabled(true);
    temploadingtime = 0.2f;
}

void LoadingCircle::update() {
    engine::Text* label = circularSilder.get();
    if (!label || !label->enabled()) return;
    // Summed in double: 240 float frames of 1/60 s add up to 3.9999969, and the count
    // would read 99 on the frame the four-second wait ends.
    counted += engine::Time::deltaTime;
    loadingTime = static_cast<float>(counted);
    temploadingtime = loadingTime * 0.125f;
    // Truncated toward zero; the count has no upper limit.
    temploadtime = static_cast<int32_t>(std::trunc(temploadingtime * 200));
    label->text = std::to_string(temploadtime);
}

void LoadingCircle::fields(engine::Fields& f) {
    f("circularSilder", circularSilder);
    f("loadingTime", loadingTime);
    f("temploadingtime", temploadingtime);
    f("temploadtime", temploadtime);
}
