#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

/// An off-screen image a camera can draw into instead of the screen: its size, the depth
/// and antialiasing the renderer should give it, and an RGBA8 pixel buffer that the renderer
/// fills when it reads the image back. Set it on a camera with Camera::SetTargetTexture.
///
/// Pixels are stored row by row starting at the bottom row (origin bottom left, y up, like
/// screen coordinates), 4 bytes per pixel in the order red, green, blue, alpha.
class RenderTarget {
public:
    /// One pixel: red, green, blue, alpha, each 0 to 255.
    using Rgba8 = std::array<std::uint8_t, 4>;
    /// Bytes per pixel in the buffer.
    static constexpr int BytesPerPixel = 4;

    /// Makes a target of `width` × `height` pixels (each at least 1), cleared to transparent
    /// black. `depthBits` is the depth buffer the renderer should attach (0 for none) and
    /// `antiAliasing` the number of samples per pixel (1 for none). Throws
    /// std::invalid_argument on sizes below 1, negative depth or fewer than 1 sample.
    RenderTarget(int width, int height, int depthBits = 24, int antiAliasing = 1);

    // --- Shape ------------------------------------------------------------------------------
    /// Width in pixels.
    int Width() const { return _width; }
    /// Height in pixels.
    int Height() const { return _height; }
    /// Width and height in pixels.
    Vector2Int Size() const { return {_width, _height}; }
    /// Bits of the depth buffer the renderer attaches (0 for none).
    int DepthBits() const { return _depthBits; }
    /// Samples per pixel the renderer draws with (1 for none).
    int AntiAliasing() const { return _antiAliasing; }

    // --- Pixels -----------------------------------------------------------------------------
    /// The whole buffer, Width × Height × 4 bytes, bottom row first.
    std::span<std::uint8_t> Pixels() { return _pixels; }
    std::span<const std::uint8_t> Pixels() const { return _pixels; }
    /// Byte offset of pixel (x, y) in Pixels(). Throws std::out_of_range outside the image.
    std::size_t PixelOffset(int x, int y) const;
    /// The pixel at (x, y), pixels from the bottom left. Throws std::out_of_range outside.
    Rgba8 GetPixel(int x, int y) const;
    /// Writes the pixel at (x, y). Throws std::out_of_range outside the image.
    void SetPixel(int x, int y, const Rgba8& rgba);
    /// Sets every pixel to `color` (channels clamped to 0..1 and rounded to 8 bits).
    void Fill(const Color& color);

private:
    int _width;
    int _height;
    int _depthBits;
    int _antiAliasing;
    std::vector<std::uint8_t> _pixels;
};

}  // namespace engine
