/*
 * Gives the engine's class registry the names of the game's classes, and offers one call to reset
 * class-level state. registerGameClasses() is a flat list of registrations, each pairing a name
 * with either the address of the class's staticFields or nullptr when it has none to offer.
 * resetClassState() does not walk that list: it hands the whole job to the engine's ClassStates.
 */
#include "app/GameClasses.h"

#include "ads/GDPRScript.h"
#include "ads/GoogleAdMobController.h"
#include "aircraft/Aircraft_Handle.h"
#include "aircraft/CockpitGauges.h"
#include "aircraft/ControlSurfaces.h"
#include "aircraft/FlightReadouts.h"
#include "aircraft/HeliController.h"
#include "aircraft/PullUpWarning.h"
#include "aircraft/plane_activator.h"
#include "aircraft/rayCast.h"
#include "audio/MyAudioSettings.h"
#include "audio/PlaySound.h"
#include "cameras/SmoothMouseLook.h"
#include "cameras/pointer.h"
#include "cameras/rotate_cam.h"
#include "engine/audio/Audio.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/ClassState.h"
#include "engine/platform/Haptics.h"
#include "frontend/ControlSettings.h"
#include "frontend/FlightShareControl.h"
#include "frontend/LastFlightControl.h"
#include "frontend/Menu_Manager.h"
#include "frontend/ScrollRectSnap.h"
#include "frontend/Store_Manager.h"
#include "frontend/gamePlayPurcheHandler.h"
#include "frontend/sliderMgr.h"
#include "game/Session.h"
#include "missions/ApproachLights.h"
#include "missions/EnemyJetAI.h"
#include "missions/FailureReason.h"
#include "missions/FirstFlightCoach.h"
#include "missions/Follow_Checkpoints.h"
#include "missions/Game_Manager.h"
#include "missions/LandingQuality.h"
#include "missions/LookAt.h"
#include "missions/ObjectiveGuide.h"
#include "missions/TaxiPrompt.h"
#include "missions/Test.h"
#include "missions/Translate.h"
#include "missions/animateArrow.h"
#include "missions/collisionDetect.h"
#include "missions/destroyThis.h"
#include "missions/destroy_this.h"
#include "missions/getPosition.h"
#include "missions/level5handler.h"
#include "missions/moveToMenu.h"
#include "missions/segal_mov.h"
#include "missions/selfrotate.h"
#include "missions/staring_rotation.h"
#include "missions/triggerEnterRing.h"

