/*
 * Turns the player's first touch of a marker into one collection: the trigger handler closes a
 * flag, schedules the removal, hands the marker's number to the checkpoint chain, then raises the
 * shared count and gives feedback.
 */
#include "missions/destroy_this.h"

#include "audio/PlaySound.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Render.h"
#include "missions/Follow_Checkpoints.h"
#include "missions/Game_Manager.h"

namespace {

// Long enough for the green and the collect sound to register before the marker goes.
constexpr float kRemoveAfter = 0.1f;
constexpr engine::Color kCollected{0, 1, 0, 1};

} // namespace

void destroy_this::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player") || !play_once) return;
    // Cleared first, so another collider tagged Player that enters during the 0.1 s before removal
    // cannot count the marker twice.
    play_once = false;
    invoke(&destroy_this::destroy_this_obj, kRemoveAfter);
    // Without a chain the marker still counts and is still removed.
    if (Follow_Checkpoints* chain = Follow_Checkpoints::Chk_instance.get())
        chain->activate_checkpoint(this_number);
    Game_Manager::sprite_obj_count += 1;
    engine::Haptics::pulse(engine::Haptics::Pulse::Marker);
    // Other collider types stay enabled; for them play_once alone blocks a repeat.
    if (auto* box = gameObject().get<engine::BoxCollider>()) box->setEnabled(false);
    if (auto* look = gameObject().getInChildren<engine::MeshRenderer>()) look->color = kCollected;
    if (PlaySound* s = PlaySound::instance.get()) s->PlayCollectSound();
}

void destroy_this::destroy_this_obj() {
    play_once = true;
    engine::destroy(gameObject());
}

void destroy_this::fields(engine::Fields& f) {
    f("this_number", this_number);
    f("play_once", play_once);
}
