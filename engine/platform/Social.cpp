#include "engine/platform/Social.h"

#include "engine/core/Log.h"
#include "engine/platform/DesktopSocialSdk.h"

namespace engine {

namespace {

std::shared_ptr<ISocialSdk>& Installed() {
    // The default SDK logs while it shuts down at exit, so the log must outlive it.
    static const bool logReady = (Log::MinimumLevel(), true);
    static std::shared_ptr<ISocialSdk> sdk;
    (void)logReady;
    return sdk;
}

}  // namespace

ISocialSdk& Social::Sdk() {
    std::shared_ptr<ISocialSdk>& sdk = Installed();
    if (!sdk) sdk = std::make_shared<DesktopSocialSdk>();
    return *sdk;
}

std::shared_ptr<ISocialSdk> Social::SetSdk(std::shared_ptr<ISocialSdk> sdk) {
    std::shared_ptr<ISocialSdk> previous = std::move(Installed());
    Installed() = std::move(sdk);
    return previous;
}

}  // namespace engine
