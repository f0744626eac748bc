// A speed dial drawn in the immediate-mode GUI from the speed of its own object (the
// velocity of its physics body, or, for a kinematic body, how far it moved), with a text
// read-out.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Ui.h"

using GuiTexture = engine::GuiTexture;
using GuiTexturePtr = engine::GuiTexturePtr;

class speedometer : public engine::Behaviour {
    ENGINE_COMPONENT(speedometer)
public:
    double kph = 0;
    float displayV = 0;
    GuiTexturePtr dialTex;
    GuiTexturePtr needleTex;
    /// The dial's range: speedMov at topSpeed turns the needle to topSpeedAngle.
    float topSpeed = 100;
    float stopAngle = 0;
    float topSpeedAngle = 180;
    float speedMov = 0;
    engine::ObjectRef speedText;

private:
    engine::Handle<engine::Text> spText;
    engine::Vec3 lastPosition{};
    bool measured = false; ///< lastPosition holds the last frame's position
    float objectSpeed();

public:
    void onEnable() override;
    void start() override;
    void update() override;
    void onGUI() override;
    void fields(engine::Fields& f) override;

    /// The needle's angle in degrees for the current speedMov.
    float needleAngle() const;
};
