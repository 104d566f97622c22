// The shipped sound clips have the shape of what they stand for: measured from the samples
// (onset, length, how fast the energy falls, how bright or dull the sound is), not from the
// generator's own settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace {

const std::filesystem::path kSounds = std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "../content/sounds";

struct Shape {
    float seconds = 0;          // length of the clip
    float peakAt = 0;           // time of the loudest sample, seconds
    float crossingsPerSecond = 0;  // zero crossings per second over the loudest 100 ms: brightness
    float tailRatio = 0;        // energy of the last half over the first half
};

Shape Measure(const engine::AudioClip& clip) {
    const std::vector<float>& s = clip.Samples();
    const float rate = static_cast<float>(clip.SampleRate());
    Shape shape;
    shape.seconds = static_cast<float>(s.size()) / rate;
    std::size_t peak = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > std::abs(s[peak])) peak = i;
    }
    shape.peakAt = static_cast<float>(peak) / rate;
    const std::size_t window = static_cast<std::size_t>(0.1f * rate);
    const std::size_t from = peak > window / 4 ? peak - window / 4 : 0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < std::min(s.size(), from + window); ++i) {
        if ((s[i - 1] < 0.0f) != (s[i] < 0.0f)) ++crossings;
    }
    shape.crossingsPerSecond = static_cast<float>(crossings) / 0.1f;
    double first = 0, last = 0;
    for (std::size_t i = 0; i < s.size(); ++i) (i < s.size() / 2 ? first : last) += double(s[i]) * s[i];
    shape.tailRatio = static_cast<float>(last / std::max(first, 1e-12));
    return shape;
}

Shape Of(const std::string& file) { return Measure(*engine::AudioClip::LoadWav(kSounds / file)); }

TEST(ShippedSounds, TheRifleCracksAtOnceAndRingsOut) {
    const Shape shot = Of("rifle_shot.wav");
    EXPECT_LT(shot.peakAt, 0.01f) << "the crack is at the very start";
    EXPECT_GT(shot.seconds, 1.0f) << "with a tail rolling out after it";
    EXPECT_LT(shot.tailRatio, 0.2f) << "the tail is far quieter than the crack";
    EXPECT_GT(shot.crossingsPerSecond, 2000.0f) << "a crack is bright";
}

TEST(ShippedSounds, TheExplosionIsALongLowBoom) {
    const Shape boom = Of("explosion.wav");
    const Shape shot = Of("rifle_shot.wav");
    EXPECT_GT(boom.seconds, 2.0f);
    EXPECT_LT(boom.crossingsPerSecond, shot.crossingsPerSecond) << "duller than a rifle shot";
    EXPECT_GT(boom.tailRatio, shot.tailRatio) << "and it rumbles on for longer";
}

TEST(ShippedSounds, InterfaceSoundsAreShortAndClicksAreBright) {
    const Shape button = Of("button.wav");
    EXPECT_LT(button.seconds, 0.15f);
    EXPECT_LT(button.peakAt, 0.01f);
    EXPECT_GT(button.crossingsPerSecond, 1500.0f);
    const Shape tick = Of("reward_count.wav");
    EXPECT_LT(tick.seconds, 0.3f) << "the coin counter ticks many times in a row";
    EXPECT_GT(tick.crossingsPerSecond, 3000.0f) << "a bright metallic ting";
}

TEST(ShippedSounds, TheEnemyShotIsDullerThanThePlayersRifle) {
    const Shape enemy = Of("enemy_shot.wav");
    const Shape rifle = Of("rifle_shot.wav");
    EXPECT_LT(enemy.peakAt, 0.02f);
    EXPECT_LT(enemy.crossingsPerSecond, rifle.crossingsPerSecond);
    EXPECT_LT(enemy.seconds, rifle.seconds);
}

}  // namespace
