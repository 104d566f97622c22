/*
 * Passes a target's size and pixels to Png, either to get the encoded bytes back or to write them
 * to a path.
 */
#include "engine/render/RenderTargetPng.h"

#include "engine/render/Png.h"
#include "engine/render/RenderTarget.h"

namespace engine {

std::vector<std::uint8_t> EncodePng(const RenderTarget& target) {
    return Png::Encode(target.Width(), target.Height(), target.Pixels());
}

void WritePng(const std::filesystem::path& path, const RenderTarget& target) {
    Png::Write(path, target.Width(), target.Height(), target.Pixels());
}

}  // namespace engine
