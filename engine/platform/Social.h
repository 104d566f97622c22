#pragma once

#include <memory>

#include "engine/platform/ISocialSdk.h"

namespace engine {

/// The process-wide social network SDK. Unless one is installed, the first use makes a
/// DesktopSocialSdk in the data directory as it is then, let go again when the data directory
/// changes. Used on the main thread.
class Social {
public:
    /// The SDK in use, made on first use when none is installed.
    static ISocialSdk& Sdk();
    /// Installs `sdk` (null drops back to a fresh default on next use) and returns the
    /// previous one, so a test can put it back.
    static std::shared_ptr<ISocialSdk> SetSdk(std::shared_ptr<ISocialSdk> sdk);
};

}  // namespace engine
