#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace engine {

class Texture;

/// Encodes RGBA8 images as PNG: screen captures of a RenderTarget, textures made by code.
/// Input pixels are bottom row first (as RenderTarget and Texture keep them); the file gets
/// the top row first, as PNG expects, so the picture looks the same in any viewer.
/// Decoding lives with Texture (Texture::LoadPng, Texture::DecodePng).
class Png {
public:
    Png() = delete;

    // --- Encoding ---------------------------------------------------------------------------
    /// The PNG bytes of a `width` × `height` image whose `rgba` holds width × height × 4
    /// bytes, bottom row first. Throws std::invalid_argument on a size below 1 or a buffer of
    /// the wrong length, std::runtime_error when the encoder fails.
    static std::vector<std::uint8_t> Encode(int width, int height, std::span<const std::uint8_t> rgba);
    /// The PNG bytes of a texture.
    static std::vector<std::uint8_t> Encode(const Texture& texture);

    // --- Files ------------------------------------------------------------------------------
    /// Encodes the image and writes it to `path` (replacing any file there). Throws
    /// std::invalid_argument (bad size or buffer) or std::runtime_error (encoding or writing
    /// failed), each naming the path.
    static void Write(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> rgba);
    /// Writes a texture to `path` as PNG (errors as above).
    static void Write(const std::filesystem::path& path, const Texture& texture);
};

}  // namespace engine
