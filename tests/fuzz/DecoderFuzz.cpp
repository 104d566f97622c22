// The sound and picture decoders on any bytes. Their promises: a refusal is their own error
// naming the source; what decodes is a well-formed clip or picture within the documented
// limits; a picture encoded again decodes to the same pixels.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "FuzzHarness.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"

namespace fuzz {

// Takes only a std::runtime_error as a refusal. Another exception type, including the
// BrokenPromise that Check throws, passes through to the caller and counts as a failure.
void WavDecoder(std::span<const std::uint8_t> input) {
    std::shared_ptr<const engine::AudioClip> clip;
    try {
        clip = engine::AudioClip::ParseWav(input, "fuzz", "fuzz.wav");
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        Check(message.rfind("WAV file 'fuzz.wav': ", 0) == 0, "a refusal that does not name the file: " + message);
        return;
    }
    Check(clip != nullptr, "no clip and no error");
    Check(clip->Channels() >= 1 && clip->SampleRate() >= 1 && clip->SampleRate() <= 1'000'000, "a clip of an impossible shape");
    Check(clip->Samples().size() == clip->FrameCount() * static_cast<std::size_t>(clip->Channels()),
          "samples that are not whole frames");
    // Each sample has to come from at least one input byte; a higher count would mean that a short
    // file can claim a large buffer.
    Check(clip->Samples().size() <= input.size(), "more samples than bytes");
    Check(std::all_of(clip->Samples().begin(), clip->Samples().end(),
                      [](float s) { return std::isfinite(s) && s >= -1.0f && s <= 1.0f; }),
          "a sample outside -1..1");
}

void PngDecoder(std::span<const std::uint8_t> input) {
    std::optional<engine::Texture> texture;
    try {
        texture.emplace(engine::Texture::DecodePng(input, "fuzz.png"));
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        Check(message.find("'fuzz.png'") != std::string::npos, "a refusal that does not name the file: " + message);
        return;
    }
    const int width = texture->Width();
    const int height = texture->Height();
    // One side is widened to 64 bits before the multiplication, so the pixel count cannot overflow
    // int.
    Check(width >= 1 && height >= 1 && width <= engine::Texture::MaxPngSide && height <= engine::Texture::MaxPngSide &&
              std::int64_t{width} * height <= engine::Texture::MaxPngPixels,
          "a picture beyond the limits: " + std::to_string(width) + " x " + std::to_string(height));
    // Four bytes a pixel: a 3 by 2 picture needs exactly 24.
    Check(texture->Pixels().size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
          "a buffer that does not fit the size");
    if (std::int64_t{width} * height > 512 * 512) return;  // the round trip below is for small pictures
    const std::vector<std::uint8_t> encoded = engine::Png::Encode(*texture);
    // Runs outside the try block, so a refusal of the encoder's own output escapes as a failure.
    const engine::Texture again = engine::Texture::DecodePng(encoded, "re-encoded");
    // The sizes are compared first because std::equal takes the second range's length on trust.
    Check(again.Width() == width && again.Height() == height &&
              std::equal(again.Pixels().begin(), again.Pixels().end(), texture->Pixels().begin()),
          "a picture encoded again decodes differently");
}

}  // namespace fuzz
