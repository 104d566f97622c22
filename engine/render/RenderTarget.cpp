/*
 * Holds an image as one flat byte vector whose size is set in the constructor. GetPixel and
 * SetPixel both find their bytes through PixelOffset, which does the bounds check for them. Fill
 * converts its colour with ToByte once, then walks the buffer pixel by pixel.
 */
#include "engine/render/RenderTarget.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

std::uint8_t ToByte(float channel) {
    // Clamping first keeps the rounded value within a byte: 0.5 gives 127.5 and rounds to 128,
    // while 1.7 becomes 255 instead of wrapping.
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

RenderTarget::RenderTarget(int width, int height, int depthBits, int antiAliasing)
    : _width(width), _height(height), _depthBits(depthBits), _antiAliasing(antiAliasing) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("a render target needs at least 1 × 1 pixels, not " + std::to_string(width) +
                                    " × " + std::to_string(height));
    }
    if (depthBits < 0) throw std::invalid_argument("a render target's depth bits cannot be negative");
    if (antiAliasing < 1) throw std::invalid_argument("a render target needs at least 1 sample per pixel");
    // Each factor is widened before multiplying, so a large image does not overflow int.
    _pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BytesPerPixel, 0);
}

std::size_t RenderTarget::PixelOffset(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                                std::to_string(_width) + " × " + std::to_string(_height) + " render target");
    }
    // Whole rows below come first, then the pixels to the left: in a target 4 wide, pixel (1, 2)
    // starts at (2 × 4 + 1) × 4 = 36.
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) *
           BytesPerPixel;
}

RenderTarget::Rgba8 RenderTarget::GetPixel(int x, int y) const {
    const std::size_t at = PixelOffset(x, y);
    return {_pixels[at], _pixels[at + 1], _pixels[at + 2], _pixels[at + 3]};
}

void RenderTarget::SetPixel(int x, int y, const Rgba8& rgba) {
    const std::size_t at = PixelOffset(x, y);
    std::copy(rgba.begin(), rgba.end(), _pixels.begin() + static_cast<std::ptrdiff_t>(at));
}

void RenderTarget::Fill(const Color& color) {
    const Rgba8 rgba{ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    for (std::size_t at = 0; at < _pixels.size(); at += BytesPerPixel) {
        std::copy(rgba.begin(), rgba.end(), _pixels.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

}  // namespace engine
