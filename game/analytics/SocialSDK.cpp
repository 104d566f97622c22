#include "game/analytics/SocialSDK.h"

#include <optional>

#include "engine/platform/Social.h"
#include "engine/time/Clock.h"

namespace game {

void SocialSDK::AppEvent(const std::string& eventParam) {
    engine::Social::Sdk().LogAppEvent(eventParam, std::nullopt, std::nullopt);
}

void SocialSDK::OnCreate() { Initialize(); }

void SocialSDK::Initialize() {
    engine::ISocialSdk& sdk = engine::Social::Sdk();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    // Plain functions, shared by every instance: they must not point at a component that a
    // scene reload destroys while the SDK still holds them.
    sdk.Init(&SocialSDK::OnInitialized, &SocialSDK::OnVisibility);
}

void SocialSDK::OnInitialized() {
    engine::ISocialSdk& sdk = engine::Social::Sdk();
    // A failed initialisation is silent: no activation, no log line.
    if (sdk.IsInitialized()) sdk.ActivateApp();
}

void SocialSDK::OnVisibility(bool shown) {
    // The SDK may call back when no world runs (during shutdown, say).
    if (!engine::Clock::HasCurrent()) return;
    engine::Clock::Current().SetTimeScale(shown ? 1.0f : 0.0f);
}

}  // namespace game
