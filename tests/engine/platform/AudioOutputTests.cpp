// The sound output of a run: the SDL mixer when a device opens, and a silent mixer that
// says so once when there is none.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AudioOutput.h"
#include "engine/platform/SdlAudioMixer.h"
#include "engine/platform/SilentAudioMixer.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

/// Sets SDL's audio driver for one test and puts the old value back.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) _old = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (_old.empty()) {
            unsetenv("SDL_AUDIODRIVER");
        } else {
            setenv("SDL_AUDIODRIVER", _old.c_str(), 1);
        }
    }

private:
    std::string _old;
};

int LinesWith(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& entry : log.Entries()) n += entry.message.find(text) != std::string::npos;
    return n;
}

TEST(AudioOutputTest, WithoutADeviceTheGamePlaysOnSilentlyAndSaysSoOnce) {
    AudioDriver driver("no-such-driver");
    LogCapture log;
    std::shared_ptr<engine::IAudioMixer> mixer = engine::AudioOutput::Open(true);
    auto* silent = dynamic_cast<engine::SilentAudioMixer*>(mixer.get());
    ASSERT_NE(silent, nullptr) << "no device opens, so the output is silent";
    EXPECT_FALSE(silent->Reason().empty());

    // A world playing sounds through it: every request is taken, nothing more is logged.
    engine::World world;
    world.GetModule<engine::AudioSystem>().SetMixer(mixer);
    engine::Scene& scene = world.CreateScene("Sounds");
    world.AwakeScene(scene);
    auto& source = scene.CreateObject("Speaker").AddComponent<engine::AudioSource>();
    auto clip = engine::AudioClip::Silence("shot", 0.1f);
    for (int i = 0; i < 5; ++i) {
        source.PlayOneShot(clip, 1.0f);
        world.Step(0.02f);
    }
    EXPECT_EQ(silent->RequestCount(), 5u);
    EXPECT_EQ(LinesWith(log, "without sound"), 1) << "said once, when the output was chosen";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST(AudioOutputTest, AHeadlessRunOpensNoDevice) {
    AudioDriver driver("dummy");  // would open, but is not asked to
    LogCapture log;
    auto mixer = engine::AudioOutput::Open(false);
    EXPECT_NE(dynamic_cast<engine::SilentAudioMixer*>(mixer.get()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "headless"));
}

TEST(AudioOutputTest, TheSdlMixerPlaysAFirefightOnItsVoices) {
    AudioDriver driver("dummy");  // SDL's device that plays into nothing, present everywhere
    LogCapture log;
    std::string error;
    auto mixer = engine::SdlAudioMixer::TryOpen(&error);
    ASSERT_NE(mixer, nullptr) << error;
    EXPECT_EQ(mixer->Channels(), engine::SdlAudioMixer::DefaultChannels);

    // More one-shots than voices, of clips at other rates and channel counts than the
    // device's: the oldest give way, nothing fails.
    auto mono = engine::AudioClip::Silence("mono", 3.0f, 22050, 1);
    auto stereo = engine::AudioClip::Silence("stereo", 3.0f, 48000, 2);
    for (int i = 0; i < 40; ++i) mixer->PlayOneShot(1, i % 2 == 0 ? mono : stereo, 0.5f);
    EXPECT_EQ(Mix_Playing(-1), 32) << "every voice busy, none refused";
    mixer->Play(2, stereo, 1.0f, true);
    mixer->SetVolume(2, 0.25f);
    EXPECT_EQ(Mix_Playing(-1), 32);
    mixer->Stop(2);
    EXPECT_EQ(Mix_Playing(-1), 31) << "the source's own looping clip stopped, the one-shots play on";
    mixer->Stop(3);  // never played: nothing to stop
    mixer->PlayOneShot(1, nullptr, 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

}  // namespace
