/*
 * Checks how the game starts the social SDK and reacts to its callbacks, using a test SDK that
 * counts calls and can finish its initialisation at once, later or with a failure. The first
 * component starts the SDK, and activation is reported after success; later components find it
 * initialised and just report another activation. Visibility callbacks drive the time scale of the
 * world's clock and go on working without the component.
 */
#include "game/analytics/SocialSDK.h"

#include <gtest/gtest.h>

#include "AnalyticsTestFixture.h"
#include "engine/core/Log.h"

namespace game {
namespace {

class SocialSDKTest : public AnalyticsTestFixture {
protected:
    // Adds to whatever scene _level points at, so a test that unloads the scenes must set _level
    // to a new one first.
    SocialSDK& StartOne() { return _level->CreateObject("SocialSDK").AddComponent<SocialSDK>(); }
};

TEST_F(SocialSDKTest, FirstStartInitialisesAndLaterStartsOnlyReportActivations) {
    StartOne();
    EXPECT_EQ(_sdk->InitCount(), 1);
    EXPECT_EQ(_sdk->ActivationCount(), 1) << "activated once initialisation succeeded";

    _world->UnloadAllScenes();  // the reloaded scene brings its own SocialSDK
    _level = &_world->CreateScene("Level");
    _world->AwakeScene(*_level);
    StartOne();
    EXPECT_EQ(_sdk->InitCount(), 1) << "never initialised twice";
    EXPECT_EQ(_sdk->ActivationCount(), 2);
}

TEST_F(SocialSDKTest, ActivationWaitsForAnInitialisationThatEndsLater) {
    // Set before the component is added, because adding it is what asks for the initialisation.
    _sdk->SetInitOutcome(engine::TestSocialSdk::InitOutcome::Later);
    StartOne();
    EXPECT_EQ(_sdk->ActivationCount(), 0);
    _sdk->CompleteInit(true);
    EXPECT_EQ(_sdk->ActivationCount(), 1);
}

TEST_F(SocialSDKTest, AFailedInitialisationIsSilent) {
    for (auto outcome : {engine::TestSocialSdk::InitOutcome::Fail, engine::TestSocialSdk::InitOutcome::Later}) {
        // A new SDK for each outcome keeps the counts at one initialisation per round.
        auto sdk = std::make_shared<engine::TestSocialSdk>();
        engine::Social::SetSdk(sdk);
        sdk->SetInitOutcome(outcome);
        engine::LogCapture log;
        EXPECT_NO_THROW(StartOne());
        sdk->CompleteInit(false);
        EXPECT_EQ(sdk->InitCount(), 1);
        EXPECT_EQ(sdk->ActivationCount(), 0);
        EXPECT_FALSE(sdk->IsInitialized());
        EXPECT_TRUE(log.Entries().empty());
        Frames(3);
        EXPECT_EQ(_world->GetClock().TimeScale(), 1.0f) << "the game goes on";
    }
}

TEST_F(SocialSDKTest, TheSdkCoveringTheGamePausesItAndUncoveringItResumes) {
    StartOne();
    engine::Clock& clock = _world->GetClock();
    _sdk->FireVisibility(false);
    EXPECT_EQ(clock.TimeScale(), 0.0f);
    const double pausedAt = clock.Time();
    Frames(10);
    // Exact equality holds because frames at scale 0 add nothing to the scaled time.
    EXPECT_EQ(clock.Time(), pausedAt);
    _sdk->FireVisibility(true);
    EXPECT_EQ(clock.TimeScale(), 1.0f);

    // Resuming sets the scale to 1 and does not bring back an earlier value, even if no covering
    // came before.
    clock.SetTimeScale(0.0f);  // the game paused itself (the defeat window)
    _sdk->FireVisibility(true);
    EXPECT_EQ(clock.TimeScale(), 1.0f) << "showing the game always resumes it";
}

TEST_F(SocialSDKTest, VisibilityStillWorksAfterTheComponentThatStartedTheSdkIsGone) {
    SocialSDK& first = StartOne();
    _world->Destroy(first.Owner());
    Frames(1);
    _sdk->FireVisibility(false);
    EXPECT_EQ(_world->GetClock().TimeScale(), 0.0f);
    _sdk->FireVisibility(true);
    EXPECT_EQ(_world->GetClock().TimeScale(), 1.0f);
}

TEST_F(SocialSDKTest, AppEventLogsANameWithNoValueOrParameters) {
    SocialSDK::AppEvent("tutorial_done");
    ASSERT_EQ(_sdk->AppEvents().size(), 1u);
    EXPECT_EQ(_sdk->AppEvents()[0].name, "tutorial_done");
    EXPECT_FALSE(_sdk->AppEvents()[0].valueToSum.has_value());
    EXPECT_FALSE(_sdk->AppEvents()[0].params.has_value());
}

}  // namespace
}  // namespace game
