// The ad controller's object, which survives scene loads, with its ad-break overlay.
#pragma once

#include "engine/core/World.h"

namespace app::kit {

/// The controller and its overlay; `withConsent` also adds the consent form's behaviour.
void addAdController(engine::World& w, bool withConsent);

} // namespace app::kit
