/*
 * Applies the six field amounts to the object's transform once per update, as they stand.
 */
#include "missions/Translate.h"

void Translate::update() {
    engine::Transform& t = transform();
    // The turn comes first, so the step below follows the new heading.
    t.rotate({RotationSpeedX, RotationSpeedY, RotationSpeedZ});
    t.translate({TranslationSpeedX, TranslationSpeedY, TranslationSpeedZ});
}

void Translate::fields(engine::Fields& f) {
    f("RotationSpeedX", RotationSpeedX);
    f("RotationSpeedY", RotationSpeedY);
    f("RotationSpeedZ", RotationSpeedZ);
    f("TranslationSpeedX", TranslationSpeedX);
    f("TranslationSpeedY", TranslationSpeedY);
    f("TranslationSpeedZ", TranslationSpeedZ);
}
