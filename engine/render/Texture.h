#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

/// An RGBA8 picture in memory that materials and sprites draw with: decoded from a PNG file
/// or made from pixels by code.
///
/// Pixels are stored row by row starting at the bottom row (origin bottom left, y up, like
/// RenderTarget and screen coordinates), 4 bytes per pixel in the order red, green, blue,
/// alpha. PNG files keep their top row first; loading turns the rows over.
class Texture {
public:
    /// One pixel: red, green, blue, alpha, each 0 to 255.
    using Rgba8 = std::array<std::uint8_t, 4>;
    /// Bytes per pixel in the buffer.
    static constexpr int BytesPerPixel = 4;

    // --- Limits on PNG input (checked before anything is decoded) ---------------------------
    /// Largest width or height a PNG may declare, in pixels.
    static constexpr int MaxPngSide = 8192;
    /// Most pixels a PNG may declare: 4096 × 4096, which decode to 64 MiB of RGBA.
    static constexpr std::int64_t MaxPngPixels = std::int64_t{4096} * 4096;
    /// Largest PNG file or buffer read, in bytes (32 MiB).
    static constexpr std::size_t MaxPngBytes = std::size_t{32} << 20;

    /// A texture of `width` × `height` pixels (each at least 1), transparent black.
    /// Throws std::invalid_argument on sizes below 1.
    Texture(int width, int height);

    // --- Making textures --------------------------------------------------------------------
    /// A texture holding a copy of `rgba`: width × height × 4 bytes, bottom row first.
    /// Throws std::invalid_argument when the size is below 1 or the buffer's length differs.
    static Texture FromPixels(int width, int height, std::span<const std::uint8_t> rgba);
    /// Reads and decodes the PNG file at `path` (any PNG colour type, as 4 channels).
    /// Throws std::runtime_error naming the file when it is missing, unreadable, not a PNG,
    /// corrupt, or beyond the limits above (the file's size before it is read, the declared
    /// size before it is decoded).
    static Texture LoadPng(const std::filesystem::path& path);
    /// Decodes PNG bytes held in memory; `sourceName` names them in error messages.
    /// Throws std::runtime_error when they are not a PNG, are corrupt or are beyond the
    /// limits above.
    static Texture DecodePng(std::span<const std::uint8_t> bytes, std::string_view sourceName = "PNG data");

    // --- Shape ------------------------------------------------------------------------------
    /// Width in pixels.
    int Width() const { return _width; }
    /// Height in pixels.
    int Height() const { return _height; }
    /// Width and height in pixels.
    Vector2Int Size() const { return {_width, _height}; }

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

private:
    int _width;
    int _height;
    std::vector<std::uint8_t> _pixels;
};

}  // namespace engine
