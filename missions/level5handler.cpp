#include "missions/level5handler.h"

void level5handler::fields(engine::Fields& f) {
    f("rescueBoatText", rescueBoatText);
    f("fadingImg", fadingImg);
    f("missionCompleteImg", missionCompleteImg);
    f("popupImg", popupImg);
    f("racePlanes", racePlanes);
    f("racePlaneCounter", racePlaneCounter);
}

void level5handler::staticFields(engine::Fields& f) {
    f("instance", instance);
    f("fadein", fadein);
    f("fadeout", fadeout);
}
