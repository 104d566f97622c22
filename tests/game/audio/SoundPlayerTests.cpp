/*
 * Checks that the sound player turns requests for a key into one-shots on a recording mixer, at
 * most one per key and frame. The player gets its sound table through the scene's container and
 * its audio source through a field set by name. Tests first adjust the table or add callers, then
 * wake the scene, then make requests and read the mixer. A world step marks the end of a frame,
 * after which a key may sound again.
 */
#include "game/audio/SoundPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../core/GameTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioMixer.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/SceneContext.h"
#include "game/core/SoundConfig.h"
#include "support/ExpectLog.h"

namespace {

// Asks for a sound in its update and again in its late update, as a shooter and an animation
// event would within one frame.
class TwiceAFrameCaller final : public engine::Component {
    LONGSHOT_COMPONENT(TwiceAFrameCaller)
public:
    // Must be set before the first frame, since both updates use it without a check.
    game::SoundPlayer* player = nullptr;

protected:
    void OnUpdate() override { player->Play(game::ESound::Shot1, 1.0f); }
    void OnLateUpdate() override { player->Play(game::ESound::Shot1, 0.5f); }
};

std::shared_ptr<const engine::AudioClip> Clip(const char* name) {
    return std::make_shared<engine::AudioClip>(name, 8000, 1, std::vector<float>(80, 0.0f));
}

// A level scene with the sound player on one audio source, a sound table with two keys and
// a recording mixer.
class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayerTest() {
        // The record's scale multiplies the caller's volume, so a request at 0.5 is expected at
        // 0.8 * 0.5 = 0.4.
        config.Sounds[game::ESound::Shot1] = game::SoundData{Clip("shot"), 0.8f};
        config.Sounds[game::ESound::BulletHit1] = game::SoundData{Clip("hit"), 1.0f};
        world.GetModule<engine::AudioSystem>().SetMixer(mixer);
        world.GetModule<engine::Composition>();
        scene = &world.CreateScene("Level");
        engine::SceneObject& context = scene->CreateObject("Context");
        context.AddComponent<engine::SceneContext>();
        // Binds the fixture's own table and not a copy, so a record added by a test before Awake()
        // is found by the player.
        context.AddComponent<gametest::TestInstaller>().install = [this](engine::DiContainer& c) {
            c.Bind<game::SoundConfig>().FromInstance(&config);
        };
        engine::SceneObject& sound = scene->CreateObject("Sound");
        // The name has to be in the map before the field is set, because Set looks the object up
        // by it.
        fields.objects["Sound"] = &sound.AddComponent<engine::AudioSource>();
        player = &sound.AddComponent<game::SoundPlayer>();
        fields.Set(*player, "_audioSource", "Sound");
    }

    // Kept out of the constructor so that a test can still change the table or the scene. Clearing
    // the mixer leaves just the sounds the test asks for.
    void Awake() {
        world.AwakeScene(*scene);
        mixer->Clear();
    }

    // Members are destroyed in reverse order, so the world and its components go before the table,
    // mixer and fields declared above it.
    game::SoundConfig config;
    std::shared_ptr<engine::RecordingAudioMixer> mixer = std::make_shared<engine::RecordingAudioMixer>();
    gametest::FieldSetter fields;
    engine::World world;
    engine::Scene* scene = nullptr;
    game::SoundPlayer* player = nullptr;
};

TEST_F(SoundPlayerTest, OneSoundPerKeyPerFrameAtTheFirstRequestsVolume) {
    Awake();
    player->Play(game::ESound::Shot1, 0.5f);  // three agents fire together
    player->Play(game::ESound::Shot1, 0.5f);
    player->Play(game::ESound::Shot1, 1.0f);  // and the player
    const auto shots = mixer->OneShots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clipName, "shot");
    // The later request at 1.0 neither replaces nor raises the first: that would give 0.8 instead
    // of 0.4.
    EXPECT_NEAR(shots[0].volume, 0.8f * 0.5f, 1e-5f);
}

TEST_F(SoundPlayerTest, TheSameKeyInTwoFramesPlaysTwice) {
    Awake();
    player->Play(game::ESound::Shot1, 1.0f);
    world.Step(0.02f);
    player->Play(game::ESound::Shot1, 1.0f);
    EXPECT_EQ(mixer->CountOneShots("shot"), 2);
    EXPECT_NEAR(mixer->OneShots()[1].volume, 0.8f, 1e-5f);
}

TEST_F(SoundPlayerTest, DifferentKeysInOneFrameAllPlay) {
    Awake();
    player->Play(game::ESound::Shot1, 1.0f);
    // The limit is per key, so the shot just played does not silence the hit.
    player->Play(game::ESound::BulletHit1, 0.25f);
    EXPECT_EQ(mixer->CountOneShots("shot"), 1);
    EXPECT_EQ(mixer->CountOneShots("hit"), 1);
}

TEST_F(SoundPlayerTest, RequestsAfterTheFrameUpdatesAreStillTheSameFrame) {
    // Late updates (and tweens, animation events) run after the updates: a clear that came
    // before the end of the frame would let the second request of each frame through.
    scene->CreateObject("Caller").AddComponent<TwiceAFrameCaller>().player = player;
    Awake();
    world.StepFrames(3, 0.02f);
    const auto shots = mixer->OneShots();
    // Three frames with two requests each make six requests and three sounds. The volume of 0.8
    // shows that the update's request won; the late update's would be at 0.4.
    ASSERT_EQ(shots.size(), 3u);
    for (const auto& shot : shots) EXPECT_NEAR(shot.volume, 0.8f, 1e-5f);
}

TEST_F(SoundPlayerTest, ARecordWithoutAVolumeScalePlaysAtTheCallersVolume) {
    // The volume scale is left at its default, which has to act as 1: a default of 0 would mute
    // the record.
    game::SoundData plain;
    plain.Clip = Clip("plain");
    config.Sounds[game::ESound::EnemyHurt1] = plain;
    Awake();
    player->Play(game::ESound::EnemyHurt1, 0.5f);
    ASSERT_EQ(mixer->CountOneShots("plain"), 1);
    EXPECT_NEAR(mixer->OneShots()[0].volume, 0.5f, 1e-5f);
}

TEST_F(SoundPlayerTest, AKeyMissingFromTheTablePlaysNothing) {
    Awake();
    // Set up before the request so that it sees the error, which is expected once.
    testsupport::ExpectLogLine missing(engine::LogLevel::Error, "no sound in the table for PlayerKilled", 1);
    player->Play(game::ESound::PlayerKilled, 1.0f);
    EXPECT_TRUE(mixer->OneShots().empty());
}

}  // namespace
