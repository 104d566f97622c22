#include "engine/platform/Analytics.h"

#include "engine/core/Log.h"
#include "engine/platform/JsonLinesAnalyticsClient.h"
#include "engine/storage/DataDirectory.h"

namespace engine {

namespace {

struct InstalledClient {
    std::shared_ptr<IAnalyticsClient> client;
    bool isDefault = false;  // made here on first use, writing into the data directory of then
};

InstalledClient& Installed() {
    // The default client logs while it shuts down at exit, so the log must outlive it:
    // touching the log first makes it the older static, destroyed later.
    static const bool logReady = (Log::MinimumLevel(), true);
    static InstalledClient installed;
    (void)logReady;
    return installed;
}

// A default client belongs to the data directory it was made in: when the directory changes
// (a test's temporary one goes away), it is let go, writing out what it holds while its
// directory still exists, and the next use makes one in the new directory.
void ForgetDefaultClient() {
    InstalledClient& installed = Installed();
    if (installed.isDefault) {
        installed.client.reset();
        installed.isDefault = false;
    }
}

}  // namespace

IAnalyticsClient& Analytics::Client() {
    InstalledClient& installed = Installed();
    if (!installed.client) {
        DataDirectory::AddChangeListener(&ForgetDefaultClient);
        installed.client = std::make_shared<JsonLinesAnalyticsClient>();
        installed.isDefault = true;
    }
    return *installed.client;
}

std::shared_ptr<IAnalyticsClient> Analytics::SetClient(std::shared_ptr<IAnalyticsClient> client) {
    InstalledClient& installed = Installed();
    std::shared_ptr<IAnalyticsClient> previous = std::move(installed.client);
    installed.client = std::move(client);
    installed.isDefault = false;
    return previous;
}

}  // namespace engine
