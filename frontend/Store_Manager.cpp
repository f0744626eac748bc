#include "frontend/Store_Manager.h"

void Store_Manager::staticFields(engine::Fields& f) {
    f("plane_number", plane_number);
    f("instance", instance);
}
