#pragma once

#include <memory>

#include "engine/platform/IAnalyticsClient.h"

namespace engine {

/// The process-wide analytics client the game reports to. Unless one is installed, the
/// first use makes a JsonLinesAnalyticsClient in the data directory as it is then; that
/// default client is let go when the data directory changes, and the next use makes one there.
/// Used on the main thread.
class Analytics {
public:
    /// The client in use, made on first use when none is installed.
    static IAnalyticsClient& Client();
    /// Installs `client` (null drops back to a fresh default on next use) and returns the
    /// previous one, so a test can put it back.
    static std::shared_ptr<IAnalyticsClient> SetClient(std::shared_ptr<IAnalyticsClient> client);
};

}  // namespace engine
