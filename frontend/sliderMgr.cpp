/*
 * Registers the shared levelIndex by name as a static field.
 */
#include "frontend/sliderMgr.h"

void sliderMgr::staticFields(engine::Fields& f) {
    f("levelIndex", levelIndex);
}
