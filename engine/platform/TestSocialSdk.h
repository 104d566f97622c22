#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/ISocialSdk.h"

namespace engine {

/// A social SDK for tests: counts what the game asks of it, lets a test fire the
/// visibility callback, and lets initialisation succeed at once, fail, or wait until the
/// test completes it.
class TestSocialSdk final : public ISocialSdk {
public:
    /// How Init ends.
    enum class InitOutcome {
        Succeed,  ///< initialised at once, then the callback runs
        Fail,     ///< the callback runs at once and the SDK stays uninitialised
        Later,    ///< nothing happens until CompleteInit
    };

    /// One logged app event.
    struct AppEvent {
        std::string name;                       ///< the event name
        std::optional<float> valueToSum;        ///< the value to sum, when given
        std::optional<AnalyticsParams> params;  ///< the parameters, when given
    };

    // --- ISocialSdk ----------------------------------------------------------------------
    /// True once an initialisation has succeeded.
    bool IsInitialized() const override { return _initialized; }
    /// Counts the call, keeps both callbacks and ends as the chosen outcome says.
    void Init(InitializedCallback onInitialized, VisibilityCallback onVisibility) override;
    /// Counts an activation.
    void ActivateApp() override { ++_activations; }
    /// Keeps the event.
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum = std::nullopt,
                     std::optional<AnalyticsParams> params = std::nullopt) override {
        _appEvents.push_back(AppEvent{name, valueToSum, std::move(params)});
    }

    // --- Steering ------------------------------------------------------------------------
    /// Chooses how later Init calls end (Succeed by default).
    void SetInitOutcome(InitOutcome outcome) { _outcome = outcome; }
    /// Ends an initialisation left waiting by InitOutcome::Later, successfully or not, and
    /// runs its callback. Does nothing when none is waiting.
    void CompleteInit(bool success);
    /// Calls the visibility callback of the last Init as the SDK would when it hides the
    /// game (false) or shows it again (true). Returns false when Init was never called.
    bool FireVisibility(bool shown);

    // --- What was asked ------------------------------------------------------------------
    /// Number of Init calls.
    int InitCount() const { return _initCalls; }
    /// Number of ActivateApp calls.
    int ActivationCount() const { return _activations; }
    /// Every app event logged, in order.
    const std::vector<AppEvent>& AppEvents() const { return _appEvents; }
    /// True while an initialisation waits for CompleteInit.
    bool InitPending() const { return static_cast<bool>(_pendingInit); }

private:
    InitOutcome _outcome = InitOutcome::Succeed;
    bool _initialized = false;
    int _initCalls = 0;
    int _activations = 0;
    std::vector<AppEvent> _appEvents;
    InitializedCallback _pendingInit;
    VisibilityCallback _onVisibility;
};

}  // namespace engine
