#include "engine/platform/Social.h"

#include "engine/core/Log.h"
#include "engine/platform/DesktopSocialSdk.h"
#include "engine/storage/DataDirectory.h"

namespace engine {

namespace {

struct InstalledSdk {
    std::shared_ptr<ISocialSdk> sdk;
    bool isDefault = false;  // made here on first use, writing into the data directory of then
};

InstalledSdk& Installed() {
    // The default SDK logs while it shuts down at exit, so the log must outlive it.
    static const bool logReady = (Log::MinimumLevel(), true);
    static InstalledSdk installed;
    (void)logReady;
    return installed;
}

// Like the default analytics client, the default SDK follows the data directory.
void ForgetDefaultSdk() {
    InstalledSdk& installed = Installed();
    if (installed.isDefault) {
        installed.sdk.reset();
        installed.isDefault = false;
    }
}

}  // namespace

ISocialSdk& Social::Sdk() {
    InstalledSdk& installed = Installed();
    if (!installed.sdk) {
        DataDirectory::AddChangeListener(&ForgetDefaultSdk);
        installed.sdk = std::make_shared<DesktopSocialSdk>();
        installed.isDefault = true;
    }
    return *installed.sdk;
}

std::shared_ptr<ISocialSdk> Social::SetSdk(std::shared_ptr<ISocialSdk> sdk) {
    InstalledSdk& installed = Installed();
    std::shared_ptr<ISocialSdk> previous = std::move(installed.sdk);
    installed.sdk = std::move(sdk);
    installed.isDefault = false;
    return previous;
}

}  // namespace engine
