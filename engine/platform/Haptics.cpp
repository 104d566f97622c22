/*
 * Holds the process-wide backend and the on/off flag in function-local statics, which exist from
 * first use, so calls made during static initialisation work too. The two are independent:
 * changing the backend leaves the flag as it was.
 */
#include "engine/platform/Haptics.h"

#include <utility>

namespace engine {

namespace {

// A desktop without a game controller has nothing to vibrate.
class SilentHaptics final : public IHaptics {
public:
    void ImpactMedium() override {}
};

std::shared_ptr<IHaptics>& InstalledBackend() {
    static std::shared_ptr<IHaptics> backend = std::make_shared<SilentHaptics>();
    return backend;
}

bool& EnabledFlag() {
    static bool enabled = true;
    return enabled;
}

}  // namespace

void Haptics::SetEnabled(bool enabled) { EnabledFlag() = enabled; }

bool Haptics::Enabled() { return EnabledFlag(); }

void Haptics::SetBackend(std::shared_ptr<IHaptics> backend) {
    // Null is replaced here, which lets Backend() dereference without a check.
    InstalledBackend() = backend ? std::move(backend) : std::make_shared<SilentHaptics>();
}

IHaptics& Haptics::Backend() { return *InstalledBackend(); }

}  // namespace engine
