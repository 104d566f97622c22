#include "engine/platform/Analytics.h"

#include "engine/core/Log.h"
#include "engine/platform/JsonLinesAnalyticsClient.h"

namespace engine {

namespace {

std::shared_ptr<IAnalyticsClient>& Installed() {
    // The default client logs while it shuts down at exit, so the log must outlive it:
    // touching the log first makes it the older static, destroyed later.
    static const bool logReady = (Log::MinimumLevel(), true);
    static std::shared_ptr<IAnalyticsClient> client;
    (void)logReady;
    return client;
}

}  // namespace

IAnalyticsClient& Analytics::Client() {
    std::shared_ptr<IAnalyticsClient>& client = Installed();
    if (!client) client = std::make_shared<JsonLinesAnalyticsClient>();
    return *client;
}

std::shared_ptr<IAnalyticsClient> Analytics::SetClient(std::shared_ptr<IAnalyticsClient> client) {
    std::shared_ptr<IAnalyticsClient> previous = std::move(Installed());
    Installed() = std::move(client);
    return previous;
}

}  // namespace engine
