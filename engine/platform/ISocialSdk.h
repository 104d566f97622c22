#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/platform/AnalyticsParams.h"

namespace engine {

/// The social network SDK as the game uses it: start-up, app activations and named app
/// events. Called on the main thread; callbacks arrive on the main thread too.
class ISocialSdk {
public:
    /// Called when initialisation has ended, successfully or not (ask IsInitialized).
    using InitializedCallback = std::function<void()>;
    /// Called when the SDK's own interface hides the game (false) or shows it again (true).
    using VisibilityCallback = std::function<void(bool shown)>;

    virtual ~ISocialSdk() = default;

    // --- Start-up ------------------------------------------------------------------------
    /// True once initialisation has succeeded; stays true for the whole run.
    virtual bool IsInitialized() const = 0;
    /// Starts initialisation. `onInitialized` runs when it ends (at once or later);
    /// `onVisibility` runs whenever the SDK covers or uncovers the game from then on.
    virtual void Init(InitializedCallback onInitialized, VisibilityCallback onVisibility) = 0;

    // --- Reports -------------------------------------------------------------------------
    /// Reports that the app was activated (started or brought back).
    virtual void ActivateApp() = 0;
    /// Logs the app event `name`, with an optional value to sum and optional parameters.
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum = std::nullopt,
                             std::optional<AnalyticsParams> params = std::nullopt) = 0;
};

}  // namespace engine
