#pragma once

// Set-up the render tests share: a fixed screen size for the length of a test, and
// comparisons of vectors with a tolerance that say which component is off.

#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Screen.h"
#include "engine/math/Vector.h"

namespace engine::test {

/// Sets the screen size for as long as it lives, then puts the previous one back.
class ScopedScreenSize {
public:
    ScopedScreenSize(int width, int height) : _previous(Screen::Size()) { Screen::SetSize(width, height); }
    ~ScopedScreenSize() { Screen::SetSize(_previous.x, _previous.y); }
    ScopedScreenSize(const ScopedScreenSize&) = delete;
    ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

private:
    Vector2Int _previous;
};

inline ::testing::AssertionResult VectorsNear(const char* actualText, const char* expectedText, const char*,
                                              const Vector3& actual, const Vector3& expected, float tolerance) {
    const Vector3 d = glm::abs(actual - expected);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualText << " = (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << "), expected " << expectedText << " = (" << expected.x << ", "
                                         << expected.y << ", " << expected.z << ") within " << tolerance;
}

}  // namespace engine::test

/// Checks two Vector3 component by component within a tolerance.
#define EXPECT_VEC3_NEAR(actual, expected, tolerance) \
    EXPECT_PRED_FORMAT3(::engine::test::VectorsNear, actual, expected, tolerance)
