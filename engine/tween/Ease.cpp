/*
 * Converts easing curves to and from their text names through one table indexed by enumerator
 * value, so the table's order must match the enum.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cstddef>

namespace engine {

namespace {

// In enumerator order.
constexpr std::array<std::string_view, EaseCount> Names = {
    "Linear",     "InSine",     "OutSine",      "InOutSine",  "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",    "OutCubic",   "InOutCubic",   "InQuart",    "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",   "InOutQuint", "InExpo",       "OutExpo",    "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc",  "InBack",     "OutBack",      "InOutBack",  "InElastic", "OutElastic", "InOutElastic",
    "InBounce",   "OutBounce",  "InOutBounce",
};

static_assert(static_cast<int>(Ease::InOutBounce) + 1 == EaseCount, "EaseCount must follow the enum");

}  // namespace

std::string_view EaseName(Ease ease) {
    // A negative value becomes a huge unsigned index, so this one comparison rejects values on
    // both sides of the range and yields an empty name.
    const auto index = static_cast<std::size_t>(ease);
    return index < Names.size() ? Names[index] : std::string_view{};
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (Names[i] == name) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

}  // namespace engine
