/*
 * Runs the engine's registration and then that of each game subsystem. The callees list their own
 * types, so a new component belongs in its subsystem's function, and a new subsystem needs its
 * call added here before content that names its types is loaded.
 */
#include "game/composition/GameTypes.h"

#include "engine/content/EngineContent.h"
#include "game/agents/AgentsTypes.h"
#include "game/analytics/AnalyticsTypes.h"
#include "game/audio/AudioTypes.h"
#include "game/composition/CompositionTypes.h"
#include "game/core/CoreTypes.h"
#include "game/environment/EnvironmentTypes.h"
#include "game/gun/GunTypes.h"
#include "game/progression/ProgressionTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/scenes/ScenesTypes.h"
#include "game/ui/UiTypes.h"
#include "game/util/UtilTypes.h"

namespace game {

void RegisterGameTypes() {
    engine::EngineContent::RegisterAll();
    RegisterCoreTypes();
    RegisterAudioTypes();
    RegisterUiTypes();
    RegisterProgressionTypes();
    RegisterAnalyticsTypes();
    RegisterScenesTypes();
    RegisterGunTypes();
    RegisterEnvironmentTypes();
    RegisterAgentsTypes();
    RegisterPlayerTypes();
    RegisterCompositionTypes();
    RegisterUtilTypes();
}

}  // namespace game
