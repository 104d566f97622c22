#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

/// What a run does when a scene it needs cannot be loaded: says why, and stops waiting.
class StartFailure {
public:
    /// Characters a line of the on-screen message holds before it wraps.
    static constexpr std::size_t LineLength = 72;

    /// The message for the failed loads `failures` (in the order they failed): the first, or
    /// with `all` every one of them, one a line.
    static std::string Describe(const std::vector<std::string>& failures, bool all);
    /// Puts `message` on the screen in place of everything else (the loading screen included):
    /// the scenes are unloaded and one canvas shows the message, wrapped, until the window is
    /// closed.
    static void Show(engine::World& world, const std::string& message);
    /// `text` broken into lines of at most `width` characters at spaces (a longer word, such
    /// as a path, keeps a line of its own).
    static std::string Wrap(const std::string& text, std::size_t width);
};

}  // namespace app
