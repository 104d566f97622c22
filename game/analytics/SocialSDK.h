#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

/// Starts the social network SDK when the game starts, reports an app activation on every
/// later start, and pauses the game while the SDK's own interface covers it.
class SocialSDK : public engine::Component {
    LONGSHOT_COMPONENT(SocialSDK)

public:
    /// Logs the app event named `eventParam`, with no value to sum and no parameters.
    static void AppEvent(const std::string& eventParam);

protected:
    void OnCreate() override;

private:
    void Initialize();
    static void OnInitialized();
    static void OnVisibility(bool shown);
};

}  // namespace game