namespace app {

// A class is registered here by hand, with its header included above. When a class that passes
// nullptr gains class-level fields, its entry has to change to the address of its staticFields,
// because nothing in this function works that out from the type.
void registerGameClasses() {
    using engine::ClassRegistry;
    // The classes in this first group all have class-level fields. Their names are written out as
    // literals, so renaming one of these classes means editing the string as well as the type.
    ClassRegistry::add("HeliController", &HeliController::staticFields);
    ClassRegistry::add("Aircraft_Handle", &Aircraft_Handle::staticFields);
    ClassRegistry::add("plane_activator", &plane_activator::staticFields);
    ClassRegistry::add("rayCast", &rayCast::staticFields);
    ClassRegistry::add("Game_Manager", &Game_Manager::staticFields);
    ClassRegistry::add("getPosition", &getPosition::staticFields);
    ClassRegistry::add("collisionDetect", &collisionDetect::staticFields);
    ClassRegistry::add("level5handler", &level5handler::staticFields);
    // The scenery actors; of them only the checkpoint chain has class-level fields. The
    // missions place all but three: `staring_rotation` (a stick follower for a scene event
    // to call), `moveToMenu` (a timed return to the menu) and `Test` (an input-axis logger
    // for development) are here for scenes to use, and no mission needs them yet.
    ClassRegistry::add(segal_mov::kClassName, nullptr);
    // Where a class declares kClassName, the entry takes its name from that constant, so the
    // spelling is kept in the class's own header and a change there reaches this list by itself.
    ClassRegistry::add(triggerEnterRing::kClassName, nullptr);
    // Not the same class as destroyThis, registered further down: the two have separate headers
    // and separate entries, so take care which one is meant when editing either.
    ClassRegistry::add(destroy_this::kClassName, nullptr);
    // The one entry among these scenery actors that passes staticFields; replacing it with nullptr
    // to match its neighbours would leave the registry without the checkpoint chain's fields.
    ClassRegistry::add("Follow_Checkpoints", &Follow_Checkpoints::staticFields);
    ClassRegistry::add(FailureReason::kClassName, nullptr);
    ClassRegistry::add(FlightReadouts::kClassName, nullptr);
    ClassRegistry::add(CockpitGauges::kClassName, nullptr);
    ClassRegistry::add(ObjectiveGuide::kClassName, nullptr);
    ClassRegistry::add(ApproachLights::kClassName, nullptr);
    ClassRegistry::add(PullUpWarning::kClassName, nullptr);
    ClassRegistry::add(FirstFlightCoach::kClassName, nullptr);
    ClassRegistry::add(LandingQuality::kClassName, nullptr);
    ClassRegistry::add(TaxiPrompt::kClassName, nullptr);
    ClassRegistry::add(ControlSettings::kClassName, nullptr);
    ClassRegistry::add(LastFlightControl::kClassName, nullptr);
    ClassRegistry::add(FlightShareControl::kClassName, nullptr);
    ClassRegistry::add(animateArrow::kClassName, nullptr);
    ClassRegistry::add(Translate::kClassName, nullptr);
    ClassRegistry::add(staring_rotation::kClassName, nullptr);
    ClassRegistry::add(destroyThis::kClassName, nullptr);
    ClassRegistry::add(moveToMenu::kClassName, nullptr);
    ClassRegistry::add(selfrotate::kClassName, nullptr);
    // The aircraft models' moving surfaces: only their look.
    ClassRegistry::add(ControlSurfaces::kClassName, nullptr);
    ClassRegistry::add(LookAt::kClassName, nullptr);
    ClassRegistry::add(Test::kClassName, nullptr);
    // Listed with the game's classes; it has no class-level fields.
    ClassRegistry::add("EnemyJetAI", nullptr);
    // From here on come the menu, store, camera, sound and advertising classes, again under
    // literal names and mostly with class-level fields.
    ClassRegistry::add("Store_Manager", &Store_Manager::staticFields);
    ClassRegistry::add("Menu_Manager", &Menu_Manager::staticFields);
    ClassRegistry::add("sliderMgr", &sliderMgr::staticFields);
    ClassRegistry::add("gamePlayPurcheHandler", &gamePlayPurcheHandler::staticFields);
    ClassRegistry::add("pointer", &pointer::staticFields);
    ClassRegistry::add("SmoothMouseLook", &SmoothMouseLook::staticFields);
    // This class and ScrollRectSnap are the exceptions in this group: they register a name alone.
    ClassRegistry::add("rotate_cam", nullptr);
    ClassRegistry::add("ScrollRectSnap", nullptr);
    ClassRegistry::add("PlaySound", &PlaySound::staticFields);
    ClassRegistry::add("MyAudioSettings", &MyAudioSettings::staticFields);
    ClassRegistry::add("GoogleAdMobController", &GoogleAdMobController::staticFields);
    ClassRegistry::add("GDPRScript", &GDPRScript::staticFields);
    // Haptics belongs to the engine namespace, but it is registered along with the game's classes,
    // under its name without the namespace.
    ClassRegistry::add("Haptics", &engine::Haptics::staticFields);
}

// Takes no class names and returns nothing: what is reset is decided by what ClassStates holds,
// not by the entries above. Callers in the app can use this without including the engine's header
// themselves.
void resetClassState() {
    engine::ClassStates::resetAll();
}

} // namespace app
