#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/InternetReachability.h"
#include "engine/platform/RecordingAnalyticsClient.h"
#include "engine/platform/Social.h"
#include "engine/platform/TestSocialSdk.h"
#include "engine/storage/ScopedDataDirectory.h"

namespace game {

/// A fresh device for each test: an empty data directory, a world with one awake level
/// scene, a recording analytics client, a test social SDK and a forced network state.
class AnalyticsTestFixture : public ::testing::Test {
protected:
    AnalyticsTestFixture() {
        engine::Analytics::SetClient(_analytics);
        engine::Social::SetSdk(_sdk);
        engine::InternetReachability::SetOverride(engine::NetworkReachability::ViaLocalAreaNetwork);
        _world = std::make_unique<engine::World>();
        _level = &_world->CreateScene("Level");
        _world->AwakeScene(*_level);
    }
    ~AnalyticsTestFixture() override {
        _world.reset();  // components go first, while the client and the SDK are still theirs
        engine::Analytics::SetClient(nullptr);
        engine::Social::SetSdk(nullptr);
        engine::InternetReachability::SetOverride(std::nullopt);
    }

    /// Runs frames of `seconds` real time each at the current time scale.
    void Frames(int count, float seconds = 0.1f) { _world->StepFrames(count, seconds); }

    engine::ScopedDataDirectory _data;  // first made, last gone
    std::shared_ptr<engine::RecordingAnalyticsClient> _analytics = std::make_shared<engine::RecordingAnalyticsClient>();
    std::shared_ptr<engine::TestSocialSdk> _sdk = std::make_shared<engine::TestSocialSdk>();
    std::unique_ptr<engine::World> _world;
    engine::Scene* _level = nullptr;
};

}  // namespace game
