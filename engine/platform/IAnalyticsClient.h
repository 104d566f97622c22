#pragma once

#include <string>

#include "engine/platform/AnalyticsParams.h"

namespace engine {

/// Where the game hands its analytics events. Reports are fire-and-forget: an
/// implementation never blocks the caller for long, never throws for a transport problem
/// and reports no result. Called on the main thread.
class IAnalyticsClient {
public:
    virtual ~IAnalyticsClient() = default;

    /// Reports the event `name` with its ordered, typed parameters.
    virtual void ReportEvent(const std::string& name, const AnalyticsParams& params) = 0;
};

}  // namespace engine
