#include "missions/Translate.h"

void Translate::update() {
    engine::Transform& t = transform();
    // A turn or a move by nothing leaves the pose as it is: most of these only spin (the
    // bags of cash, the boat) or only drift (the clouds).
    if (RotationSpeedX != 0 || RotationSpeedY != 0 || RotationSpeedZ != 0)
        t.rotate({RotationSpeedX, RotationSpeedY, RotationSpeedZ});
    if (TranslationSpeedX != 0 || TranslationSpeedY != 0 || TranslationSpeedZ != 0)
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
