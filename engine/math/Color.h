#pragma once

namespace engine {

/// A linear RGBA colour, each channel 0 to 1.
struct Color {
    float r = 1.0f;  ///< red
    float g = 1.0f;  ///< green
    float b = 1.0f;  ///< blue
    float a = 1.0f;  ///< alpha (opacity)

    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

    /// Channel-wise interpolation; t is not clamped.
    static constexpr Color Lerp(const Color& from, const Color& to, float t) {
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
    }
};

}  // namespace engine
