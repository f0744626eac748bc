#include "aircraft/plane_activator.h"

void plane_activator::fields(engine::Fields& f) {
    f("isTime_Based", isTime_Based);
    f("missionTime", missionTime);
}

void plane_activator::staticFields(engine::Fields& f) {
    f("instance", instance);
}
