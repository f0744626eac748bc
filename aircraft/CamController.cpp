/*
 * Captures the local angles once in start() and writes them back on each low frame.
 */
#include "aircraft/CamController.h"

void CamController::start() {
    startPos = transform().localEulerAngles();
}

void CamController::update() {
    if (transform().position().y <= 20) transform().setLocalEulerAngles(startPos);
}

void CamController::fields(engine::Fields& f) {
    f("startPos", startPos);
}
