#pragma once

namespace game {

/// Whether the developer aids (the next-rifle key) are on for this run. The app turns them on
/// from its --developer flag before the application-wide objects are composed; the installer
/// binds DevCheatController only when they are on. Off by default.
class DeveloperOptions {
public:
    /// True when developer aids are on.
    static bool Enabled();
    /// Turns developer aids on or off (takes effect at the next composition).
    static void SetEnabled(bool enabled);
};

}  // namespace game
