#include "aircraft/rayCast.h"

void rayCast::staticFields(engine::Fields& f) {
    f("isWater", isWater);
}
