#pragma once

namespace game {

/// Registers the analytics components (GameplayAnalytics, SocialSDK) so content can name them.
void RegisterAnalyticsTypes();

}  // namespace game
