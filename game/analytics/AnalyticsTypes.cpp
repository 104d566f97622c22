/*
 * Adds the analytics component types to the engine's registry; no instance is created and no event
 * is sent.
 */
#include "game/analytics/AnalyticsTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/analytics/GameplayAnalytics.h"
#include "game/analytics/SocialSDK.h"

namespace game {

void RegisterAnalyticsTypes() {
    engine::ComponentRegistry::Register<GameplayAnalytics>();
    engine::ComponentRegistry::Register<SocialSDK>();
}

}  // namespace game
