#pragma once

#include "engine/platform/IHaptics.h"

namespace engine {

/// A haptics backend for tests: it vibrates nothing and counts the pulses asked of it.
class RecordingHaptics final : public IHaptics {
public:
    // --- IHaptics ----------------------------------------------------------------------------
    /// Counts one medium pulse.
    void ImpactMedium() override;

    // --- What was asked ---------------------------------------------------------------------
    /// Medium impact pulses since creation or the last Reset.
    int MediumImpacts() const { return _mediumImpacts; }
    /// Pulses of any strength since creation or the last Reset.
    int TotalPulses() const { return _mediumImpacts; }
    /// Forgets the pulses counted so far.
    void Reset() { _mediumImpacts = 0; }

private:
    int _mediumImpacts = 0;
};

}  // namespace engine
