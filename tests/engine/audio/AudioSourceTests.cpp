/*
 * Checks AudioSource from two sides: the state it reports, and the requests it sends through the
 * world's AudioSystem to a mixer. The mixer here is a RecordingAudioMixer, which keeps the
 * requests in order, and ExpectRequests compares that list in full, so a request too many fails as
 * surely as a missing one. The two sides are checked apart because they can differ: a muted world,
 * or one without a mixer, still has sources that count as playing. Playing time moves on with the
 * world's steps, so a test decides by its frame count when a clip ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioMixer.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

using engine::AudioClip;
using engine::AudioRequest;
using engine::AudioSource;
using engine::AudioSystem;
using engine::RecordingAudioMixer;
using engine::World;
using Kind = AudioRequest::Kind;

namespace {

// 1/32 of a second is exact in binary, so real time lands exactly on clip ends.
constexpr float Frame = 1.0f / 32.0f;

/// A request as the tests spell it out: kind, source, clip name, volume, loop.
struct Expected {
    // Stop and SetVolume requests are written with an empty clip name, and Stop with volume 0,
    // since the mixer records them that way.
    Kind kind;
    engine::AudioSourceId source;
    std::string clip;
    float volume;
    bool loop = false;
};

void ExpectRequests(const RecordingAudioMixer& mixer, const std::vector<Expected>& expected) {
    const auto& actual = mixer.Requests();
    // An ASSERT leaves this helper but not the test that called it. It is needed before the loop,
    // which indexes both lists by the expected size.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "request " << i);
        // Compares the names of the kinds, so that a failure prints words and not numbers.
        EXPECT_STREQ(engine::AudioRequestKindName(actual[i].kind), engine::AudioRequestKindName(expected[i].kind));
        EXPECT_EQ(actual[i].source, expected[i].source);
        EXPECT_EQ(actual[i].clipName, expected[i].clip);
        EXPECT_FLOAT_EQ(actual[i].volume, expected[i].volume);
        EXPECT_EQ(actual[i].loop, expected[i].loop);
        // A request carries a clip exactly when a clip name is expected, so Stop and SetVolume
        // must come without one.
        EXPECT_EQ(actual[i].clip != nullptr, !expected[i].clip.empty());
    }
}

class AudioSourceTest : public ::testing::Test {
protected:
    // The members below are ready before this body runs, so the source already exists when the
    // mixer is attached and the scene wakes.
    AudioSourceTest() {
        world.GetModule<AudioSystem>().SetMixer(mixer);
        world.AwakeScene(scene);
    }

    // The test keeps its own share of the mixer, to read the requests that the audio system sends
    // to it.
    std::shared_ptr<RecordingAudioMixer> mixer = std::make_shared<RecordingAudioMixer>();
    World world;
    engine::Scene& scene = world.CreateScene("Level");
    AudioSource& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
    // 4000 frames at 32000 Hz: 0.125 seconds, four frames of the tests' clock.
    std::shared_ptr<const AudioClip> music = AudioClip::Silence("Music", 0.125f, 32000);
    std::shared_ptr<const AudioClip> shot = AudioClip::Silence("Shot1", 0.5f);
    std::shared_ptr<const AudioClip> reload = AudioClip::Silence("Reload", 0.5f);
};

TEST_F(AudioSourceTest, OneShotsOverlapAndLeaveTheOwnClipPlaying) {
    source.SetClip(music);
    source.SetLoop(true);
    source.SetVolume(0.5f);
    source.Play();
    source.PlayOneShot(shot);
    source.PlayOneShot(shot);
    // The scale multiplies the source's volume: 0.5 × 0.5 = 0.25. The two shots before it have no
    // scale and go out at 0.5.
    source.PlayOneShot(reload, 0.5f);

    EXPECT_EQ(source.Clip(), music);
    EXPECT_TRUE(source.IsPlaying());
    const auto id = source.Id();
    ExpectRequests(*mixer, {{Kind::Play, id, "Music", 0.5f, true},
                            {Kind::OneShot, id, "Shot1", 0.5f},
                            {Kind::OneShot, id, "Shot1", 0.5f},
                            {Kind::OneShot, id, "Reload", 0.25f}});
    EXPECT_EQ(mixer->CountOneShots("Shot1"), 2);
    EXPECT_EQ(mixer->OneShots().size(), 3u);
    EXPECT_EQ(mixer->Requests()[1].clip, shot) << "the mixer gets the clip itself, to keep it alive while it plays";
}

TEST_F(AudioSourceTest, AMutedWorldSendsNoNewSoundsWhileTheSourcesKeepTheirState) {
    world.GetModule<AudioSystem>().SetMuted(true);
    EXPECT_TRUE(AudioSystem::IsMuted(world));
    source.SetClip(music);
    source.Play();
    source.PlayOneShot(shot);
    EXPECT_TRUE(source.IsPlaying()) << "a muted run behaves the same";
    EXPECT_TRUE(mixer->Requests().empty());

    // Lifting the mute does not send the earlier Play after all; the list below holds just the
    // shot made afterwards.
    world.GetModule<AudioSystem>().SetMuted(false);
    source.PlayOneShot(shot);
    ExpectRequests(*mixer, {{Kind::OneShot, source.Id(), "Shot1", 1.0f}});
    EXPECT_FALSE(AudioSystem::IsMuted(World{})) << "a world without the module is not muted";
}

TEST_F(AudioSourceTest, OneShotVolumeIsTheSourceVolumeTimesTheScale) {
    struct Case {
        float volume, scale, expected;
    };
    // NaN compares false with every number, so a simple comparison against the limits could let it
    // through to the mixer.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f},   {0.5f, 1.0f, 0.5f},  {1.0f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.25f}, {0.8f, 0.25f, 0.2f},
        {0.0f, 1.0f, 0.0f},   {0.5f, 0.0f, 0.0f},  // silence either way
        {0.5f, 4.0f, 1.0f},   // the mixer cannot go past full scale
        {0.5f, -1.0f, 0.0f},  {0.5f, nan, 0.0f},   // nonsense scales are silent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " × scale " << c.scale);
        // Empties the list for each row, so that request 0 below is the one just made.
        mixer->Clear();
        source.SetVolume(c.volume);
        source.PlayOneShot(shot, c.scale);
        // One request is expected even where the volume comes to 0: a silent shot is still sent.
        ASSERT_EQ(mixer->Requests().size(), 1u);
        EXPECT_FLOAT_EQ(mixer->Requests()[0].volume, c.expected);
    }
}

TEST_F(AudioSourceTest, VolumeIsClampedAndReachesTheOwnClipWhilePlaying) {
    source.SetVolume(1.7f);
    EXPECT_FLOAT_EQ(source.Volume(), 1.0f);
    source.SetVolume(-0.2f);
    EXPECT_FLOAT_EQ(source.Volume(), 0.0f);
    EXPECT_TRUE(mixer->Requests().empty()) << "nothing plays, so nothing to tell the mixer";

    source.SetClip(music);
    source.SetLoop(true);
    source.Play();
    source.SetVolume(0.6f);
    const auto id = source.Id();
    // The volume was last clamped to 0, so Play goes out with 0.0. The change to 0.6 then follows
    // as a request of its own and does not start the clip again.
    ExpectRequests(*mixer, {{Kind::Play, id, "Music", 0.0f, true}, {Kind::SetVolume, id, "", 0.6f}});
}

TEST_F(AudioSourceTest, OwnClipPlaysForItsLengthInRealTime) {
    source.SetClip(music);
    source.Play();
    world.GetClock().SetTimeScale(0.0f);  // a paused game does not hold sounds back
    // Three frames make 0.09375 s, short of the clip's 0.125 s; the fourth lands exactly on its
    // end.
    world.StepFrames(3, Frame);
    EXPECT_TRUE(source.IsPlaying());
    world.Step(Frame);
    EXPECT_FALSE(source.IsPlaying()) << "0.125 s have passed";

    source.Play();  // again from the start
    world.StepFrames(3, Frame);
    EXPECT_TRUE(source.IsPlaying());
    // Two Play requests and no Stop: a clip that runs out by itself is not reported to the mixer.
    // Three frames into the second run it still plays, so its time was counted from zero again.
    ExpectRequests(*mixer, {{Kind::Play, source.Id(), "Music", 1.0f}, {Kind::Play, source.Id(), "Music", 1.0f}});
}

TEST_F(AudioSourceTest, LoopingClipPlaysUntilStopped) {
    source.SetClip(music);
    source.SetLoop(true);
    source.Play();
    // Twenty frames are 0.625 s, five times the length of the clip.
    world.StepFrames(20, Frame);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    source.Stop();  // already stopped: nothing more to ask
    ExpectRequests(*mixer, {{Kind::Play, source.Id(), "Music", 1.0f, true}, {Kind::Stop, source.Id(), "", 0.0f}});
}

TEST_F(AudioSourceTest, DisablingStopsTheOwnClipAndSilencesTheSource) {
    source.SetClip(music);
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(shot);
    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());

    source.Play();
    source.PlayOneShot(shot);
    // The object goes inactive while the source is still disabled, so enabling the source
    // afterwards does not make it able to play.
    source.Owner().SetActive(false);
    source.SetEnabled(true);  // enabled again, but on an inactive object
    source.Play();
    source.PlayOneShot(shot);
    EXPECT_FALSE(source.IsPlaying());

    const auto id = source.Id();
    // The one Stop comes from disabling the source. None of the Play and PlayOneShot calls after
    // it adds a request, either while disabled or on the inactive object.
    ExpectRequests(*mixer, {{Kind::Play, id, "Music", 1.0f, true},
                            {Kind::OneShot, id, "Shot1", 1.0f},
                            {Kind::Stop, id, "", 0.0f}});
}

TEST_F(AudioSourceTest, NoClipMeansNothingPlays) {
    source.Play();
    source.PlayOneShot(nullptr);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(mixer->Requests().empty());
}

TEST_F(AudioSourceTest, PlayOnEnableStartsTheClipEachTimeTheSourceIsEnabled) {
    AudioSource& ambience = scene.CreateObject("Ambience").AddComponent<AudioSource>();
    ambience.SetClip(music);
    ambience.SetPlayOnEnable(true);
    // The source has to be off first, because the clip is started by the change to enabled.
    // Clearing the mixer then drops whatever the set-up sent.
    ambience.SetEnabled(false);
    mixer->Clear();
    ambience.SetEnabled(true);
    EXPECT_TRUE(ambience.IsPlaying());
    ExpectRequests(*mixer, {{Kind::Play, ambience.Id(), "Music", 1.0f}});
}

TEST_F(AudioSourceTest, EachSourceHasItsOwnId) {
    AudioSource& other = scene.CreateObject("Other").AddComponent<AudioSource>();
    EXPECT_NE(source.Id(), other.Id());
    // The source's id is not 0, so 0 cannot be mistaken for it.
    EXPECT_NE(source.Id(), 0u);
    source.PlayOneShot(shot);
    other.PlayOneShot(reload);
    ExpectRequests(*mixer, {{Kind::OneShot, source.Id(), "Shot1", 1.0f}, {Kind::OneShot, other.Id(), "Reload", 1.0f}});
}

TEST_F(AudioSourceTest, ClonesCopyTheSettingsAndGetANewId) {
    engine::Template speaker("Speaker");
    AudioSource& original = speaker.Root().AddComponent<AudioSource>();
    original.SetClip(music);
    original.SetVolume(0.4f);
    original.SetLoop(true);
    original.SetPlayOnEnable(true);

    auto* clone = world.Instantiate(speaker).GetComponent<AudioSource>();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Clip(), music);
    EXPECT_FLOAT_EQ(clone->Volume(), 0.4f);
    EXPECT_TRUE(clone->Loop());
    EXPECT_NE(clone->Id(), original.Id());
    // The clone starts playing as part of Instantiate, with no step in between. There is one
    // request and it carries the clone's id, so the original in the template stays silent.
    ExpectRequests(*mixer, {{Kind::Play, clone->Id(), "Music", 0.4f, true}});
}

TEST(AudioSourceWithoutMixer, KeepsItsStateAndSendsNothingLater) {
    // Builds its own world, because the fixture above attaches a mixer before anything can play.
    World world;
    engine::Scene& scene = world.CreateScene("Level");
    AudioSource& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
    world.AwakeScene(scene);
    source.SetClip(AudioClip::Silence("Music", 0.125f, 32000));
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(AudioClip::Silence("Shot1", 0.1f));
    EXPECT_TRUE(source.IsPlaying()) << "game logic sees the same state with or without a sound device";

    auto mixer = std::make_shared<RecordingAudioMixer>();
    world.GetModule<AudioSystem>().SetMixer(mixer);
    world.Step(Frame);
    // A mixer attached late does not hear of the loop that is already playing or of the earlier
    // shot, not even after a frame has passed.
    EXPECT_TRUE(mixer->Requests().empty());
    // The source still counts as playing, so stopping it does send a request, although this mixer
    // never received the matching Play.
    source.Stop();
    ExpectRequests(*mixer, {{Kind::Stop, source.Id(), "", 0.0f}});
}

}  // namespace
