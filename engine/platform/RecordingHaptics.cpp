/*
 * Answers a pulse request by raising the counter both getters read.
 */
#include "engine/platform/RecordingHaptics.h"

namespace engine {

void RecordingHaptics::ImpactMedium() { ++_mediumImpacts; }

}  // namespace engine
