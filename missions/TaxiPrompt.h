// The prompt for an aircraft that has come to a stop (or nearly) on the destination runway
// outside its landing zone: short of it, or past its far end. A landing completes only in
// the zone, so the mission would wait there for ever; the prompt says what to do and the
// direction arrow already points at the zone.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

class HeliController;

class TaxiPrompt : public engine::Behaviour {
    ENGINE_COMPONENT(TaxiPrompt)
public:
    static constexpr const char* kText = "Taxi into the yellow box and brake";
    /// Slow enough to count as stopped short, for this long (seconds of scaled time).
    static constexpr float kSlow = 0.15f;
    static constexpr float kSlowFor = 1.0f;
    /// How far from the zone's edges (world units, on the ground) the prompt still applies:
    /// the runway's ends and a little past them, not another airport.
    static constexpr float kNear = 150;

    // ---- fields, in declaration order ----
    engine::Handle<HeliController> heli;
    /// The landing zone's box on the ground (centre and size; y is not looked at).
    engine::Vec3 zoneCentre{};
    engine::Vec3 zoneSize{};
    engine::ObjectRef prompt;
    engine::Handle<engine::Text> promptText;
    /// How long the aircraft has been slow on the ground near the zone and outside it.
    float slowFor = 0;

    // ---- hooks ----
    void start() override;
    void update() override;

    void fields(engine::Fields& f) override;

    /// Whether a point on the ground lies in the zone, or near it (within kNear of it).
    bool inZone(engine::Vec3 p) const;
    bool nearZone(engine::Vec3 p) const;
};
