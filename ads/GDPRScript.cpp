/*
 * Runs consent as a chain of asynchronous calls, each started once the one before has reported:
 * status update, form load, form show, then load again. That second load leads to a fresh look at
 * the status, and nothing more is shown once it is not Required. An error at a step is logged and
 * ends the chain there.
 */
#include "ads/GDPRScript.h"

#include "engine/core/Log.h"
#include "engine/platform/Ads.h"

using namespace engine::ads;

void GDPRScript::start() {
    ConsentRequestParameters p;
    p.tagForUnderAgeOfConsent = false;
    p.consentDebugSettings.debugGeography = DebugGeography::EEA;
    p.consentDebugSettings.testDeviceHashedIds = {testDeviceHashedId};
    // A handle instead of a bare this: the component may be destroyed before the reply comes, and
    // get() then yields null.
    engine::Handle<GDPRScript> self(this);
    ConsentInformation::Update(p, [self](std::optional<FormError> e) {
        if (GDPRScript* s = self.get()) s->OnConsentInfoUpdated(std::move(e));
    });
}

void GDPRScript::OnConsentInfoUpdated(std::optional<FormError> error) {
    if (error) {
        engine::Log::error(error->message);
        return;
    }
    if (ConsentInformation::IsConsentFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    engine::Handle<GDPRScript> self(this);
    ConsentForm::Load([self](std::shared_ptr<ConsentForm> form, std::optional<FormError> e) {
        // The form is shown on screen: that belongs to the main thread.
        MainThreadDispatcher::post([self, form, e] {
            if (GDPRScript* s = self.get()) s->OnLoadConsentForm(form, e);
        });
    });
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
    if (error) {
        engine::Log::error(error->message);
        return;
    }
    // Stored in the member so that the form outlives this call while it is on screen.
    _consentForm = std::move(form);
    if (ConsentInformation::status() == ConsentStatus::Required) {
        engine::Handle<GDPRScript> self(this);
        _consentForm->Show([self](std::optional<FormError> e) {
            if (GDPRScript* s = self.get()) s->OnShowForm(std::move(e));
        });
    }
}

void GDPRScript::OnShowForm(std::optional<FormError> error) {
    if (error) {
        engine::Log::error(error->message);
        return;
    }
    LoadConsentForm();
}

void GDPRScript::fields(engine::Fields& f) {
    f("testDeviceHashedId", testDeviceHashedId);
}
