// The consent form: asks the SDK's consent module for the player's status when the scene
// starts, and keeps showing the form for as long as the status says consent is required.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/platform/Ads.h"

#include <memory>
#include <optional>
#include <string>

class GDPRScript : public engine::Behaviour {
    ENGINE_COMPONENT(GDPRScript)
public:
    std::shared_ptr<engine::ads::ConsentForm> _consentForm;
    /// Setting: the hashed test device that is treated as being in the EEA.
    std::string testDeviceHashedId = "59E6B6B1A7E1C3F1B2D8E4A1C0F9D7E3";

    void start() override;
    void OnConsentInfoUpdated(std::optional<engine::ads::FormError> error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<engine::ads::ConsentForm> form,
                           std::optional<engine::ads::FormError> error);
    void OnShowForm(std::optional<engine::ads::FormError> error);

    void fields(engine::Fields& f) override;
    static void staticFields(engine::Fields&) {}
};
