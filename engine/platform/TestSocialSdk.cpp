/*
 * Init either settles at once or parks its callback for CompleteInit, while the visibility
 * callback is kept for FireVisibility.
 */
#include "engine/platform/TestSocialSdk.h"

#include <utility>

namespace engine {

void TestSocialSdk::Init(InitializedCallback onInitialized, VisibilityCallback onVisibility) {
    ++_initCalls;
    _onVisibility = std::move(onVisibility);
    switch (_outcome) {
        case InitOutcome::Succeed:
            _initialized = true;
            if (onInitialized) onInitialized();
            break;
        case InitOutcome::Fail:
            if (onInitialized) onInitialized();
            break;
        case InitOutcome::Later:
            // An empty function stands in for a missing callback, so that the initialisation still
            // counts as pending.
            _pendingInit = onInitialized ? std::move(onInitialized) : [] {};
            break;
    }
}

void TestSocialSdk::CompleteInit(bool success) {
    if (!_pendingInit) return;
    InitializedCallback callback = std::move(_pendingInit);
    // Cleared before the callback runs, so a new Init made inside it can wait in turn without
    // being wiped.
    _pendingInit = nullptr;
    if (success) _initialized = true;
    callback();
}

bool TestSocialSdk::FireVisibility(bool shown) {
    if (!_onVisibility) return false;
    // A copy: the callback may start a new Init, which replaces the stored one.
    VisibilityCallback callback = _onVisibility;
    callback(shown);
    return true;
}

}  // namespace engine
