// Goes back to the main menu 4 seconds (scaled) after it starts.
#pragma once

#include "engine/core/Behaviour.h"

class moveToMenu : public engine::Behaviour {
    ENGINE_COMPONENT(moveToMenu)
public:
    void start() override;

private:
    void loadMenu();
};
