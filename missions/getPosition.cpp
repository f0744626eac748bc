#include "missions/getPosition.h"

getPosition& getPosition::classDefault() {
    static getPosition fallback;
    return fallback;
}

engine::Handle<getPosition> getPosition::instance1 = &getPosition::classDefault();

void getPosition::onDestroy() {
    // A link to a destroyed revive reads as the class default again, not as nothing.
    if (instance1.get() == this) instance1 = &classDefault();
}

void getPosition::fields(engine::Fields& f) {
    f("isRevive", isRevive);
    f("isCounter", isCounter);
}

void getPosition::staticFields(engine::Fields& f) {
    f("instance1", instance1);
}
