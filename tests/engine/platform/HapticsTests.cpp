// The haptics holder: a silent default, installed backends receive the pulses, and putting
// the default back never leaves game code without a backend.

#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/Haptics.h"
#include "engine/platform/RecordingHaptics.h"

namespace {

// The installed backend and the on/off switch are process-wide, so each test would otherwise hand
// its own to the next. TearDown puts both back even when an assertion has ended a test early.
class HapticsTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::Haptics::SetBackend(nullptr);
        engine::Haptics::SetEnabled(true);
    }
};

TEST_F(HapticsTest, WithoutABackendPulsesGoNowhere) {
    engine::Haptics::SetBackend(nullptr);
    engine::IHaptics& silent = engine::Haptics::Backend();
    engine::Haptics::ImpactMedium();
    // The same address before and after shows that a pulse does not replace the default backend,
    // and the cast shows that it is no recorder left over from another test.
    EXPECT_EQ(&engine::Haptics::Backend(), &silent);
    EXPECT_EQ(dynamic_cast<engine::RecordingHaptics*>(&silent), nullptr);
}

TEST_F(HapticsTest, InstalledBackendReceivesEachPulseUntilReplaced) {
    auto first = std::make_shared<engine::RecordingHaptics>();
    auto second = std::make_shared<engine::RecordingHaptics>();
    engine::Haptics::SetBackend(first);
    engine::Haptics::ImpactMedium();
    engine::Haptics::ImpactMedium();
    engine::Haptics::SetBackend(second);
    engine::Haptics::ImpactMedium();
    engine::Haptics::SetBackend(nullptr);
    engine::Haptics::ImpactMedium();
    // Of the four pulses, two fall to the first recorder and one to the second. The last comes
    // after the reset to the default, so it raises neither count.
    EXPECT_EQ(first->MediumImpacts(), 2);
    EXPECT_EQ(second->MediumImpacts(), 1);
    first->Reset();
    EXPECT_EQ(first->TotalPulses(), 0);
}

TEST_F(HapticsTest, SwitchedOffPulsesNeverReachTheBackendAndSwitchedOnAgainTheyDo) {
    auto backend = std::make_shared<engine::RecordingHaptics>();
    engine::Haptics::SetBackend(backend);
    EXPECT_TRUE(engine::Haptics::Enabled()) << "on at start";
    engine::Haptics::SetEnabled(false);
    engine::Haptics::ImpactMedium();
    EXPECT_EQ(backend->TotalPulses(), 0);
    // Installing another device while switched off must not turn the pulses back on.
    engine::Haptics::SetBackend(std::make_shared<engine::RecordingHaptics>());
    EXPECT_FALSE(engine::Haptics::Enabled()) << "the switch belongs to the player, not to the device";
    engine::Haptics::SetBackend(backend);
    engine::Haptics::SetEnabled(true);
    engine::Haptics::ImpactMedium();
    // One, not two: the pulse made while switched off is dropped, not kept for later.
    EXPECT_EQ(backend->MediumImpacts(), 1);
}

}  // namespace
