#include <gtest/gtest.h>

#include "engine/platform/ControllerRumbleHaptics.h"
#include "engine/platform/Haptics.h"

namespace {

// The test machines have no game controller: the desktop backend must then start, report
// none, and take pulses without doing anything or failing.
TEST(ControllerRumbleHaptics, WithoutAControllerPulsesDoNothing) {
    auto rumble = std::make_shared<engine::ControllerRumbleHaptics>();
    EXPECT_FALSE(rumble->HasController());
    engine::Haptics::SetBackend(rumble);
    for (int i = 0; i < 3; ++i) engine::Haptics::ImpactMedium();
    EXPECT_FALSE(rumble->HasController());
    engine::Haptics::SetBackend(nullptr);
}

}  // namespace
