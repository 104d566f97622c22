#pragma once

#include <memory>

#include "engine/platform/IHaptics.h"

namespace engine {

/// The process-wide haptics backend. The application installs the one its device has (a
/// controller's rumble on a desktop, the vibration motor on a phone) and tests install a
/// recording one; until then a backend that does nothing answers, so game code never
/// tests for a missing device. The holder is process-wide because, like the screen, the
/// device outlives every world and scene.
class Haptics {
public:
    Haptics() = delete;

    // --- Backend ---------------------------------------------------------------------------
    /// Installs `backend` (nullptr puts the do-nothing backend back).
    static void SetBackend(std::shared_ptr<IHaptics> backend);
    /// The installed backend; never null.
    static IHaptics& Backend();

    // --- Switching off (the player's vibration setting) -----------------------------------
    /// While disabled, pulses do not reach the backend. Enabled at start.
    static void SetEnabled(bool enabled);
    /// True unless pulses are switched off.
    static bool Enabled();

    // --- Pulses ----------------------------------------------------------------------------
    /// One medium impact pulse on the installed backend, unless pulses are switched off.
    static void ImpactMedium() {
        if (Enabled()) Backend().ImpactMedium();
    }
};

}  // namespace engine
